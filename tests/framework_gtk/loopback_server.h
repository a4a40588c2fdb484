// A small HTTP server on 127.0.0.1 for test pages: fixed answers by path, redirects, and paths
// that never answer (for loads that must still be pending when the next one starts).
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvik::test {

class LoopbackServer {
 public:
  LoopbackServer();  // listens on an ephemeral port
  ~LoopbackServer();

  // "http://127.0.0.1:<port>"
  std::string origin() const;
  // `headers` are extra header lines, each starting with "\r\n".
  void serve(const std::string& path, const std::string& mime, const std::string& body,
             const std::string& headers = "");
  // Requests for `path` get no answer until the server ends.
  void hang(const std::string& path);
  // Requests for `path` are redirected (302) to `location`.
  void redirect(const std::string& path, const std::string& location);

 private:
  struct Route {
    bool hangs = false;
    std::string mime, body;
    std::string location;  // a redirect's target
    std::string headers;
  };
  void accept_loop();
  void answer(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::map<std::string, Route> routes_;
  std::thread acceptor_;
  std::vector<std::thread> clients_;
};

}  // namespace orvik::test
