// The async runtime: a few worker threads for command tasks and a blocking pool for work that
// waits (network, external programs). Both are made on first use and live until the process
// ends; nobody waits for a spawned task or keeps a handle to it.
//
// A command body on a worker never waits for blocking work: it hands the work, and the rest of
// its answer, to the blocking pool and returns, so that no number of slow jobs can hold every
// worker and stall the unrelated commands behind them.
//
//   hand_off([file] { return run_installer(file); },
//            [responder = call.responder()](Result<Json> done) { responder.answer(std::move(done)); },
//            fail(std::string(job_lost)));
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

namespace orvik::framework {

// Runs `task` on a worker thread.
void spawn(std::function<void()> task);

// Runs `task` on the blocking pool.
void spawn_blocking(std::function<void()> task);

// What a command answers when its blocking job ended without an answer.
inline constexpr std::string_view job_lost = "the blocking job ended without an answer";

// Where hand_off runs its job; tests give one of their own.
using BlockingRunner = std::function<void(std::function<void()> job)>;

namespace detail {

// Delivers one result: the job's, or `lost` when the job never gives one.
template <class R, class Answer>
struct HandOff {
  HandOff(Answer answer, R lost) : answer(std::move(answer)), lost(std::move(lost)) {}
  HandOff(const HandOff&) = delete;
  HandOff& operator=(const HandOff&) = delete;
  ~HandOff() { give(std::move(lost)); }

  void give(R result) {
    if (!given.exchange(true)) answer(std::move(result));
  }

  Answer answer;
  R lost;
  std::atomic<bool> given{false};
};

}  // namespace detail

// Runs `job` through `run` and returns at once; `answer` is called once, on the job's thread,
// with the job's result, or with `lost` when the job throws, cannot be started, or is dropped
// unrun.
template <class Job, class Answer>
void hand_off(Job job, Answer answer, std::invoke_result_t<Job&> lost,
              const BlockingRunner& run = spawn_blocking) {
  using R = std::invoke_result_t<Job&>;
  auto state = std::make_shared<detail::HandOff<R, Answer>>(std::move(answer), std::move(lost));
  try {
    // The job alone holds the state from here on, so a job dropped unrun answers `lost` at once.
    run([state, job = std::move(job)]() mutable {
      try {
        state->give(job());
      } catch (...) {
        state->give(state->lost);
      }
    });
  } catch (...) {
    state->give(state->lost);
  }
}

}  // namespace orvik::framework
