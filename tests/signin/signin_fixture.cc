/*
 * Prepares and inspects everything a sign-in test touches: the stored record, the sign-in folder
 * with its marker and lock files, the test service and standard error. One service serves the
 * whole suite, so SetUp clears its scripts and notes how many requests it has already received;
 * the request helpers then skip that many. SetUp only names the folder: the directory appears once
 * a helper or the tested code makes it.
 */
#include "signin_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "shared_signin/credential_store.h"
#include "shared_signin/device_lock.h"
#include "shared_signin/net/sso_requests.h"
#include "shared_signin/shared_record.h"
#include "shared_signin/signed_out_marker.h"
#include "signin/last_signed_out_at.h"
#include "support/fake_programs.h"

namespace orvik::signin::testing {

namespace fs = std::filesystem;

std::string record_text(const std::string& user, const std::string& refresh_token) {
  shared_signin::SharedRecord record = shared_signin::SharedRecord::create(user, refresh_token).value();
  // A fixed stamp gives equal text for equal arguments, so a test can compare stored_record() with
  // record_text() directly.
  record.updated_at = 5;
  return record.to_json();
}

std::optional<std::string> stored_record() {
  auto record = shared_signin::read_shared_record(shared_signin::shared_entry());
  EXPECT_TRUE(record.has_value()) << record.error();
  // An empty store and a secret that is no valid record both end here as none; a failed read has
  // also failed the test by now.
  if (!record || !*record) return std::nullopt;
  return (*record)->to_json();
}

void store_record(const std::string& text) {
  ASSERT_TRUE(shared_signin::store_shared_record(shared_signin::shared_entry(), text));
}

void delete_record() { ASSERT_TRUE(shared_signin::delete_shared_record(shared_signin::shared_entry())); }

StderrCapture::StderrCapture() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp ? tmp : "/tmp") + "/orvik-stderr-XXXXXX";
  int fd = mkstemp(pattern.data());
  file_ = pattern;
  // Flushed before the swap, so that text buffered earlier goes to the old target and not into the
  // capture.
  std::fflush(stderr);
  saved_ = dup(2);
  dup2(fd, 2);
  close(fd);
}

StderrCapture::~StderrCapture() {
  // Flushed while descriptor 2 still points at the file; after the dup2 the leftover text would
  // reach the real standard error.
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  fs::remove(file_);
}

std::string StderrCapture::text() const {
  std::fflush(stderr);
  return orvik::testing::read_file(file_);
}

std::vector<std::string> StderrCapture::lines() const {
  std::vector<std::string> lines;
  std::istringstream in(text());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void SigninTest::SetUpTestSuite() { service_ = new TestService(); }

void SigninTest::TearDownTestSuite() {
  delete service_;
  service_ = nullptr;
}

void SigninTest::SetUp() {
  // Static, so a test that calls SetUp again for each of its cases gets a new folder each time.
  static int count = 0;
  folder = fs::path(std::getenv("TMPDIR")) /
           ("signin-" + std::to_string(getpid()) + "-" + std::to_string(++count));
  env.set("ORVIK_SIGNIN_DIR", folder.string()).set("ORVIK_SHARED_SIGNIN", std::nullopt);
  delete_record();
  LAST_SIGNED_OUT_AT.store(0);
  for (const char* path : {shared_signin::refresh_path, shared_signin::ticket_path,
                           shared_signin::client_session_path, shared_signin::logout_path})
    service_->script(path, {});
  requests_before_ = service_->requests().size();
}

void SigninTest::TearDown() { delete_record(); }

SigninOptions SigninTest::options() {
  return {.service = {service_->origin(), service_->ca_file().string()}};
}

std::vector<RecordedRequest> SigninTest::new_requests() {
  auto all = service_->requests();
  return {all.begin() + static_cast<std::ptrdiff_t>(std::min(requests_before_, all.size())), all.end()};
}

std::vector<std::string> SigninTest::new_request_paths() {
  std::vector<std::string> paths;
  for (const auto& request : new_requests()) paths.push_back(request.path);
  return paths;
}

void SigninTest::write_marker(const std::string& content) const {
  fs::create_directories(folder);
  std::ofstream(folder / shared_signin::signed_out_marker_name, std::ios::binary) << content;
}

void SigninTest::hold_lock(int age_seconds) const {
  fs::create_directories(folder);
  const fs::path lock = folder / shared_signin::device_lock_name;
  std::ofstream(lock) << "1\n";
  if (age_seconds != 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= age_seconds;
    // Access and modification time are both set back: hold_lock(21) leaves a file that looks
    // untouched for 21 seconds.
    const struct timespec times[2] = {now, now};
    ASSERT_EQ(utimensat(AT_FDCWD, lock.c_str(), times, 0), 0);
  }
}

bool SigninTest::lock_file_exists() const { return fs::exists(folder / shared_signin::device_lock_name); }

}  // namespace orvik::signin::testing
