/*
 * Runs osslsigncode on the installer and lets its exit status alone decide the verdict; the
 * printed text is searched only after a failed run, to choose which refusal to report.
 */
#include "sendal/authenticode_signature.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace orvik::sendal {

Refusal authenticode_refusal(std::string_view output) {
  static constexpr std::array<std::pair<std::string_view, Refusal>, 2> telling_lines{{
      {"No signature found", Refusal::no_signature},
      {"Leaf hash match: failed", Refusal::another_signer},
  }};
  for (const auto& [line, refusal] : telling_lines) {
    // The first entry found wins, so output holding both texts gives no_signature.
    if (output.find(line) != std::string_view::npos) return refusal;
  }
  return Refusal::does_not_verify;
}

Verdict verify_authenticode_signature(const std::filesystem::path& file, const InstallerKeys& keys) {
  const std::vector<std::string> args{
      "verify",
      "-in",
      file.string(),
      "-CAfile",
      keys.authenticode_ca,
      "-require-leaf-hash",
      "sha256:" + keys.authenticode_leaf_sha256,
  };
  auto run = platform::run_process("osslsigncode", args,
                                   {.out = platform::Output::capture, .err = platform::Output::capture});
  if (!run) return std::unexpected(Refusal::checker_missing);
  if (run->success()) return {};
  // The two streams are joined so that a telling line is found whichever one it was printed on.
  return std::unexpected(authenticode_refusal(run->out + run->err));
}

}  // namespace orvik::sendal
