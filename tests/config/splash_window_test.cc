// The splash page and the default window icon in real windows. Every case opens its own window
// on the embedded splash page at once; their pages report what they show, then the tests read
// the reports.
#include <gtest/gtest.h>
#include <orvik/build_settings.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/gtk/run_gtk_app.h"
#include "framework/page_api.h"
#include "main/config/app_context.h"
#include "main/config/embedded_assets.h"
#include "util/json.h"

namespace orvik::config {
namespace {

using framework::CommandCall;

struct LanguageCase {
  std::string label;
  Json boot_language;     // null: not set
  Json browser_language;  // null: the web view's own; "" or a tag: navigator.language reads so
};

const std::vector<LanguageCase> language_cases = {
    {"private-fa", "fa", nullptr},          {"private-en", "en", nullptr},
    {"private-ar-sa", "ar-SA", nullptr},    {"private-empty-en", "", "en-GB"},
    {"private-empty-none", "", ""},         {"private-caps", "FA", "en-US"},
    {"private-unset-fa", nullptr, "fa-IR"}, {"splash", "fa", nullptr},
};

const std::string icon_window_title = "orvik-config-icon-window";

// What every page reports once its font, image and script are done: what it shows, and the
// answers it gets to the framework's application queries and to one shell command.
constexpr char report_script[] = R"js(
if (window === window.top) window.addEventListener("load", () => document.fonts.ready.then(async () => {
  const api = window.API, h1 = document.getElementById("n"), img = document.querySelector("img.mark");
  const ask = (cmd) => api.core.invoke(cmd).then((ok) => ({ok}), (error) => ({error: String(error)}));
  const answers = [];
  for (const cmd of ["plugin:app|name", "plugin:app|version", "plugin:app|identifier", "orvik_app_ready"])
    answers.push(await ask(cmd));
  api.core.invoke("report", {
    label: LABEL, answers,
    lang: document.documentElement.lang, dir: document.documentElement.dir,
    heading: h1.textContent, sub_line: document.getElementById("e").textContent, title: document.title,
    letter_spacing: getComputedStyle(h1).letterSpacing,
    font_loaded: document.fonts.check("800 34px Vazirmatn"),
    mark_width: img.naturalWidth
  });
}));
)js";

// Sets the languages before the page's script runs, then adds the report.
std::string init_script(const LanguageCase& c) {
  std::string script;
  if (!c.boot_language.is_null()) script += "window.__OV_LANG = " + c.boot_language.dump() + ";\n";
  if (!c.browser_language.is_null()) {
    script += "Object.defineProperty(Navigator.prototype, 'language', {get: () => " +
              (c.browser_language == "" ? std::string("undefined") : c.browser_language.dump()) + "});\n";
  }
  std::string report = report_script;
  report.replace(report.find("API"), 3, framework::page_api::global_name);
  report.replace(report.find("LABEL"), 5, Json(c.label).dump());
  return script + report;
}

std::mutex reports_mutex;
std::map<std::string, Json> reports;
std::string icon_property;  // xprop's reading of the icon window's _NET_WM_ICON

std::string read_icon_property() {
  std::string command = "xprop -name " + icon_window_title + " -f _NET_WM_ICON 32c ' = $0+\\n' _NET_WM_ICON";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Runs the windows until every page has reported, or 60 s have passed.
void run_windows() {
  auto context = build_app_context(embedded_assets());
  auto config = framework_app_config(context);
  auto check = config.permission;
  config.permission = [check](const framework::CallOrigin& origin, std::string_view command) {
    return command == "report" && origin.local ? framework::ok() : check(origin, command);
  };
  config.handler = [](CommandCall& call) {
    if (call.name() != "report") return false;
    const Json& body = std::get<Json>(call.body());
    std::lock_guard lock(reports_mutex);
    if (reports.empty()) icon_property = read_icon_property();
    reports[body.at("label").get<std::string>()] = body;
    call.resolve(nullptr);
    if (reports.size() == language_cases.size()) call.app()->exit(0);
    return true;
  };
  config.setup = [](const framework::AppHandle& app) -> framework::Status {
    for (const auto& c : language_cases) {
      framework::WindowSettings settings;
      settings.label = c.label;
      settings.page = framework::WindowPage::asset("splash.html");
      settings.title = c.label == language_cases.front().label ? icon_window_title : c.label;
      settings.inner_size = {420, 280};
      settings.init_script = init_script(c);
      if (auto built = app->build_window(std::move(settings)); !built) return framework::fail(built.error());
    }
    std::thread([app] {
      std::this_thread::sleep_for(std::chrono::seconds(60));
      app->exit(1);
    }).detach();
    return framework::ok();
  };
  framework::run_gtk_app(std::move(config));
}

const Json& report(const std::string& label) {
  static const Json missing = Json::object();
  auto found = reports.find(label);
  return found == reports.end() ? missing : found->second;
}

TEST(SplashWindow, LanguageRule) {
  const std::string persian_name = "\u06a9\u0648\u0631\u0648\u0650\u0644";
  const std::string persian_sub_line =
      "\u0632\u06cc\u0633\u062a\u200c\u0628\u0648\u0645 \u0627\u0648\u0631\u0648\u06cc\u06a9";
  auto persian = [&] {
    return Json{{"lang", "fa"},
                {"dir", "rtl"},
                {"heading", persian_name},
                {"sub_line", persian_sub_line},
                {"title", persian_name},
                {"letter_spacing", "normal"}};
  };
  auto latin = [](std::string lang, std::string dir, std::string spacing) {
    return Json{{"lang", lang},        {"dir", dir},         {"heading", "Quorvel"},
                {"sub_line", "Orvik"}, {"title", "Quorvel"}, {"letter_spacing", spacing}};
  };
  const std::map<std::string, Json> expected = {
      {"private-fa", persian()},
      {"private-en", latin("en", "ltr", "0.34px")},  // .01em of the 34-pixel heading
      {"private-ar-sa", latin("ar", "rtl", "normal")},
      {"private-empty-en", latin("en", "ltr", "0.34px")},
      {"private-empty-none", persian()},
      {"private-caps", persian()},
      {"private-unset-fa", persian()},
      {"splash", persian()},
  };
  for (const auto& [label, shown] : expected) {
    SCOPED_TRACE(label);
    Json seen = report(label);
    for (auto key : {"label", "font_loaded", "mark_width", "answers"}) seen.erase(key);
    EXPECT_EQ(seen, shown);
  }
}

TEST(SplashWindow, PageLoadsItsFontAndMarkFromTheEmbeddedAssets) {
  for (const auto& c : language_cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(report(c.label).value("font_loaded", false), true);
    EXPECT_EQ(report(c.label).value("mark_width", 0), 256);
  }
}

// The permission check in a real web view: local content in a "private-*" window reaches the
// framework's queries and the dispatcher; in the splash window it reaches nothing.
TEST(SplashWindow, PagesAskTheApplicationOnTheGrantsOfTheirWindow) {
  Json granted = Json::array({{{"ok", build::product_name}},
                              {{"ok", "9.11.0"}},
                              {{"ok", build::identifier}},
                              {{"error", "Command orvik_app_ready not found"}}});
  Json refused = Json::array();
  for (auto cmd : {"plugin:app|name", "plugin:app|version", "plugin:app|identifier", "orvik_app_ready"})
    refused.push_back({{"error", std::string("Command ") + cmd + " not allowed by ACL"}});
  for (const auto& c : language_cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(report(c.label).value("answers", Json()), c.label == "splash" ? refused : granted);
  }
}

// The window sets no icon of its own; the window manager sees the 16-pixel default icon.
TEST(SplashWindow, WindowShowsTheDefaultIcon) {
  auto icon = build_app_context(embedded_assets()).default_window_icon;
  std::string expected = "16, 16";
  for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
    std::uint32_t argb = std::uint32_t(icon.rgba[i + 3]) << 24 | std::uint32_t(icon.rgba[i]) << 16 |
                         std::uint32_t(icon.rgba[i + 1]) << 8 | icon.rgba[i + 2];
    expected += ", " + std::to_string(argb);
  }
  EXPECT_NE(icon_property.find(" = " + expected + "\n"), std::string::npos) << icon_property;
}

}  // namespace
}  // namespace orvik::config

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  orvik::config::run_windows();
  return RUN_ALL_TESTS();
}
