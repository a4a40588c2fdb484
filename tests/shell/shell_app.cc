/*
 * Builds the command table from the settings, wraps it in a handler and gives that to a headless
 * application, so a test's call passes through the shell's own dispatch.
 */
#include "shell_app.h"

#include "main/dispatcher.h"

namespace orvik::shell::testing {

ShellApp::ShellApp(const ShellSettings& settings)
    : table(std::make_shared<framework::CommandTable>(make_command_table(settings))) {
  framework::AppConfig config;
  // The handler keeps its own reference to the table, so the table lives as long as the handler
  // does.
  config.handler = [table = table](framework::CommandCall& call) {
    return framework::dispatch(*table, call);
  };
  app = framework::testing::HeadlessApp::create(std::move(config));
}

std::shared_ptr<framework::testing::HeadlessWindow> ShellApp::add_window(const std::string& label,
                                                                         const std::string& url) {
  framework::WindowSettings settings;
  settings.label = label;
  settings.page = framework::WindowPage::external(url);
  auto built = app->build_window(std::move(settings));
  return std::static_pointer_cast<framework::testing::HeadlessWindow>(*built);
}

Result<Json> ShellApp::invoke(const std::string& command, Json body, const std::string& label) {
  // The third value is true here; the gate tests pass false in its place to act as a frame.
  framework::CallOrigin origin{"https://panel.orvik.example", false, true, label};
  return app->invoke(command, std::move(body), origin);
}

}  // namespace orvik::shell::testing
