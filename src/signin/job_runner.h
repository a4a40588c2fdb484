// Waiting for a job on the blocking pool without letting anything but an answer come back.
#pragma once

#include <future>
#include <memory>
#include <type_traits>

#include "signin/signin_failure.h"
#include "signin/signin_jobs.h"
#include "util/result.h"

namespace orvik::signin {

// Runs `job` (giving a SigninResult) through `run_job` and waits: its value, its failure's text,
// or "worker" when the job ended without an answer (it threw, could not be started, or was
// dropped unrun).
template <class Job>
auto join_job(const JobRunner& run_job, Job job) -> Result<typename std::invoke_result_t<Job>::value_type> {
  using Answer = std::invoke_result_t<Job>;
  auto task = std::make_shared<std::packaged_task<Answer()>>(std::move(job));
  auto answer = task->get_future();
  try {
    // The job alone holds the task, so a job dropped unrun breaks the promise at once.
    run_job([task = std::move(task)] { (*task)(); });
    Answer done = answer.get();
    if (!done) return fail(done.error().text());
    return *done;
  } catch (...) {
    return fail(job_not_joined);
  }
}

}  // namespace orvik::signin
