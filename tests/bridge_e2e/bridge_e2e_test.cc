// The bridge script in the real program: present in the panel page and in its same-origin and
// cross-origin frames, the speech relay answering a ping only where the "which" lookup finds the
// speech program, and the splash closed by the page's readiness signal. "which" and "spd-say"
// are fakes first on the program's PATH.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "shell_e2e/shell_run.h"
#include "support/fake_programs.h"

namespace orvik::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::eventually;
using nlohmann::json;
using orvik::testing::Call;
using orvik::testing::FakeBin;
using orvik::testing::FakeProgram;
using orvik::testing::read_file;

const fs::path output_dir = ORVIK_E2E_OUTPUT;

// The answer that tells the panel where its cross-origin frame lives.
fs::path frame_origin_script(const std::string& name, const std::string& origin) {
  const fs::path file = output_dir / (name + ".script.json");
  const json script = {
      {"generation", 1},
      {"answers",
       {{"/bridge-e2e/cross-origin",
         json::array(
             {{{"status", 200}, {"body", origin}, {"headers", {{"Content-Type", "text/plain"}}}}})}}}};
  std::ofstream(file) << script.dump();
  return file;
}

// The body of the panel's report, once it has posted one.
std::optional<json> panel_report(const fs::path& record) {
  std::istringstream lines(read_file(record));
  for (std::string line; std::getline(lines, line);) {
    const json request = json::parse(line, nullptr, false);
    if (request.is_object() && request.value("path", "") == "/bridge-e2e/report")
      return json::parse(request.value("body", ""), nullptr, false);
  }
  return std::nullopt;
}

// The panel page on the test service, its cross-origin frame on a second service, and the
// program with the fake programs first on its PATH.
class BridgeEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::create_directories(output_dir);
    e2e::make_certificates();
  }

  // A "which" that finds only the programs beside it, and a silent speech program where speech
  // is installed.
  void start(const std::string& name, bool speech_installed) {
    which.emplace(programs.record("which",
                                  "here=$(dirname \"$0\")\n"
                                  "[ -x \"$here/$1\" ] || exit 1\n"
                                  "echo \"$here/$1\""));
    if (speech_installed) programs.add("spd-say", "exit 0");
    frame_service.emplace(e2e::Service::Options{
        .pages = ORVIK_E2E_PAGES, .output = output_dir, .name = name + "-frame", .on_program_port = false});
    panel_service.emplace(
        e2e::Service::Options{.pages = ORVIK_E2E_PAGES,
                              .output = output_dir,
                              .name = name + "-panel",
                              .script = frame_origin_script(name, frame_service->origin())});
    shell.emplace(output_dir, name);
  }

  FakeBin programs;
  std::optional<FakeProgram> which;
  std::optional<e2e::Service> frame_service, panel_service;
  std::optional<e2e::Shell> shell;
};

struct SpeechCase {
  const char* name;
  bool speech_installed;
};

class SpeechPing : public BridgeEndToEnd, public ::testing::WithParamInterface<SpeechCase> {};

TEST_P(SpeechPing, BridgeInEveryDocumentAndPongOnlyWithSpeech) {
  const auto& [name, speech_installed] = GetParam();
  start(name, speech_installed);

  std::optional<json> report;
  ASSERT_TRUE(eventually([&] { return (report = panel_report(panel_service->record())).has_value(); }, 20s))
      << shell->stderr_text();
  ASSERT_TRUE(report->is_object()) << report->dump();
  EXPECT_EQ(report->at("top").value("tts_available", json()), speech_installed) << report->dump();
  for (const char* document : {"top", "same-origin frame", "cross-origin frame"}) {
    SCOPED_TRACE(document);
    ASSERT_TRUE(report->contains(document)) << report->dump();
    const json& seen = report->at(document);
    EXPECT_EQ(seen.value("desktop", false), true);
    EXPECT_EQ(seen.value("relay", false), true);
    EXPECT_EQ(seen.value("scope_guard", false), true);
    EXPECT_EQ(seen.value("pongs", -1), speech_installed ? 1 : 0);
  }
  EXPECT_THAT(which->calls(), ::testing::Contains(Call{"spd-say"}))
      << "the program did not look for the speech program through the fake lookup";
}

INSTANTIATE_TEST_SUITE_P(Speech, SpeechPing,
                         ::testing::Values(SpeechCase{"speech-installed", true},
                                           SpeechCase{"no-speech", false}),
                         [](const auto& info) {
                           return info.param.speech_installed ? "Installed" : "Missing";
                         });

// The main window is hidden while the splash is up, and WebKit gives its page no animation
// frames: the signal must not wait for one.
TEST_F(BridgeEndToEnd, ReadySignalClosesTheSplash) {
  start("ready", false);
  ASSERT_TRUE(eventually([&] { return shell->gate_reason().has_value(); }, 20s)) << shell->stderr_text();
  EXPECT_EQ(shell->gate_reason().value_or("no line"), "page ready") << shell->stderr_text();
}

}  // namespace
}  // namespace orvik::shell
