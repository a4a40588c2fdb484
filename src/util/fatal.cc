#include "util/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace orvik {

void fatal(std::string_view report) {
  std::string line(report);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace orvik
