// The one capability: which permissions pages get, on which origins and in which windows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/config/context_settings.h"

namespace orvik::config {

struct Capability {
  // Permission references: a shell permission by identifier ("allow-tts-speak"), a framework
  // set as "<manifest>:<set>" ("core:default").
  std::vector<std::string> permissions;
  bool local = true;  // pages served from the embedded assets
  // In order: https on the service origin (with its port, if it has one), https on the sibling
  // product's host, https on any sub-domain of the maker's domain.
  std::vector<std::string> remote_origins;
  std::vector<std::string> windows;  // label globs
};

// Grants the allow permission of each of `commands` and the framework's default set.
Capability build_capability(const ContextSettings& settings, std::span<const std::string_view> commands);

}  // namespace orvik::config
