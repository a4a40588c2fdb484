/*
 * Judges a detached OpenPGP signature by running gpgv and reading the status lines it prints.
 * verify_openpgp_detached writes the signature and the signed bytes into a scratch folder, runs
 * gpgv on the two files and hands the captured output to judge_gpgv_status. That function touches
 * neither files nor processes, so its verdict rests on its arguments alone. A failure along the
 * way ends in a Refusal, and success is an empty Verdict.
 */
#include "sendal/openpgp_check.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <ranges>
#include <string>
#include <vector>

#include "platform/process.h"
#include "sendal/file_io.h"
#include "sendal/scratch_folder.h"

namespace orvik::sendal {
namespace {

constexpr std::string_view status_prefix = "[GNUPG:] ";

// Status keywords that refuse the file whatever else gpgv says.
constexpr std::array<std::string_view, 5> refusing_keywords{"EXPKEYSIG", "REVKEYSIG", "EXPSIG", "BADSIG",
                                                            "ERRSIG"};

// The primary-key fingerprint's place among VALIDSIG's fields.
constexpr std::size_t validsig_primary_field = 10;

// Runs of spaces yield no empty fields, so an index counts words: the keyword is 0 and its first
// argument 1. The views point into the text behind `line`, which must outlive them.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (auto field : line | std::views::split(' ')) {
    if (!field.empty()) fields.emplace_back(field.begin(), field.end());
  }
  return fields;
}

// Only gpgv's field is raised to upper case; the configured fingerprints are compared as they
// stand, so they must be upper case to match.
std::string upper(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; });
  return out;
}

}  // namespace

Verdict judge_gpgv_status(std::string_view status, bool exited_ok,
                          const std::vector<std::string>& fingerprints) {
  bool valid = false, foreign = false, missing_key = false, refused = false;
  for (auto raw : status | std::views::split('\n')) {
    std::string_view line(raw.begin(), raw.end());
    if (!line.starts_with(status_prefix)) continue;
    auto fields = fields_of(line.substr(status_prefix.size()));
    if (fields.empty()) continue;
    if (std::ranges::find(refusing_keywords, fields[0]) != refusing_keywords.end()) refused = true;
    if (fields[0] == "NO_PUBKEY") missing_key = true;
    if (fields[0] == "VALIDSIG") {
      // A VALIDSIG with fewer than eleven fields, keyword included, has no primary fingerprint to
      // compare and counts as foreign.
      if (fields.size() > validsig_primary_field &&
          std::ranges::find(fingerprints, upper(fields[validsig_primary_field])) != fingerprints.end()) {
        valid = true;
      } else {
        foreign = true;
      }
    }
  }
  // Tested first because gpgv reports an unknown key with ERRSIG beside NO_PUBKEY: `refused` is
  // then set too, and the other order would answer does_not_verify. One foreign VALIDSIG also
  // outweighs a matching one.
  if (missing_key || foreign) return std::unexpected(Refusal::another_signer);
  if (refused || !valid || !exited_ok) return std::unexpected(Refusal::does_not_verify);
  return {};
}

Verdict verify_openpgp_detached(std::span<const std::uint8_t> signature,
                                const std::function<Status(int fd)>& write_signed,
                                const InstallerKeys& keys) {
  if (signature.empty()) return std::unexpected(Refusal::no_signature);
  auto scratch = ScratchFolder::make();
  if (!scratch) return std::unexpected(Refusal::does_not_verify);
  const auto signature_path = scratch->path() / "signature";
  const auto data_path = scratch->path() / "signed";
  for (const auto& [path, fill] : {
           std::pair{signature_path,
                     std::function<Status(int)>([&](int fd) { return write_all(fd, signature); })},
           std::pair{data_path, write_signed},
       }) {
    auto file = open_file(path, O_WRONLY | O_CREAT | O_EXCL);
    // The result of close() counts too, since a write error may surface only there and gpgv would
    // then read a cut file.
    if (!file || !fill(file->get()) || !file->close()) return std::unexpected(Refusal::does_not_verify);
  }
  // gpgv gets the scratch folder as its home, so nothing of the user's own GnuPG set-up counts.
  const std::vector<std::string> args{
      "--homedir", scratch->path().string(), "--keyring",        keys.openpgp_keyring, "--status-fd",
      "1",         signature_path.string(),  data_path.string(),
  };
  auto run = platform::run_process("gpgv", args,
                                   {.out = platform::Output::capture, .err = platform::Output::discard});
  if (!run) return std::unexpected(Refusal::checker_missing);
  return judge_gpgv_status(run->out, run->success(), keys.openpgp_fingerprints);
}

}  // namespace orvik::sendal
