/*
 * Checks the scripts put into pages in two ways: by their exact text, and by running them under
 * node and comparing the globals they leave behind. The second way proves that an address full of
 * quotes, breaks or control characters comes back unchanged.
 */
#include "main/init_scripts.h"

#include <gtest/gtest.h>

#include "node_eval.h"
#include "util/json.h"

namespace orvik::shell {
namespace {

// The globals a script leaves on `window`, as node reads them.
Json globals_after(const std::string& script) {
  // The whole object is printed, so a global that a test does not expect fails the comparison too.
  return testing::run_node(script, "var window = {};", "console.log(JSON.stringify(window));");
}

TEST(InitScripts, MainScriptCarriesTheExactStartAddress) {
  // The fourth address would turn the gate on if its line break could end the string literal. The
  // last one needs its length of 10 spelled out, or the string would stop at the NUL.
  const std::string tricky[] = {
      "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12",
      "https://panel.orvik.example/a\"b",
      "https://panel.orvik.example/a\\b\\",
      "https://panel.orvik.example/a\nwindow.__OV_SHELL_GATE=true;//",
      "https://panel.orvik.example/\"\\\n\r\t'</script>\u2028\u0301",
      std::string("nul\0inside", 10),
  };
  for (const auto& start_url : tricky) {
    // This bridge copies the address, so `bridgeRan` shows that it ran after the assignments.
    const std::string script = main_script(start_url, "fa", "window.bridgeRan = window.__OV_PANEL_URL;");
    EXPECT_EQ(globals_after(script), (Json{{"__OV_PANEL_URL", start_url},
                                           {"__OV_BOOT_LANG", "fa"},
                                           {"__OV_SHELL_GATE", false},
                                           {"bridgeRan", start_url}}))
        << start_url;
  }
}

TEST(InitScripts, MainScriptIsOneAssignmentPerLineThenTheBridge) {
  EXPECT_EQ(main_script("https://h/a\nb", "", "BRIDGE"),
            "window.__OV_PANEL_URL=\"https://h/a\\nb\";\n"
            "window.__OV_BOOT_LANG=\"\";\n"
            "window.__OV_SHELL_GATE=false;\n"
            "BRIDGE");
}

TEST(InitScripts, SplashScriptHasNothingAfterTheAssignment) {
  EXPECT_EQ(splash_script(""), "window.__OV_LANG=\"\";");
  EXPECT_EQ(splash_script("en"), "window.__OV_LANG=\"en\";");
  EXPECT_EQ(globals_after(splash_script("ar")), (Json{{"__OV_LANG", "ar"}}));
}

TEST(InitScripts, OpenedWindowScriptNamesThePanelAddress) {
  const std::string panel = "https://panel.orvik.example/app/work?standalone=1&sv=9.11.0.12";
  EXPECT_EQ(opened_window_script(panel, "B"), "window.__OV_PANEL_URL=\"" + panel + "\";\nB");
}

}  // namespace
}  // namespace orvik::shell
