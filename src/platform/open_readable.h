// Opening a path, or a folder's entry, to read it without being caught by what stands there.
//
// A FIFO would hang the reader, /dev/zero never ends, and opening a device runs its driver; so
// only folders and regular files are opened for reading, and everything else is only looked at.
// Folders and files of procfs and sysfs are not opened for reading either: their sizes say
// nothing (/proc/kcore reads as about 128 TiB, /proc/self/pagemap of size 0 reads on for
// gigabytes).
//
//   auto opened = open_readable(path);
//   if (opened.kind == Readable::Kind::file) read(opened.fd.get(), ...);
#pragma once

#include <sys/stat.h>

#include <string_view>

#include "platform/unique_fd.h"

namespace orvik::platform {

struct Readable {
  enum class Kind {
    folder,             // fd lists it (O_RDONLY|O_DIRECTORY)
    file,               // a regular file; fd reads it (O_RDONLY|O_NONBLOCK|O_NOCTTY)
    unlistable_folder,  // a folder that cannot be listed, or one of procfs or sysfs
    unreadable,         // anything else: missing, a broken link, a device, a FIFO, a file that
                        // cannot be opened, a file of procfs or sysfs
  };
  Kind kind = Kind::unreadable;
  UniqueFd fd;
  struct stat info {};  // what fstat said, whenever the path could be reached (links followed)
};

// `path` with links followed. A path holding a NUL names nothing (it is never cut short).
Readable open_readable(std::string_view path);

// The entry `name` of the folder open as `folder_fd`, with links followed. `type` is the
// entry's d_type from the listing (DT_UNKNOWN when not known) and `folder_dev` the folder's
// st_dev: a file on the folder's own device needs no second look at its file system.
Readable open_readable_at(int folder_fd, const char* name, unsigned char type, dev_t folder_dev);

}  // namespace orvik::platform
