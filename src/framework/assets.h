// Embedded assets: files compiled into the program, brotli-compressed, served to pages through
// the framework's own scheme. Pages served from it count as local content.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/status.h"

namespace orvik::framework {

struct EmbeddedAsset {
  std::string_view key;   // e.g. "splash.html"
  std::string_view mime;  // e.g. "text/html"
  std::span<const std::uint8_t> brotli;
};

using AssetTable = std::span<const EmbeddedAsset>;

// The asset with `key`, or none.
const EmbeddedAsset* find_asset(AssetTable table, std::string_view key);

// The asset's bytes, decompressed.
Result<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace orvik::framework
