// What the sign-in tests share: a local HTTPS test service the sign-in work is pointed at, a
// sign-in folder of each test's own, the stored record, and standard error as the test sees it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared_signin/scoped_env.h"
#include "signin/signin_options.h"
#include "support/test_service.h"

namespace orvik::signin::testing {

using orvik::testing::RecordedRequest;
using orvik::testing::ScriptedAnswer;
using orvik::testing::TestService;

inline const std::string old_refresh_token = "old-refresh-token-0123456789";
inline const std::string rotated_refresh_token = "rotated-refresh-token-0123456789";
inline const std::string user_id = "user-42";

// A valid record's JSON text, stamped 5.
std::string record_text(const std::string& user = user_id,
                        const std::string& refresh_token = old_refresh_token);

// The stored record's text as the store gives it back: the valid record's JSON, or none.
std::optional<std::string> stored_record();
void store_record(const std::string& text);
void delete_record();

// Collects what is written to standard error (descriptor 2) while it lives.
class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Everything so far, while still capturing.
  std::string text() const;
  // The lines so far, without their line feeds.
  std::vector<std::string> lines() const;

 private:
  std::filesystem::path file_;
  int saved_ = -1;
};

// Each test gets an empty sign-in folder (ORVIK_SIGNIN_DIR), no stored record, sharing on,
// LAST_SIGNED_OUT_AT 0, and the suite's test service with no script.
class SigninTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static TestService& service() { return *service_; }
  static SigninOptions options();
  // The requests received since the test began.
  static std::vector<RecordedRequest> new_requests();
  static std::vector<std::string> new_request_paths();

  void write_marker(const std::string& content) const;
  // A lock file as a live holder leaves it (fresh), or one aged by `age_seconds`.
  void hold_lock(int age_seconds = 0) const;
  bool lock_file_exists() const;

  std::filesystem::path folder;
  shared_signin::testing::ScopedEnv env;

 private:
  static inline TestService* service_ = nullptr;
  static inline std::size_t requests_before_ = 0;
};

}  // namespace orvik::signin::testing
