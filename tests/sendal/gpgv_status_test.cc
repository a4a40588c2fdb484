/*
 * Feeds made-up gpgv status text to judge_gpgv_status and compares the refusal, if there is one,
 * with the expected kind. The verdict rests on the status lines, on whether gpgv exited well and
 * on the list of configured fingerprints, which here holds fpr alone. No gpgv runs and no key is
 * needed.
 */
#include <gtest/gtest.h>

#include "sendal/openpgp_check.h"

namespace orvik::sendal {
namespace {

const std::string fpr = "F61AD7972F10F319984D0481586F987C9766D9B4";
const std::string sub = "0123456789ABCDEF0123456789ABCDEF01234567";

// The signing key's fingerprint comes first and its primary key's last. Passing different values
// stands for a signature made by a subkey.
std::string validsig(const std::string& signing, const std::string& primary) {
  return "[GNUPG:] VALIDSIG " + signing + " 2026-12-31 1798679776 0 4 0 22 8 00 " + primary + "\n";
}

TEST(GpgvStatus, OnlyAGoodSignatureByAConfiguredPrimaryKeyPasses) {
  const std::string good = "[GNUPG:] NEWSIG\n[GNUPG:] GOODSIG 586F987C9766D9B4 T <t@example.invalid>\n";
  // The primary field decides: sub signing under fpr passes, fpr signing under sub is
  // another_signer. A further signature that errs or is someone else's spoils a good one. For the
  // row without the prefix, substr(18) cuts "[GNUPG:] VALIDSIG " and the bare keyword is put back.
  const struct {
    const char* what;
    std::string status;
    bool exited_ok;
    std::optional<Refusal> expected;
  } cases[] = {
      {"good", good + validsig(fpr, fpr), true, std::nullopt},
      {"made by a subkey of the configured primary", good + validsig(sub, fpr), true, std::nullopt},
      {"lower-case digits", good + validsig(fpr, "f61ad7972f10f319984d0481586f987c9766d9b4"), true,
       std::nullopt},
      {"configured key only as the signing subkey", good + validsig(fpr, sub), true, Refusal::another_signer},
      {"good but gpgv failed", good + validsig(fpr, fpr), false, Refusal::does_not_verify},
      {"expired key", "[GNUPG:] EXPKEYSIG 586F987C9766D9B4 T\n" + validsig(fpr, fpr), true,
       Refusal::does_not_verify},
      {"revoked key", "[GNUPG:] REVKEYSIG 586F987C9766D9B4 T\n" + validsig(fpr, fpr), true,
       Refusal::does_not_verify},
      {"a second signature that errs", good + validsig(fpr, fpr) + "[GNUPG:] ERRSIG 1 22 8 00 1 4\n", true,
       Refusal::does_not_verify},
      {"a second signature by someone else", good + validsig(fpr, fpr) + validsig(sub, sub), true,
       Refusal::another_signer},
      {"unknown key", "[GNUPG:] ERRSIG F7D1BBA8D7A691B8 22 8 00 1 9\n[GNUPG:] NO_PUBKEY F7D1BBA8D7A691B8\n",
       false, Refusal::another_signer},
      {"bad signature", "[GNUPG:] BADSIG 586F987C9766D9B4 T\n", false, Refusal::does_not_verify},
      {"VALIDSIG without its primary field", good + "[GNUPG:] VALIDSIG " + fpr + " 2026-12-31\n", true,
       Refusal::another_signer},
      {"the words without the status prefix", "VALIDSIG " + validsig(fpr, fpr).substr(18), true,
       Refusal::does_not_verify},
      {"nothing", "", true, Refusal::does_not_verify},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto verdict = judge_gpgv_status(c.status, c.exited_ok, {fpr});
    // A pass becomes nullopt, so passes and refusals compare as one type.
    EXPECT_EQ(verdict ? std::nullopt : std::optional(verdict.error()), c.expected);
  }
}

}  // namespace
}  // namespace orvik::sendal
