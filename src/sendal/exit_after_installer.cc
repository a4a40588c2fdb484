#include "sendal/exit_after_installer.h"

#include <system_error>
#include <thread>

#include "util/fatal.h"

namespace orvik::sendal {

void exit_after_installer_thread(framework::AppHandle app) {
  std::this_thread::sleep_for(installer_exit_delay);
  app->exit(0);
}

void start_exit_after_installer(framework::AppHandle app) {
  try {
    std::thread(exit_after_installer_thread, std::move(app)).detach();
  } catch (const std::system_error& error) {
    fatal(std::string("cannot start the exit thread after the installer: ") + error.what());
  }
}

}  // namespace orvik::sendal
