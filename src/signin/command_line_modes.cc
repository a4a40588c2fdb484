#include "signin/command_line_modes.h"

#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "shared_signin/credential_store.h"
#include "shared_signin/signin_context.h"
#include "shared_signin/signin_dir.h"
#include "signin/forget_shared_session.h"

namespace orvik::signin {
namespace {

// A missing or closed stream drops the line and changes nothing else: the exit code stays the
// mode's, where a closed pipe would otherwise end the process with SIGPIPE.
void write_line(std::FILE* stream, const std::string& line) {
  std::signal(SIGPIPE, SIG_IGN);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace

int run_signin_state_mode(const SigninOptions& options) {
  shared_signin::SigninContext context(shared_signin::signin_dir(), options.service);
  auto record = shared_signin::read_shared_record(context.entry);
  const bool signed_in = record && record->has_value();
  write_line(stdout, fmt::format("shared sign-in: {}\n", signed_in ? "signed in" : "signed out"));
  return 0;
}

int run_signout_mode(const SigninOptions& options) {
  shared_signin::SigninContext context(shared_signin::signin_dir(), options.service);
  auto found = forget_shared_session(context, options);
  if (!found) {
    write_line(stderr, fmt::format("shared sign-in: sign-out failed ({})\n", found.error().text()));
    return 2;
  }
  write_line(stdout,
             fmt::format("shared sign-in: signed out ({})\n", *found ? "record removed" : "no record"));
  return 0;
}

}  // namespace orvik::signin
