#include "platform/file_size_signal.h"

#include <signal.h>

namespace orvik::platform {

void ignore_file_size_signal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace orvik::platform
