#include "framework/assets.h"

#include <brotli/decode.h>

namespace orvik::framework {

const EmbeddedAsset* find_asset(AssetTable table, std::string_view key) {
  for (const auto& asset : table) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

Result<std::string> decompress_asset(const EmbeddedAsset& asset) {
  auto* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return fail("out of memory");
  std::string out;
  const std::uint8_t* next_in = asset.brotli.data();
  size_t available_in = asset.brotli.size();
  BrotliDecoderResult result;
  do {
    std::uint8_t buffer[16384];
    std::uint8_t* next_out = buffer;
    size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return fail("asset " + std::string(asset.key) + " is corrupt");
  return out;
}

}  // namespace orvik::framework
