/*
 * Generates shell scripts that append their arguments to a "calls" file and then act on small
 * control files found beside it. The test side writes those control files and parses the notes, so
 * the file system is the only channel between the test and the scripts. Programs made through one
 * FakeBin share a notes folder, which gives one ordered list of calls, while control files carry
 * the program's name and so stay separate. Waiting is done by polling the notes.
 */
#include "support/fake_programs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>

namespace orvik::testing {
namespace {

// The fixed PATH lets the script find cat and sleep even when the test's PATH is the fake folder
// alone.
constexpr char script_head[] = "#!/bin/sh\nPATH=/usr/bin:/bin\n";

void write_script(const fs::path& file, const std::string& body) {
  write_file(file, script_head + body + "\n");
  fs::permissions(file, fs::perms::owner_all);
}

// Each call is "call <count>" and then "<byte length>:<item>" for the program's name and each
// argument, on lines of their own; the lengths keep items with line breaks whole. The whole note
// is written at once, so the calls of several programs sharing the notes never mix.
constexpr char record_body[] = R"sh(
fake_note="call $(($# + 1))
${#fake_name}:$fake_name
"
for fake_arg in "$@"; do fake_note="$fake_note${#fake_arg}:$fake_arg
"; done
printf '%s' "$fake_note" >> "$fake_notes/calls"
if [ -e "$fake_notes/$fake_name.hold" ]; then
  while [ ! -e "$fake_notes/$fake_name.release" ]; do sleep 0.02; done
fi
if [ -e "$fake_notes/$fake_name.out" ]; then cat "$fake_notes/$fake_name.out"; fi
if [ -e "$fake_notes/$fake_name.signal" ]; then kill -s "$(cat "$fake_notes/$fake_name.signal")" $$; fi
if [ -e "$fake_notes/$fake_name.exit" ]; then exit "$(cat "$fake_notes/$fake_name.exit")"; fi
)sh";

// The calls in `notes`; a call still being written is left for the next look.
std::vector<Call> parse_calls(const std::string& notes) {
  std::vector<Call> calls;
  std::size_t at = 0;
  // Reads the number that ends at `end` and moves `at` past it. False when the end mark is not
  // there yet or no digits precede it.
  const auto number_until = [&](char end, std::size_t& value) {
    const std::size_t stop = notes.find(end, at);
    if (stop == std::string::npos || stop == at) return false;
    value = std::stoul(notes.substr(at, stop - at));
    at = stop + 1;
    return true;
  };
  // One call of "cmd" with "/C" and "start" is noted as "call 3", "3:cmd", "2:/C", "5:start", and
  // the count includes the name. `at` never passes the end of the notes, which compare needs in
  // order not to throw.
  while (notes.compare(at, 5, "call ") == 0) {
    at += 5;
    std::size_t count = 0;
    if (!number_until('\n', count)) break;
    Call call;
    for (std::size_t length = 0; call.size() < count; at += length + 1) {
      // The comparison is >= because the line break after the item must be there as well;
      // otherwise the call is still incomplete and is dropped from this result.
      if (!number_until(':', length) || at + length >= notes.size()) return calls;
      call.push_back(notes.substr(at, length));
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace

fs::path fresh_test_folder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds poll) {
  const auto until = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so it is looked at even with a zero limit, and once
  // more after the last sleep.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(poll);
  }
  return true;
}

std::string read_file(const fs::path& file, IfMissing if_missing) {
  std::ifstream in(file, std::ios::binary);
  if (!in && if_missing == IfMissing::fail) ADD_FAILURE() << "cannot read " << file;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string path_led_by(const fs::path& dir) {
  return dir.string() + ":" + platform::env_var("PATH").value_or("/usr/bin:/bin");
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  // A quote cannot be escaped inside single quotes, so it closes the string, adds \' and opens it
  // again: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

FakeProgram::FakeProgram(fs::path program, const std::string& then)
    : FakeProgram(program, program.parent_path() / (program.filename().string() + ".notes"), then) {}

FakeProgram::FakeProgram(fs::path program, fs::path notes, const std::string& then)
    : program_(std::move(program)), notes_(std::move(notes)) {
  fs::create_directories(program_.parent_path());
  fs::create_directories(notes_);
  // The two variables must come before record_body, which uses both. `then` goes last, so an
  // "exit" or "signal" control file ends the script before it is reached.
  write_script(program_, "fake_notes=" + shell_quoted(notes_.string()) + "\nfake_name=" +
                             shell_quoted(program_.filename().string()) + record_body + then);
}

// For "cmd" and "exit" this is "cmd.exit" in the notes folder, the name the script looks for; the
// two must stay in step.
fs::path FakeProgram::control(const char* what) const {
  return notes_ / (program_.filename().string() + "." + what);
}

void FakeProgram::print(const std::string& text) const { write_file(control("out"), text); }
void FakeProgram::exit_with(int code) const { write_file(control("exit"), std::to_string(code)); }
void FakeProgram::die_by(const std::string& signal) const { write_file(control("signal"), signal); }
void FakeProgram::hold() const { write_file(control("hold"), ""); }
void FakeProgram::release() const { write_file(control("release"), ""); }

std::vector<Call> FakeProgram::calls() const {
  std::vector<Call> mine;
  for (Call& call : parse_calls(read_file(notes_ / "calls"))) {
    // The notes may be shared, so other programs' calls are passed over, and the name is removed
    // to leave the arguments.
    if (call.empty() || call.front() != program_.filename().string()) continue;
    call.erase(call.begin());
    mine.push_back(std::move(call));
  }
  return mine;
}

bool FakeProgram::called(std::size_t count) const {
  return eventually([&] { return calls().size() >= count; });
}

FakeBin::FakeBin(PathUse use) : folder_(fresh_test_folder("fake-bin-")) {
  path_.set("PATH", use == PathUse::only ? folder_.string() : path_led_by(folder_));
}

FakeBin::~FakeBin() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(folder_, ignored);
}

FakeProgram FakeBin::record(const std::string& name, const std::string& then) const {
  // The shared notes folder is what lets calls() give the order across programs.
  return FakeProgram(folder_ / name, folder_ / ".notes", then);
}

void FakeBin::add(const std::string& name, const std::string& script) const {
  write_script(folder_ / name, script);
}

void FakeBin::remove(const std::string& name) const { fs::remove(folder_ / name); }

void FakeBin::only() { path_.set("PATH", folder_.string()); }

std::vector<Call> FakeBin::calls() const { return parse_calls(read_file(folder_ / ".notes" / "calls")); }

std::vector<Call> FakeBin::wait_for_calls(std::size_t count) const {
  eventually([&] { return calls().size() >= count; }, std::chrono::seconds(10));
  return calls();
}

PlantedPrograms::PlantedPrograms(const std::string& name)
    : previous_(fs::current_path()),
      folder_(fresh_test_folder("planted-")),
      here_(folder_ / name),
      below_(folder_ / "relative" / name) {
  // Changed only after both programs are planted, and previous_ was read before that, so the
  // destructor can go back.
  fs::current_path(folder_);
}

PlantedPrograms::~PlantedPrograms() {
  // Leaves the folder before removing it.
  fs::current_path(previous_);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

bool PlantedPrograms::any_started(std::chrono::milliseconds wait) const {
  // Returns at the first call seen; a false answer takes the whole wait.
  return eventually([&] { return !here_.calls().empty() || !below_.calls().empty(); }, wait);
}

}  // namespace orvik::testing
