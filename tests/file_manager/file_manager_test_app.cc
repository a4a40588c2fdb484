/*
 * Builds headless apps around a command table and gives the tests short calls into them. fm and
 * fm_text send their command to one shared file-manager app, while file_manager_app makes a
 * separate app for each panel address it is given. text_of and names_of turn answers into values
 * that are easy to compare.
 */
#include "file_manager_test_app.h"

#include <gtest/gtest.h>

#include "file_manager/file_manager_commands.h"
#include "support/fake_programs.h"

namespace orvik::file_manager::testing {

std::shared_ptr<framework::testing::HeadlessApp> file_manager_app(const std::string& panel_url) {
  auto table = std::make_shared<framework::CommandTable>();
  register_file_manager_commands(*table, {.panel_url = panel_url});
  // The handler holds its own share of the table, so the table outlives this function for as long
  // as the handler exists.
  return framework::testing::HeadlessApp::create(framework::AppConfig{
      .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
}

namespace {

framework::testing::HeadlessApp& shared_app() {
  // Built on the first call and kept for the rest of the process, so calls from different tests
  // reach the same app.
  static const auto app = file_manager_app();
  return *app;
}

}  // namespace

Result<Json> fm(const std::string& command, Json body) {
  return shared_app().invoke(command, std::move(body));
}

Result<std::string> fm_text(const std::string& command, Json body) {
  return shared_app().invoke_text(command, std::move(body));
}

std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

std::vector<std::string> names_of(const Json& answer) {
  std::vector<std::string> names;
  for (const Json& entry : answer.at("entries")) names.push_back(entry.at("name").get<std::string>());
  return names;
}

void make_file(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  orvik::testing::write_file(file, bytes);
}

fs::path fresh_tree(const std::string& prefix) { return orvik::testing::fresh_test_folder(prefix); }

}  // namespace orvik::file_manager::testing
