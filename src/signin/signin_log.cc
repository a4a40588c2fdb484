/*
 * Builds the complete line in memory first, so one fwrite carries it, then flushes standard error.
 */
#include "signin/signin_log.h"

#include <cstdio>
#include <string>

namespace orvik::signin {

void log_signin(std::string_view message) {
  std::string line = "[orvik-signin] ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace orvik::signin
