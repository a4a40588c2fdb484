/*
 * Builds throwaway shell scripts that stand in for real programs and lets a test steer and inspect
 * them through files. A FakeProgram and its script share only the notes folder: the script appends
 * to `calls`, and small files such as `out`, `hold` and `exit` tell it what to do. Those files are
 * read while the script runs, so a behaviour must be set before the call it is meant for. FakeBin
 * and ScopedVariable change the process environment when built and put the saved value back when
 * destroyed, so nested ones must end in reverse order.
 */
#include "fake_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/environment.h"

namespace orvik::test {
namespace {

// Single quotes keep everything literal except the quote itself, so each one closes the string,
// adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void write_text(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each call is "call <argc>" and then "<byte length>:<argument>" for each argument, on lines of
// their own; the lengths keep arguments with line breaks whole. The whole note is written at once.
constexpr char script_body[] = R"sh(
note="call $#
"
for a in "$@"; do note="$note${#a}:$a
"; done
printf '%s' "$note" >> "$notes/calls"
if [ -e "$notes/hold" ]; then
  while [ ! -e "$notes/release" ]; do /bin/sleep 0.02; done
fi
if [ -e "$notes/out" ]; then /bin/cat "$notes/out"; fi
if [ -e "$notes/signal" ]; then kill -s "$(/bin/cat "$notes/signal")" $$; fi
if [ -e "$notes/exit" ]; then exit "$(/bin/cat "$notes/exit")"; fi
exit 0
)sh";

}  // namespace

fs::path fresh_test_folder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X characters in place, so it gets the string's own buffer and the
  // same string is then returned as the path.
  if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

FakeProgram::FakeProgram(fs::path program) : program_(std::move(program)) {
  fs::create_directories(program_.parent_path());
  notes_ = program_.parent_path() / (program_.filename().string() + ".notes");
  fs::create_directories(notes_);
  write_text(program_, "#!/bin/sh\nnotes=" + shell_quoted(notes_.string()) + "\n" + script_body);
  fs::permissions(program_, fs::perms::owner_all);
}

void FakeProgram::print(const std::string& text) const { write_text(notes_ / "out", text); }
void FakeProgram::exit_with(int code) const { write_text(notes_ / "exit", std::to_string(code)); }
void FakeProgram::die_by(const std::string& signal) const { write_text(notes_ / "signal", signal); }
void FakeProgram::hold() const { write_text(notes_ / "hold", ""); }
void FakeProgram::release() const { write_text(notes_ / "release", ""); }

std::vector<Call> FakeProgram::calls() const {
  const std::string notes = read_text(notes_ / "calls");
  std::vector<Call> calls;
  std::size_t at = 0;
  // A call still being written is left for the next look.
  const auto number_until = [&](char end, std::size_t& value) {
    const std::size_t stop = notes.find(end, at);
    if (stop == std::string::npos || stop == at) return false;
    value = std::stoul(notes.substr(at, stop - at));
    at = stop + 1;
    return true;
  };
  while (notes.compare(at, 5, "call ") == 0) {
    at += 5;
    std::size_t count = 0;
    if (!number_until('\n', count)) break;
    Call call;
    // After `call 1`, the text `3:a:b` gives length 3 and the argument `a:b`, its inner colon
    // untouched. The extra 1 steps over the closing line break; the size check demands that byte
    // too, so `at` never passes the end, where compare() would throw.
    for (std::size_t length = 0; call.size() < count; at += length + 1) {
      if (!number_until(':', length) || at + length >= notes.size()) return calls;
      call.push_back(notes.substr(at, length));
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

// Polls every 10 ms and gives up with false after 20 seconds; more calls than asked for also count
// as success.
bool FakeProgram::called(std::size_t count) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (calls().size() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

FakeBin::FakeBin()
    : folder_(fresh_test_folder("fake-bin-")),
      old_path_(platform::env_var("PATH").value_or("/usr/bin:/bin")) {
  (void)platform::set_env_var("PATH", folder_.string() + ":" + old_path_);
}

FakeBin::~FakeBin() { (void)platform::set_env_var("PATH", old_path_); }

FakeProgram FakeBin::add(const std::string& name) const { return FakeProgram(folder_ / name); }

namespace {

// An empty value and no value differ: the first sets the variable to an empty string, the second
// removes it.
void set_or_unset(const std::string& name, const std::optional<std::string>& value) {
  (void)(value ? platform::set_env_var(name, *value) : platform::unset_env_var(name));
}

}  // namespace

// `old_` is read through `name_`, since the parameter has been moved from; this relies on `name_`
// being declared first.
ScopedVariable::ScopedVariable(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), old_(platform::env_var(name_)) {
  set_or_unset(name_, value);
}

ScopedVariable::~ScopedVariable() { set_or_unset(name_, old_); }

void FakeBin::only() const { (void)platform::set_env_var("PATH", folder_.string()); }

}  // namespace orvik::test
