// Reading UTF-8 text by its Unicode white space (util's definition, the one trim uses), as the
// speech and boot-language rules need it.
#pragma once

#include <string_view>
#include <vector>

namespace orvik::shell {

// The pieces of `text` between runs of white space, none empty.
std::vector<std::string_view> split_white_space(std::string_view text);

// The first `count` characters of `text`, or all of it when it is shorter; a byte that is not
// UTF-8 counts as one character.
std::string_view first_code_points(std::string_view text, std::size_t count);

}  // namespace orvik::shell
