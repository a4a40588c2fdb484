/*
 * Runs a Python HTTPS server as a child process and talks to it through files in a private folder.
 * The constructor writes script.json, starts the child with its standard input and output on
 * pipes, and takes the origin from the first line it prints. Later calls to script() replace
 * script.json, while requests() parses the record file afresh each time. The destructor ends the
 * child before it deletes the folder.
 */
#include "support/test_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "util/json.h"

extern char** environ;

namespace orvik::testing {
namespace {

std::filesystem::path make_temp_folder(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp overwrites the six X in place, so the pattern must be a writable string and holds the
  // real name afterwards. An empty TMPDIR counts as unset.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a temporary folder for the test service");
  return pattern;
}

// Takes its own copy of the arguments, since argv needs writable pointers into them. Gives the
// exit code, or -1 when the program could not be started or a signal ended it.
int run_and_wait(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The certificates are made once per test process; every service of the process shares them.
const std::filesystem::path& certificate_folder() {
  static std::once_flag once;
  static std::filesystem::path folder;
  // If the lambda throws, the flag stays unset and the next caller tries again.
  std::call_once(once, [] {
    folder = make_temp_folder("orvik-test-ca");
    if (run_and_wait({"python3", ORVIK_TEST_SERVICE_SCRIPT, "--make-certs", folder.string()}) != 0) {
      throw std::runtime_error("the test service cannot make its certificates (is openssl installed?)");
    }
  });
  return folder;
}

std::string read_first_line(int fd, int timeout_ms) {
  std::string line;
  while (line.find('\n') == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    // The timeout covers one wait, not the whole line: each chunk that arrives starts it anew.
    if (poll(&ready, 1, timeout_ms) <= 0) throw std::runtime_error("the test service did not start in time");
    char chunk[256];
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got <= 0) throw std::runtime_error("the test service ended before it listened");
    line.append(chunk, static_cast<std::size_t>(got));
  }
  // Text read past the newline is dropped.
  return line.substr(0, line.find('\n'));
}

Json answer_json(const ScriptedAnswer& answer) {
  Json headers = Json::object();
  for (const auto& [name, value] : answer.headers) headers[name] = value;
  Json json = {{"status", answer.status},
               {"body", answer.body},
               {"headers", headers},
               {"head_delay_ms", answer.head_delay_ms},
               {"stall_ms", answer.stall_ms}};
  // Written only when set, so a stall after 0 bytes stays distinct from no stall.
  if (answer.stall_after) json["stall_after"] = *answer.stall_after;
  if (answer.endless) json["endless"] = true;
  return json;
}

std::string bytes_from_hex(std::string_view hex) {
  std::string bytes;
  // Two digits make one byte, so "7b7d" gives "{}"; an odd last digit is ignored.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // tolower is undefined for negative values other than EOF, hence unsigned char.
  return std::ranges::equal(
      a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

ScriptedAnswer reply(int status, std::string body) {
  ScriptedAnswer answer;
  answer.status = status;
  answer.body = std::move(body);
  return answer;
}

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equal_ignoring_case(key, name)) return value;
  }
  return std::nullopt;
}

TestService::TestService() : TestService(Options{}) {}

TestService::TestService(Options options) {
  const std::filesystem::path& certs = certificate_folder();
  folder_ = make_temp_folder("orvik-test-service");
  // The child gets this file's path on its command line, so it is written first; at this point it
  // holds no answers.
  write_script();
  std::vector<std::string> args = {"python3",  ORVIK_TEST_SERVICE_SCRIPT,
                                   "--cert",   (certs / "server.pem").string(),
                                   "--key",    (certs / "server.key").string(),
                                   "--script", (folder_ / "script.json").string(),
                                   "--record", (folder_ / "requests.jsonl").string()};
  if (!options.pages.empty()) {
    args.push_back("--pages");
    args.push_back(options.pages.string());
  }
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The service ends when its standard input closes, so it never outlives this process.
  int to_child[2];
  int from_child[2];
  // Close-on-exec keeps the parent's pipe ends out of the child; with its own copy of the write
  // end it would never see its input close. The dup2 actions below make copies without that flag.
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make pipes for the test service");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  // With the parent's copy of the output end closed, a child that dies early gives read_first_line
  // an end of file instead of a full timeout.
  close(from_child[1]);
  stdin_fd_ = to_child[1];
  stdout_fd_ = from_child[0];
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start python3 for the test service");
  }
  origin_ = read_first_line(stdout_fd_, 20000);
}

TestService::~TestService() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waited for so that no zombie stays and the child writes nothing to the folder while it is
    // removed.
    waitpid(pid_, nullptr, 0);
  }
  if (stdin_fd_ >= 0) close(stdin_fd_);
  if (stdout_fd_ >= 0) close(stdout_fd_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

const std::filesystem::path& TestService::ca_file() const {
  static const std::filesystem::path file = certificate_folder() / "ca.pem";
  return file;
}

void TestService::script(std::string_view path, std::vector<ScriptedAnswer> answers) {
  auto same_path = [&](const auto& entry) { return entry.first == path; };
  std::erase_if(scripts_, same_path);
  scripts_.emplace_back(std::string(path), std::move(answers));
  // Makes the file differ even when the same answers are scripted again.
  ++generation_;
  write_script();
}

void TestService::write_script() const {
  Json answers = Json::object();
  for (const auto& [path, list] : scripts_) {
    Json entries = Json::array();
    for (const auto& answer : list) entries.push_back(answer_json(answer));
    answers[path] = entries;
  }
  // Replaced whole, so the service never reads half a script.
  std::filesystem::path staging = folder_ / "script.json.tmp";
  // The temporary stream is closed, and so flushed, at the end of this statement, before the
  // rename.
  std::ofstream(staging) << to_json_text(Json{{"generation", generation_}, {"answers", answers}});
  std::filesystem::rename(staging, folder_ / "script.json");
}

std::vector<RecordedRequest> TestService::requests() const {
  std::vector<RecordedRequest> requests;
  // Without a record file the loop never runs and the result is empty.
  std::ifstream file(folder_ / "requests.jsonl");
  std::string line;
  while (std::getline(file, line)) {
    Json entry = Json::parse(line, nullptr, false);
    if (entry.is_discarded()) continue;  // a line the service is still writing
    RecordedRequest request{
        entry.value("method", ""), entry.value("path", ""), {}, bytes_from_hex(entry.value("body_hex", ""))};
    for (const auto& pair : entry.value("headers", Json::array())) {
      request.headers.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
    }
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace orvik::testing
