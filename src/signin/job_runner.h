// Handing a sign-in job to the blocking pool together with the rest of the command's answer, so
// that the worker running the command is free again at once.
#pragma once

#include <type_traits>
#include <utility>

#include "framework/runtime.h"
#include "signin/signin_failure.h"
#include "signin/signin_jobs.h"
#include "util/result.h"

namespace orvik::signin {

// Runs `job` (giving a SigninResult) through `run_job` and returns at once; `then` gets, on the
// job's thread, its value, its failure's text, or "worker" when the job ended without an answer
// (it threw, could not be started, or was dropped unrun).
template <class Job, class Then>
void hand_off_job(const JobRunner& run_job, Job job, Then then) {
  using Value = typename std::invoke_result_t<Job&>::value_type;
  framework::hand_off(
      [job = std::move(job)]() mutable -> Result<Value> {
        auto done = job();
        if (!done) return fail(done.error().text());
        return *done;
      },
      std::move(then), Result<Value>(fail(job_not_joined)), run_job);
}

}  // namespace orvik::signin
