// Everything a backend needs to run the application.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/assets.h"
#include "framework/command.h"
#include "framework/permission.h"

namespace orvik::framework {

// An 8-bit RGBA image, row by row from the top.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct AppConfig {
  AppInfo info{};
  // Runs once on the main thread before the loop serves anything; an error ends the process
  // with "Failed to setup app: " and the error.
  std::function<Status(const AppHandle& app)> setup{};
  CommandHandler handler{};
  PermissionCheck permission{};
  AssetTable assets{};
  Icon default_icon{};  // shown by every window
  // Test builds only: a PEM server certificate that pages may trust on host 127.0.0.1 (the local
  // test service). Release builds leave it empty.
  std::string test_certificate_file{};
};

}  // namespace orvik::framework
