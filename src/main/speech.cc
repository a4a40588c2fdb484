#include "main/speech.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "framework/args.h"
#include "platform/process.h"
#include "util/text.h"

namespace orvik::shell {

namespace {

using framework::CommandCall;
using framework::RunsOn;
using platform::Input;
using platform::Output;

constexpr char speech_program[] = "spd-say";
constexpr std::size_t max_spoken_code_points = 400;

// The cancel run: asks the speech program to stop what it is saying; nothing of it is reported.
void cancel_speech() {
  const std::array<std::string, 1> args{"-C"};
  (void)platform::run_process(speech_program, args,
                              {.out = Output::inherit, .err = Output::inherit, .in = Input::inherit});
}

// Set once by the first tts_available and only read afterwards, all on the main thread.
struct SpeechAvailability {
  bool computed = false;
  bool available = false;
};

void tts_available(CommandCall& call, SpeechAvailability& cache) {
  if (!cache.computed) {
    cache.available = find_speech_program().has_value();
    cache.computed = true;
  }
  call.resolve(cache.available);
}

void tts_speak(CommandCall& call) {
  auto args = framework::read_args(call, framework::required<std::string>("text"),
                                   framework::optional<std::string>("lang"),
                                   framework::with_default<double>("rate", 1.0));
  if (!args) return call.reject(args.error());
  auto& [text, lang, rate] = *args;
  if (!find_speech_program()) return call.reject("no tts backend");

  std::string cut(first_code_points(text, max_spoken_code_points));
  // Only the test is made on the trimmed text; the program gets the cut text as it is.
  if (trim(cut).empty()) return call.resolve(nullptr);
  cancel_speech();
  auto started =
      platform::start_detached(speech_program, speak_arguments(cut, lang, rate),
                               {.out = Output::discard, .err = Output::discard, .in = Input::inherit});
  if (!started) return call.reject(started.error());
  call.resolve(nullptr);
}

void tts_stop(CommandCall& call) {
  if (find_speech_program()) cancel_speech();
  call.resolve(nullptr);
}

}  // namespace

std::optional<std::string> find_speech_program() {
  const std::array<std::string, 1> args{speech_program};
  // "which" searches the PATH it is given, where an empty or relative entry would find a program
  // that the start itself never runs; it gets the folders the start searches.
  auto lookup = platform::run_process("which", args,
                                      {.out = Output::discard,
                                       .err = Output::discard,
                                       .in = Input::inherit,
                                       .env = {{"PATH", platform::program_search_path()}}});
  if (lookup && lookup->success()) return speech_program;
  return std::nullopt;
}

std::string speech_rate_argument(double rate) {
  // Clamping before the narrowing gives the same single-precision value for every rate and
  // keeps a huge one from overflowing the float.
  float clamped = static_cast<float>(std::clamp(rate, 0.1, 2.0));
  auto value = static_cast<std::int32_t>(std::lround((clamped - 1.0f) * 100.0f));
  return std::to_string(value);
}

std::vector<std::string> speak_arguments(const std::string& text, const std::optional<std::string>& lang,
                                         double rate) {
  std::vector<std::string> args{"-r", speech_rate_argument(rate)};
  if (lang) {
    args.push_back("-l");
    args.push_back(lang->substr(0, lang->find_first_of("-_")));
  }
  args.push_back("--");
  std::string spoken = text;
  std::ranges::replace(spoken, '\0', ' ');
  args.push_back(std::move(spoken));
  return args;
}

void register_speech_commands(framework::CommandTable& table) {
  auto cache = std::make_shared<SpeechAvailability>();
  table.add("tts_available", RunsOn::main_thread,
            [cache](CommandCall& call) { tts_available(call, *cache); });
  table.add("tts_speak", RunsOn::main_thread, tts_speak);
  table.add("tts_stop", RunsOn::main_thread, tts_stop);
}

}  // namespace orvik::shell
