// Installer-name cleaning: the page's file name becomes one safe name in a download folder, and a
// clean name is its own cleaning.
#include "fuzz_support.h"
#include "sendal/installer_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvik;
  auto cleaned = sendal::clean_installer_name(fuzz::as_text(data, size));
  (void)sendal::installer_kind(fuzz::as_text(data, size));
  if (!cleaned) return 0;
  fuzz::require(cleaned->find_first_of(std::string_view("/\\\0", 3)) == std::string::npos,
                "a clean name holds no separator or NUL");
  fuzz::require(!cleaned->empty() && *cleaned != "." && *cleaned != "..", "a clean name names a file");
  fuzz::require(sendal::installer_kind(*cleaned).has_value(), "a clean name has an installer kind");
  auto again = sendal::clean_installer_name(*cleaned);
  fuzz::require(again && *again == *cleaned, "cleaning a clean name changes nothing");
  return 0;
}
