// Whether a file holds the test string.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace orvik::security_suite {

// "EICAR-Test-File" when the file at `path` (links followed) is a regular file that holds the
// test string anywhere, binary content around it included; nothing otherwise (missing, a folder,
// a device or FIFO, a file of procfs or sysfs, access denied, a read error). Never fails.
std::optional<std::string_view> match_signature(std::string_view path);

// Whether the regular file open as `fd`, whose fstat gave `size` and `blocks`, holds the test
// string. Only the file's data is read: a sparse file's holes hold zero bytes, which the string
// has none of, so no match lies in or across one. Reading stops at the first match; a read error
// before it gives false.
bool holds_test_string(int fd, off_t size, blkcnt_t blocks);

}  // namespace orvik::security_suite
