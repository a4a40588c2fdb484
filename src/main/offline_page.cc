#include "main/offline_page.h"

#include <fmt/format.h>

#include "util/quoting.h"

namespace orvik::shell {

namespace {

// The template's three holes, in order: the title, the title again, the error line, the retry
// address literal.
constexpr const char* page_template =
    R"html(<!doctype html><html lang="fa" dir="rtl"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width,initial-scale=1"><title>{0}</title><style>html,body{{margin:0;height:100%;background:#0b1220;color:#e6edf6;font-family:Vazirmatn,"Segoe UI",Tahoma,sans-serif}}main{{min-height:100%;display:flex;flex-direction:column;align-items:center;justify-content:center;gap:14px;padding:24px;text-align:center}}h1{{font-size:22px;margin:0}}p{{margin:0;color:#9fb0c8;line-height:1.9;max-width:520px}}.en{{direction:ltr;font-size:13px;color:#7f8ea6}}button{{margin-top:8px;padding:10px 26px;border-radius:12px;border:0;background:#2f8f5b;color:#fff;font-size:15px;cursor:pointer}}small{{color:#56657d;direction:ltr}}</style></head><body><main><div style="font-size:44px">📡</div><h1>{0}</h1><p>به کارسازِ اورویک دسترسی نیست. پیوندِ اینترنت را بررسی کنید؛ هر ده ثانیه خودمان دوباره می‌کوشیم.</p><p class="en">The Orvik server cannot be reached. Check the internet connection — we retry every 10 seconds.</p><button id="r">دوباره بکوش · Retry</button><small>{1}</small></main><script>var U={2};function go(){{location.replace(U)}}document.getElementById("r").onclick=go;setInterval(go,10000);</script></body></html>)html";

}  // namespace

std::string offline_error_line(int status) { return fmt::format("کدِ خطا · error {}", status); }

std::string render_offline_page(const OfflinePageContext& context, int status) {
  return fmt::format(fmt::runtime(page_template), escape_html(context.title),
                     escape_html(offline_error_line(status)), quote_retry_address(context.retry_url));
}

void register_offline_page(const framework::WindowHandle& window, OfflinePageContext context) {
  std::weak_ptr<framework::Window> weak = window;
  (void)window->on_load_failed([weak, context = std::move(context)](const framework::LoadFailure& failure) {
    if (failure.cancelled) return;
    if (auto shown = weak.lock()) (void)shown->load_html(render_offline_page(context, failure.code));
  });
}

}  // namespace orvik::shell
