// The blocking work behind the sign-in commands. Each job builds its own context from the folder
// it is given, holds the device lock for its whole work and writes one log line after it has
// released the lock.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "framework/runtime.h"
#include "signin/signin_failure.h"
#include "signin/signin_options.h"
#include "util/result.h"

namespace orvik::signin {

// Publishes the page's sign-in: mints a ticket with the access token, redeems it at once and
// stores the desktop session as the shared record. "bad-token" (empty after trimming) without
// taking the lock. Logs "mint: shared record written" or "mint: {failure}".
SigninResult<bool> signin_mint_task(const std::string& access, const std::filesystem::path& folder,
                                    const SigninOptions& options);

// Adopts a session the page holds as a one-time ticket: redeems it and stores the record.
// "bad-ticket" (empty after trimming) without taking the lock. Logs "adopt: ...".
SigninResult<bool> signin_adopt_task(const std::string& ticket, const std::filesystem::path& folder,
                                     const SigninOptions& options);

// Signs out everywhere. Logs "forget: record removed", "forget: no record" or "forget: {failure}".
SigninResult<bool> signin_forget_task(const std::filesystem::path& folder, const SigninOptions& options);

// Hands a job to the blocking pool (tests give one of their own).
using JobRunner = framework::BlockingRunner;

// The error text of a job that could not be joined.
inline constexpr const char* job_not_joined = "worker";

// What a forget job's command does with its outcome.
using ForgetAnswer = std::function<void(const Result<bool>& found)>;

// Runs the forget job on `run_job` and returns at once; `then` gets false at once, touching
// nothing, when sharing is off; else, on the job's thread, the job's answer, its failure's text,
// or "worker".
void run_forget_job(const SigninOptions& options, const JobRunner& run_job, ForgetAnswer then);

}  // namespace orvik::signin
