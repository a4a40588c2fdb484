// A headless application whose command handler is the shell's command table, with the windows
// a test asks for.
#pragma once

#include <memory>
#include <string>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "main/shell_settings.h"

namespace orvik::shell::testing {

inline const std::string work_panel = "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12";

inline ShellSettings test_settings(std::string panel_url = work_panel) {
  return {.panel_url = std::move(panel_url),
          .bridge_script = "/*bridge*/",
          .product_name = "Orvik-work",
          .identifier = "io.orvik.desktop.work",
          .publisher = std::nullopt};
}

struct ShellApp {
  explicit ShellApp(const ShellSettings& settings = test_settings());

  // A window labelled `label` that currently shows `url`.
  std::shared_ptr<framework::testing::HeadlessWindow> add_window(const std::string& label,
                                                                 const std::string& url);

  // The call as a page in the window `label` makes it (no permission check: that is the
  // configuration's).
  Result<Json> invoke(const std::string& command, Json body = Json::object(),
                      const std::string& label = "main");

  std::shared_ptr<framework::CommandTable> table;
  std::shared_ptr<framework::testing::HeadlessApp> app;
};

}  // namespace orvik::shell::testing
