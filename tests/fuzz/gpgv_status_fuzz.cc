// gpgv's status lines: a verdict of "verified" needs a VALIDSIG by a configured key and a clean exit.
#include "fuzz_support.h"
#include "sendal/openpgp_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  static const std::vector<std::string> fingerprints{"0123456789ABCDEF0123456789ABCDEF01234567"};
  const std::string_view status = fuzz::as_text(data, size);
  const bool verified = bool(sendal::judge_gpgv_status(status, true, fingerprints));
  fuzz::require(!sendal::judge_gpgv_status(status, false, fingerprints), "a failed gpgv never verifies");
  fuzz::require(!verified || status.find("VALIDSIG") != std::string_view::npos, "no VALIDSIG, no verdict");
  fuzz::require(!sendal::judge_gpgv_status(status, true, {}), "no configured key, no verdict");
  return 0;
}
