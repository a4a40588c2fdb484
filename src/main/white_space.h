// Unicode white space in UTF-8 text, as the speech and boot-language rules read it.
#pragma once

#include <string_view>
#include <vector>

namespace orvik::shell {

// Unicode's White_Space property.
bool is_white_space(char32_t c);

// Whether `text` (UTF-8) holds nothing but white space.
bool is_blank(std::string_view text);

// The pieces of `text` (UTF-8) between runs of white space, none empty.
std::vector<std::string_view> split_white_space(std::string_view text);

// The first `count` code points of `text` (UTF-8), or all of it when it is shorter.
std::string_view first_code_points(std::string_view text, std::size_t count);

}  // namespace orvik::shell
