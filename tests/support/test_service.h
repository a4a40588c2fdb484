// The local HTTPS test service (scripts/test-service/test_service.py) for tests.
//
//   orvik::testing::TestService service;                 // its own port on 127.0.0.1
//   service.script("/api/sso/ticket", {reply(200, R"({"ticket":"..."})")});
//   ... point the code under test at service.origin(), trusting service.ca_file() ...
//   auto requests = service.requests();                  // method, path, headers, body
//
// Each TestService is a process of its own with its own script and record, so tests can run
// side by side. The certificate authority is made once per test process in the temporary folder.
// Paths without a script are served from `Options::pages`, when given.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvik::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  Headers headers;                 // added to the reply; Content-Type defaults to application/json
  int head_delay_ms = 0;           // a wait before the status line (a long one: a head that never comes)
  std::optional<int> stall_after;  // send this many body bytes, then wait stall_ms before the rest
  int stall_ms = 0;
  bool endless = false;  // no length: the body, then white space until the client hangs up
};

// A reply with `status` and `body` and nothing else scripted.
ScriptedAnswer reply(int status, std::string body);

struct RecordedRequest {
  std::string method;
  std::string path;  // with the query
  Headers headers;   // as sent, in order
  std::string body;  // the exact bytes

  // The first header of that name (compared without case), or none.
  std::optional<std::string> header(std::string_view name) const;
};

class TestService {
 public:
  struct Options {
    std::filesystem::path pages;  // a folder of static pages; empty: none
  };

  // Starts the service and waits until it listens; throws std::runtime_error when it cannot.
  TestService();
  explicit TestService(Options options);
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  // "https://127.0.0.1:PORT"
  const std::string& origin() const { return origin_; }
  // The CA that the service's certificate chains to.
  const std::filesystem::path& ca_file() const;

  // The answers for `path` from now on, taken in turn (the last one repeats); other paths keep
  // theirs. Every call starts all lists again from their first answer.
  void script(std::string_view path, std::vector<ScriptedAnswer> answers);
  // Every request received so far, oldest first.
  std::vector<RecordedRequest> requests() const;

 private:
  void write_script() const;

  std::filesystem::path folder_;
  std::string origin_;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int stdout_fd_ = -1;
  int generation_ = 0;
  std::vector<std::pair<std::string, std::vector<ScriptedAnswer>>> scripts_;
};

}  // namespace orvik::testing
