#include "main/window_commands.h"

#include <algorithm>
#include <array>
#include <optional>

#include "framework/args.h"
#include "main/init_scripts.h"
#include "main/panel_host.h"
#include "platform/process.h"
#include "util/url.h"

namespace orvik::shell {

namespace {

using framework::CommandCall;
using framework::LogicalSize;
using framework::RunsOn;
using framework::Window;
using framework::WindowHandle;
using Status = orvik::Status;

constexpr char default_label[] = "orvik-game";
constexpr std::size_t max_label_length = 48;
constexpr char default_opened_title[] = "اورویک";

struct SizeBounds {
  double min_width, min_height;
};
constexpr SizeBounds window_ctl_bounds{320, 240};
constexpr SizeBounds open_window_bounds{480, 360};
constexpr double max_width = 7680, max_height = 4320;
constexpr double default_width = 1280, default_height = 800;

LogicalSize clamped_size(std::optional<double> width, std::optional<double> height, SizeBounds bounds) {
  return {std::clamp(width.value_or(default_width), bounds.min_width, max_width),
          std::clamp(height.value_or(default_height), bounds.min_height, max_height)};
}

// One window operation of an op; an ignored one may fail without ending the command.
struct WindowStep {
  Status (*run)(Window& window, LogicalSize size);
  bool ignore_failure = false;
};

struct WindowOp {
  std::string_view name;
  std::vector<WindowStep> steps;
};

const std::vector<WindowOp>& window_ops() {
  static const std::vector<WindowOp> ops{
      {"size",
       {{[](Window& w, LogicalSize) { return w.set_fullscreen(false); }, true},
        {[](Window& w, LogicalSize) { return w.unmaximize(); }, true},
        {[](Window& w, LogicalSize size) { return w.set_size(size); }},
        {[](Window& w, LogicalSize) { return w.center(); }, true}}},
      {"close", {{[](Window& w, LogicalSize) { return w.close(); }}}},
      {"front", {{[](Window& w, LogicalSize) { return w.show(); }, true}, {[](Window& w, LogicalSize) {
                   return w.focus();
                 }}}},
      {"ontop", {{[](Window& w, LogicalSize) { return w.set_always_on_top(true); }}}},
      {"notontop", {{[](Window& w, LogicalSize) { return w.set_always_on_top(false); }}}},
      {"framed", {{[](Window& w, LogicalSize) { return w.set_decorations(true); }}}},
      {"frameless", {{[](Window& w, LogicalSize) { return w.set_decorations(false); }}}},
      {"maximize", {{[](Window& w, LogicalSize) { return w.maximize(); }}}},
      {"minimize", {{[](Window& w, LogicalSize) { return w.minimize(); }}}},
      {"fullscreen", {{[](Window& w, LogicalSize) { return w.set_fullscreen(true); }}}},
  };
  return ops;
}

void window_ctl(CommandCall& call) {
  auto window = call.window();
  if (!window) return call.reject(window.error());
  auto args =
      framework::read_args(call, framework::required<std::string>("op"), framework::optional<double>("width"),
                           framework::optional<double>("height"));
  if (!args) return call.reject(args.error());
  auto& [op_name, width, height] = *args;

  auto op = std::ranges::find(window_ops(), op_name, &WindowOp::name);
  if (op == window_ops().end()) return call.reject("orvik_window_ctl: unknown op");
  const LogicalSize size = clamped_size(width, height, window_ctl_bounds);
  for (const auto& step : op->steps) {
    auto done = step.run(**window, size);
    if (!done && !step.ignore_failure) return call.reject(done.error());
  }
  call.resolve(nullptr);
}

void open_window(CommandCall& call, const ShellSettings& settings) {
  const auto& app = call.app();
  auto args = framework::read_args(
      call, framework::required<std::string>("url"), framework::optional<double>("width"),
      framework::optional<double>("height"), framework::optional<std::string>("label"),
      framework::optional<std::string>("title"));
  if (!args) return call.reject(args.error());
  auto& [url_text, width, height, requested_label, title] = *args;

  auto panel = parse_url(settings.panel_url);
  if (!panel) return call.reject("orvik_open_window: no panel address");
  auto url = parse_url(url_text);
  if (!url) return call.reject("orvik_open_window: bad address");
  if (!is_panel_host_url(*url, *panel)) return call.reject("orvik_open_window: foreign host refused");

  const std::string label = clean_window_label(requested_label.value_or(default_label));
  if (WindowHandle existing = app->find_window(label)) {
    (void)existing->show();
    (void)existing->focus();
    return call.resolve(nullptr);
  }
  // Every other setting stays the framework's default: no centring, position or size bounds.
  framework::WindowSettings window;
  window.label = label;
  window.page = framework::WindowPage::external(url->normalized);
  window.title = title.value_or(default_opened_title);
  window.inner_size = clamped_size(width, height, open_window_bounds);
  window.focused = true;
  window.init_script = opened_window_script(panel->normalized, settings.bridge_script);
  auto built = app->build_window(std::move(window));
  if (!built) return call.reject(built.error());
  (void)(*built)->focus();
  call.resolve(nullptr);
}

void open_app_window(CommandCall& call, const std::string& panel_url) {
  auto args = framework::read_args(call, framework::required<std::string>("url"));
  if (!args) return call.reject(args.error());
  auto& [url_text] = *args;

  auto panel = parse_url(panel_url);
  if (!panel) return call.reject("orvik_open_app_window: no panel address");
  auto url = parse_url(url_text);
  if (!url) return call.reject("bad address");
  if (!is_panel_host_url(*url, *panel)) return call.reject("foreign host refused");
  auto program = platform::own_executable();
  if (!program) return call.reject(program.error());
  const std::array<std::string, 1> instance_args{url->normalized};
  // The new instance writes its diagnostic lines where this one does.
  const platform::ProcessOptions streams{.out = platform::Output::inherit, .err = platform::Output::inherit};
  if (auto started = platform::start_detached(*program, instance_args, streams); !started)
    return call.reject(started.error());
  call.resolve(nullptr);
}

bool is_label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::string clean_window_label(std::string_view requested) {
  std::string label;
  for (char c : requested) {
    if (label.size() == max_label_length) break;
    if (is_label_char(c)) label.push_back(c);
  }
  return label.empty() ? default_label : label;
}

void register_window_commands(framework::CommandTable& table, const ShellSettings& settings) {
  table.add("orvik_window_ctl", RunsOn::async_task, window_ctl);
  table.add("orvik_open_window", RunsOn::async_task,
            [settings](CommandCall& call) { open_window(call, settings); });
  table.add("orvik_open_app_window", RunsOn::main_thread,
            [panel_url = settings.panel_url](CommandCall& call) { open_app_window(call, panel_url); });
}

}  // namespace orvik::shell
