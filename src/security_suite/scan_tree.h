// Walking a folder tree and testing every file in it for the test string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace orvik::security_suite {

// One finding: the tested path as text (bytes that are not UTF-8 replaced by U+FFFD); its
// signature is always the one name the suite knows.
struct ScanFinding {
  std::string path;
};
Json to_json(const ScanFinding& finding);

// A scan's count of tested entries and its findings, in the order they were made.
struct ScanTally {
  std::uint64_t scanned = 0;
  std::vector<ScanFinding> findings;
};
Json findings_json(const ScanTally& tally);

// Walks `path` (links followed) depth first, in listing order, adding to `tally`: every entry
// that is not a folder (a file, a missing path, a broken link, a device) counts in `scanned`
// and is tested; a folder that cannot be listed, or that the walk has already entered (a cycle,
// a second link to it), adds nothing. Neither the stack nor PATH_MAX limits the depth, and the
// walk never holds more than a few dozen descriptors.
void scan_tree(std::string_view path, ScanTally& tally);

// The entries directly inside the folder `path` (links followed), each counted in `scanned` and
// tested; folders among them are counted but not entered. Adds nothing when `path` is not a
// folder that can be listed.
void scan_folder_entries(std::string_view path, ScanTally& tally);

}  // namespace orvik::security_suite
