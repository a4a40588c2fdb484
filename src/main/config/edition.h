// The editions. One source builds one program per edition; the edition is the last segment of
// the panel address's path, which the tool families test to know whether they may act.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orvik::config {

inline constexpr std::array<std::string_view, 7> editions = {
    "work", "remote-desktop", "file-manager", "terminal", "system-monitor", "pc-optimizer", "security-suite",
};

bool is_edition(std::string_view name);

// "<service origin>/app/<edition>?standalone=1&sv=<build version>"
std::string panel_address(std::string_view service_origin, std::string_view edition);

}  // namespace orvik::config
