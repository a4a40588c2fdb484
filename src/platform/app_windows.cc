#include "platform/app_windows.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace orvik::platform {

namespace {

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;
using Reply = std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
  const auto cookie = xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.data());
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_get_property_cookie_t ask(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                              xcb_atom_t type) {
  return xcb_get_property(c, 0, window, property, type, 0, 1u << 16);
}

// The reply, or none when the window is gone (an error reply) or the property is not set.
Reply answer(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
  Reply reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
  if (reply && (reply->type == XCB_ATOM_NONE || xcb_get_property_value_length(reply.get()) == 0))
    reply.reset();
  return reply;
}

template <class T>
std::span<const T> values(const Reply& reply) {
  const auto* data = static_cast<const T*>(xcb_get_property_value(reply.get()));
  return {data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(T)};
}

std::string this_host() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

std::vector<std::uint32_t> list_window_owner_pids() {
  std::vector<std::uint32_t> pids;
  int screen_number = 0;
  Connection connection(xcb_connect(nullptr, &screen_number));
  xcb_connection_t* c = connection.get();
  if (!c || xcb_connection_has_error(c)) return pids;
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) return pids;
  const xcb_window_t root = screens.data->root;

  const xcb_atom_t client_list = atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t wm_pid = atom(c, "_NET_WM_PID");
  const xcb_atom_t wm_state = atom(c, "_NET_WM_STATE");
  const xcb_atom_t skip_taskbar = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
  const Reply clients = answer(c, ask(c, root, client_list, XCB_ATOM_WINDOW));
  if (!clients || clients->format != 32) return pids;

  struct Asked {
    xcb_get_property_cookie_t pid, state, machine;
  };
  std::vector<Asked> asked;
  for (const xcb_window_t window : values<xcb_window_t>(clients))
    asked.push_back({ask(c, window, wm_pid, XCB_ATOM_CARDINAL), ask(c, window, wm_state, XCB_ATOM_ATOM),
                     ask(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING)});

  const std::string host = this_host();
  std::set<std::uint32_t> seen;
  for (const Asked& cookies : asked) {
    const Reply pid = answer(c, cookies.pid);
    const Reply state = answer(c, cookies.state);
    const Reply machine = answer(c, cookies.machine);
    if (!pid || pid->format != 32) continue;
    if (machine && machine->format == 8) {
      std::string_view name(static_cast<const char*>(xcb_get_property_value(machine.get())),
                            static_cast<std::size_t>(xcb_get_property_value_length(machine.get())));
      if (const std::size_t nul = name.find('\0'); nul != std::string_view::npos) name = name.substr(0, nul);
      if (name != host) continue;
    }
    bool skipped = false;
    if (state && state->format == 32)
      for (const xcb_atom_t a : values<xcb_atom_t>(state)) skipped = skipped || a == skip_taskbar;
    if (skipped) continue;
    const std::uint32_t owner = values<std::uint32_t>(pid)[0];
    if (seen.insert(owner).second) pids.push_back(owner);
  }
  return pids;
}

}  // namespace orvik::platform
