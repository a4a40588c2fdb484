#include "sendal/installer_signature.h"

#include <array>

#include "sendal/appimage_signature.h"
#include "sendal/authenticode_signature.h"
#include "sendal/deb_signature.h"
#include "sendal/installer_name.h"

namespace orvik::sendal {
namespace {

struct Checker {
  InstallerKind kind;
  bool (*configured)(const InstallerKeys&);
  Verdict (*verify)(const std::filesystem::path&, const InstallerKeys&);
};

constexpr std::array<Checker, 3> checkers{{
    {InstallerKind::deb, openpgp_configured, verify_deb_signature},
    {InstallerKind::appimage, openpgp_configured, verify_appimage_signature},
    {InstallerKind::windows_setup, authenticode_configured, verify_authenticode_signature},
}};

}  // namespace

Status verify_installer_signature(const std::filesystem::path& file, const InstallerKeys& keys) {
  const auto kind = installer_kind(file.filename().string());
  for (const Checker& checker : checkers) {
    if (!kind || checker.kind != *kind) continue;
    if (!checker.configured(keys)) return fail(refusal_text(Refusal::no_publisher));
    if (auto verdict = checker.verify(file, keys); !verdict) return fail(refusal_text(verdict.error()));
    return ok();
  }
  return fail(refusal_text(Refusal::no_signature));
}

Status verify_installer_signature(const std::filesystem::path& file) {
  return verify_installer_signature(file, product_installer_keys());
}

}  // namespace orvik::sendal
