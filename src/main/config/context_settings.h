// The build-time values the application context is made from. The program uses the build's own;
// tests make the settings of any edition in-process.
#pragma once

#include <orvik/build_settings.h>

#include <string>
#include <string_view>

namespace orvik::config {

struct ContextSettings {
  std::string edition;         // one of `editions`
  std::string service_origin;  // "https://host[:port]", no trailing slash
  std::string maker_domain;    // its sub-domains may call commands
  std::string sibling_host;    // host of the sibling product's pages
  std::string product_name;    // e.g. "Orvik-work"
  std::string identifier;      // e.g. "io.orvik.desktop.work"
  std::string package_name;    // e.g. "orvik_work"
  std::string package_description;
  std::string display_name;     // window titles
  std::string display_name_fa;  // window titles when the interface language is Persian
  std::string frontend_dir;     // where the build prepared the embedded files
  std::string icons_dir;        // the bundle icons
};

// The settings of `edition` on `service_origin`, everything else as the build has it. Identity
// values that the build leaves unset follow the edition: "Orvik-<edition>",
// "io.orvik.desktop.<edition>", "orvik_<edition with _ for ->".
ContextSettings edition_settings(std::string_view edition,
                                 std::string_view service_origin = build::service_origin);

// The build's own settings.
ContextSettings build_context_settings();

}  // namespace orvik::config
