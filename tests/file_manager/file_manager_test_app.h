// The file-manager commands in a headless app of any edition, and small helpers for the trees the
// tests build under the temporary home.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "util/json.h"
#include "util/result.h"

namespace orvik::file_manager::testing {

namespace fs = std::filesystem;

inline const std::string file_manager_panel =
    "https://panel.orvik.example/app/file-manager?standalone=1&sv=9.11.0.12";

// A headless app whose table holds the file-manager commands of the edition `panel_url`.
std::shared_ptr<framework::testing::HeadlessApp> file_manager_app(
    const std::string& panel_url = file_manager_panel);

// The call in the file-manager edition.
Result<Json> fm(const std::string& command, Json body = Json::object());

// The same, answering the JSON text the page is sent.
Result<std::string> fm_text(const std::string& command, Json body);

// The answer's JSON text, or "error: " and its text.
std::string text_of(const Result<Json>& answer);

// The `name`s of a listing's or search's entries, in order.
std::vector<std::string> names_of(const Json& answer);

// A file holding `bytes`, its folders made.
void make_file(const fs::path& file, const std::string& bytes = "");

// A fresh folder for one test under TMPDIR (on HOME's file system).
fs::path fresh_tree(const std::string& prefix = "fm-");

}  // namespace orvik::file_manager::testing
