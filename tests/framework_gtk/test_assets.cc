/*
 * Builds in memory a page, an image and a font, each compressed with brotli, and hands them out as
 * one asset table. The page refers to the other two by relative paths and, once loaded, reports
 * the image's size, the font's status, the result of fetching a name that is not in the table, and
 * its own origin. The first call does the work; later calls return the same table.
 */
#include "test_assets.h"

#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "support/fake_programs.h"

namespace orvik::test {
namespace {

std::vector<std::uint8_t> compress(const std::string& bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64);
  // Goes in as the room available and comes back as the length written, to which the buffer is
  // then cut.
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data()))
    std::abort();
  out.resize(size);
  return out;
}

// A 2 x 3 PNG, so the page can tell the image arrived by its natural size.
std::string small_png() {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 3);
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) std::abort();
  // Built with an explicit length because PNG data contains NUL bytes.
  std::string png(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return png;
}

const char* const font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string asset_page() {
  return page_with_script(
      R"js(
window.addEventListener('load', async () => {
  await document.fonts.load('16px Shipped');
  const face = [...document.fonts].find((f) => f.family.replace(/"/g, '') === 'Shipped');
  const missing = await fetch('missing.bin').then((r) => r.status, (e) => String(e));
  const image = document.getElementById('image');
  report('asset-page', {width: image.naturalWidth, height: image.naturalHeight,
                        font: face ? face.status : 'none', missing, origin: location.origin,
                        secure: window.isSecureContext});
});)js",
      "<style>@font-face { font-family: Shipped; src: url(fonts/shipped.ttf); }"
      " p { font-family: Shipped; }</style><p>text</p><img id=\"image\" src=\"dot.png\">");
}

}  // namespace

framework::AssetTable test_assets() {
  struct Stored {
    std::string key, mime;
    std::vector<std::uint8_t> brotli;
  };
  static std::vector<Stored>* stored = new std::vector<Stored>{
      {"page.html", "text/html", compress(asset_page())},
      {"dot.png", "image/png", compress(small_png())},
      {"fonts/shipped.ttf", "font/ttf", compress(orvik::testing::read_file(font_file))},
  };
  // Filled by walking the stored assets, so it must be initialised after them. Neither vector is
  // ever deleted, so no static destructor removes them while the process is ending.
  static std::vector<framework::EmbeddedAsset>* table = [] {
    auto* t = new std::vector<framework::EmbeddedAsset>;
    for (const auto& s : *stored) t->push_back({s.key, s.mime, s.brotli});
    return t;
  }();
  return *table;
}

}  // namespace orvik::test
