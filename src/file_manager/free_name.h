// Entries are never made over a name in use. A name is free when nothing is there, not even a
// dangling link (lstat finds nothing); the maker then creates exclusively (O_EXCL, mkdir,
// RENAME_NOREPLACE), and a name taken in between moves on to the next number.
#pragma once

#include <functional>
#include <string>

#include "util/result.h"

namespace orvik::file_manager {

// What a maker did at a free name: made its entry, or found the name taken after all and did
// nothing.
enum class Placed { made, taken };
using MakeAt = std::function<Result<Placed>(const std::string& candidate)>;

// Runs `make` at the first free one of `wanted`, "stem (2).ext", "stem (3).ext" ... "stem
// (9999).ext" (the wanted path's final name numbered, in its folder) until it makes its entry,
// and gives the path it made it at. Its error ends the search; with every name taken the answer
// is "File exists (os error 17)".
Result<std::string> make_at_free_name(const std::string& wanted, const MakeAt& make);

// The first free one of those names.
Result<std::string> free_destination_path(const std::string& wanted);

}  // namespace orvik::file_manager
