// Run on a virtual display with a window manager (scripts/with-display).
#include "platform/app_windows.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/fake_programs.h"
#include "support/scoped_env.h"

namespace orvik::platform {
namespace {

using Pids = std::vector<std::uint32_t>;

// A small X client whose windows carry whatever owner facts a test gives them.
class Client {
 public:
  Client() : c_(xcb_connect(nullptr, nullptr)) { screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data; }
  ~Client() { xcb_disconnect(c_); }
  bool connected() const { return xcb_connection_has_error(c_) == 0; }

  struct Facts {
    std::optional<std::uint32_t> pid = {};
    std::optional<std::string> machine = {};
    bool skip_taskbar = false;
  };
  void window(const Facts& facts) {
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen_->root, 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, 0, nullptr);
    if (facts.pid)
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                          &*facts.pid);
    if (facts.machine)
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                          static_cast<std::uint32_t>(facts.machine->size()), facts.machine->data());
    if (facts.skip_taskbar) {
      const xcb_atom_t skip = atom("_NET_WM_STATE_SKIP_TASKBAR");
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &skip);
    }
    // Mapped last, so the window manager finds the properties in place when it handles the map
    // request.
    xcb_map_window(c_, w);
    // xcb buffers requests; without the flush the window might not appear while the test polls.
    xcb_flush(c_);
  }

 private:
  // Makes a round trip to the server, creating the atom if it is new. The reply is malloc'ed and
  // ours to free, and it is null on an error.
  xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
  }

  xcb_connection_t* c_;
  // Points into the connection's own setup data, so it is valid only until the disconnect.
  xcb_screen_t* screen_ = nullptr;
};

std::string host() {
  // gethostname may leave a cut name unterminated; the zeroed spare byte ends it in any case.
  char name[HOST_NAME_MAX + 1] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// Of the seven windows, three owners remain: 4000011 names another machine, 4000013 skips the
// taskbar, one has no pid, and 4000014 owns two windows but counts once. A window without a
// machine name, such as 4000010's, counts as local.
TEST(AppWindows, OwnersOfTaskbarWindowsOfThisMachineEachOnce) {
  Client client;
  ASSERT_TRUE(client.connected());
  client.window({.pid = 4000010});
  client.window({.pid = 4000011, .machine = "elsewhere.invalid"});
  client.window({.pid = 4000012, .machine = host()});
  client.window({.pid = 4000013, .skip_taskbar = true});
  client.window({});
  client.window({.pid = 4000014});
  client.window({.pid = 4000014});
  Pids found;
  // Polls because the window manager takes up new windows in its own time.
  EXPECT_TRUE(orvik::testing::eventually([&] {
    found = list_window_owner_pids();
    return found.size() >= 3;
  }));
  EXPECT_EQ(found, (Pids{4000010, 4000012, 4000014}));
}

TEST(AppWindows, NoDisplayOrADeadOneGivesNone) {
  // The second case relies on no X server running as :9.
  for (const std::optional<std::string>& display :
       {std::optional<std::string>(), std::optional<std::string>(":9")}) {
    orvik::testing::ScopedEnv env("DISPLAY", display);
    EXPECT_EQ(list_window_owner_pids(), Pids{});
  }
}

}  // namespace
}  // namespace orvik::platform
