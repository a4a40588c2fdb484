/*
 * Builds real Debian packages, AppImages and Windows programs, signs them with throwaway keys and
 * checks what verify_installer_signature says of each. A case makes its file in a fresh folder,
 * may change it after signing, and compares the verdict text. The signers differ in one respect
 * each, such as being absent from the keyring or present but not configured, so each refusal can
 * be tied to its cause. The last test takes away the key settings and then the checking tools.
 */
#include "sendal/installer_signature.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <span>

#include "test_support.h"

namespace orvik::sendal::test {
namespace {

const std::string refused = "installer signature not verified: ";

// Turns the result into one string, so a table can hold "ok" and the refusals side by side.
std::string verdict(const fs::path& file, const InstallerKeys& keys) {
  auto checked = verify_installer_signature(file, keys);
  return checked ? "ok" : checked.error();
}

// One row: its label, how to make the file in a given folder, and the verdict text expected for
// it.
struct Case {
  const char* what;
  std::function<fs::path(const fs::path& dir)> make;
  std::string expected;
};

// Each case's file, made in a folder of its own, checked against the test publisher.
void expect_verdicts(std::span<const Case> cases) {
  // A folder for each case keeps the helper files of one, such as digests and unsigned copies, out
  // of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(verdict(c.make(fresh_test_folder("case-")), signers().keys()), c.expected);
  }
}

// Rebuilds the signed archive with `members` (of the ones it had) in this order.
std::function<void(const fs::path&)> rebuilt_with(const std::string& members) {
  // Unpacks the package beside itself and packs the named members again. The q operation of ar
  // appends without replacing, so a member named twice is stored twice. The _extra file is made
  // each time but goes in only when it is named. Member names with .xz need a package built with
  // xz.
  return [members](const fs::path& deb) {
    const auto dir = shell_quoted(deb.parent_path());
    sh("cd " + dir + " && ar x " + shell_quoted(deb) +
       " && printf extra > _extra && rm -f c.deb && ar qc c.deb " + members + " 2>&1 && mv c.deb " +
       shell_quoted(deb));
  };
}

TEST(InstallerSignature, DebianPackagesNeedThePublishersOriginSignatureOverExactlyTheirMembers) {
  const auto& s = signers();
  const auto none = [](const fs::path&) {};
  // The row "rebuilt as it was" is the control: repacking alone keeps the signature good, so the
  // refusals of the other rebuilt packages come from their added, doubled or moved members. The
  // expired key is in the keyring and configured, so its age is what is left to refuse it.
  const struct {
    const char* what;
    const char* name;
    const char* compression;
    std::string signer;  // none: unsigned
    std::function<void(const fs::path&)> after_signing;
    std::string expected;
  } cases[] = {
      {"signed, gzip", "a.deb", "gzip", s.publisher, none, "ok"},
      {"signed, xz", "a.deb", "xz", s.publisher, none, "ok"},
      {"upper-case ending", "A.DEB", "xz", s.publisher, none, "ok"},
      // debsigs signs a zstd package over "debian-binary" alone, which leaves its contents open.
      {"signed, zstd", "a.deb", "zstd", s.publisher, none, refused + "does not verify"},
      {"unsigned", "a.deb", "xz", "", none, refused + "no signature"},
      {"key in no keyring", "a.deb", "xz", s.outsider, none, refused + "another signer"},
      {"key in the keyring but not configured", "a.deb", "xz", s.stranger, none, refused + "another signer"},
      {"expired key", "a.deb", "gzip", s.expired, none, refused + "does not verify"},
      {"one byte changed after signing", "a.deb", "xz", s.publisher, [](auto& f) { flip_byte(f, 200); },
       refused + "does not verify"},
      {"a member added after the signature", "a.deb", "xz", s.publisher,
       rebuilt_with("debian-binary control.tar.xz data.tar.xz _gpgorigin _extra"),
       refused + "does not verify"},
      {"a member added before the signature", "a.deb", "xz", s.publisher,
       rebuilt_with("debian-binary control.tar.xz data.tar.xz _extra _gpgorigin"),
       refused + "does not verify"},
      {"data member doubled", "a.deb", "xz", s.publisher,
       rebuilt_with("debian-binary control.tar.xz data.tar.xz data.tar.xz _gpgorigin"),
       refused + "does not verify"},
      {"signature member first", "a.deb", "xz", s.publisher,
       rebuilt_with("_gpgorigin debian-binary control.tar.xz data.tar.xz"), refused + "does not verify"},
      {"rebuilt as it was", "a.deb", "xz", s.publisher,
       rebuilt_with("debian-binary control.tar.xz data.tar.xz _gpgorigin"), "ok"},
      {"not an archive", "a.deb", "xz", "", [](auto& f) { write_file(f, "!<arch>\nshort"); },
       refused + "does not verify"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto deb = make_deb(fresh_test_folder("deb-"), c.name, c.compression);
    if (!c.signer.empty()) sign_deb(deb, c.signer);
    // Changes come after signing, so that the signature does not cover them.
    c.after_signing(deb);
    EXPECT_EQ(verdict(deb, s.keys()), c.expected);
  }
}

TEST(InstallerSignature, AppImagesAreCheckedAgainstThePublisherKeyringNeverTheirOwnKey) {
  const auto& s = signers();
  // A fourth argument names the ELF form, which covers both word sizes and both byte orders. The
  // outsider's key is missing from the keyring, and the stranger's is in it but not among the
  // configured fingerprints; both must end as another signer.
  const Case cases[] = {
      {"signed", [&](auto& d) { return make_appimage(d, "Tool.AppImage", s.publisher); }, "ok"},
      {"signed, 32-bit",
       [&](auto& d) { return make_appimage(d, "Tool.AppImage", s.publisher, "elf32-i386"); }, "ok"},
      {"signed, 32-bit big-endian",
       [&](auto& d) { return make_appimage(d, "Tool.AppImage", s.publisher, "elf32-big"); }, "ok"},
      {"signed, 64-bit big-endian",
       [&](auto& d) { return make_appimage(d, "Tool.AppImage", s.publisher, "elf64-big"); }, "ok"},
      {"another signer, 32-bit big-endian",
       [&](auto& d) { return make_appimage(d, "Tool.AppImage", s.outsider, "elf32-big"); },
       refused + "another signer"},
      {"unsigned", [&](auto& d) { return make_appimage(d, "Tool.AppImage", ""); }, refused + "no signature"},
      {"tampered",
       [&](auto& d) {
         auto f = make_appimage(d, "Tool.AppImage", s.publisher);
         flip_byte(f, 0x1010);  // in the program's code
         return f;
       },
       refused + "does not verify"},
      // The outsider's key rides along in .sig_key; it must not count.
      {"signed by another key that it carries",
       [&](auto& d) { return make_appimage(d, "Tool.AppImage", s.outsider); }, refused + "another signer"},
      {"signed by a known but unconfigured key",
       [&](auto& d) { return make_appimage(d, "Tool.AppImage", s.stranger); }, refused + "another signer"},
      {"not ELF",
       [&](auto& d) {
         write_file(d / "x.appimage", std::string(4096, 'x'));
         return d / "x.appimage";
       },
       refused + "does not verify"},
      {"section headers beyond the end",
       [&](auto& d) {
         auto f = make_appimage(d, "Tool.AppImage", s.publisher);
         auto bytes = read_file(f);
         // Offset 40 is the field's place in a 64-bit header, which the default program has on a
         // 64-bit machine. Eight bytes of 0x7f make an offset far past any real file that still
         // fits a signed 64-bit number.
         for (int i = 0; i < 8; ++i) bytes[40 + i] = char(0x7f);  // e_shoff
         write_file(f, bytes);
         return f;
       },
       refused + "does not verify"},
      {"section count beyond the end",
       [&](auto& d) {
         auto f = make_appimage(d, "Tool.AppImage", s.publisher);
         auto bytes = read_file(f);
         // Low byte first, the two bytes read as 0x7fff, or 32767 sections. At 64 bytes for each
         // header the table would need about 2 MB, far more than this file has.
         bytes[60] = char(0xff);  // e_shnum
         bytes[61] = char(0x7f);
         write_file(f, bytes);
         return f;
       },
       refused + "does not verify"},
  };
  expect_verdicts(cases);
}

TEST(InstallerSignature, WindowsInstallersNeedTheConfiguredCaAndSigner) {
  const auto& s = signers();
  // The other certificate comes from a CA of its own, so it differs from the configured publisher
  // in both CA and signer.
  const Case cases[] = {
      {"signed", [&](auto& d) { return make_pe(d, "Setup.exe", s.leaf_cert, s.leaf_key); }, "ok"},
      {"unsigned", [&](auto& d) { return make_pe(d, "Setup.exe"); }, refused + "no signature"},
      {"altered",
       [&](auto& d) {
         auto f = make_pe(d, "Setup.exe", s.leaf_cert, s.leaf_key);
         // The code of the small program starts at 0x200, so this changes its single instruction
         // from 0xc3 to 0x99 after signing.
         flip_byte(f, 0x200);
         return f;
       },
       refused + "does not verify"},
      {"another signer", [&](auto& d) { return make_pe(d, "Setup.exe", s.other_cert, s.other_key); },
       refused + "another signer"},
  };
  expect_verdicts(cases);
}

// The package and the program are made and signed first, while PATH still leads to the tools that
// build them. Each later check then takes away one thing that verification needs.
TEST(InstallerSignature, MissingKeyMaterialOrCheckerRefuses) {
  const auto& s = signers();
  const auto dir = fresh_test_folder("keys-");
  const auto deb = make_deb(dir, "a.deb", "xz");
  sign_deb(deb, s.publisher);
  const auto exe = make_pe(dir, "Setup.exe", s.leaf_cert, s.leaf_key);

  // A keyring given as a bare name counts as not configured, just like a missing one.
  auto relative = s.keys();
  relative.openpgp_keyring = "publisher.gpg";
  auto no_fingerprints = s.keys();
  no_fingerprints.openpgp_fingerprints.clear();
  auto no_ca = s.keys();
  no_ca.authenticode_ca.clear();
  EXPECT_EQ(verdict(deb, InstallerKeys{}), refused + "no publisher configured");
  EXPECT_EQ(verdict(deb, relative), refused + "no publisher configured");
  EXPECT_EQ(verdict(deb, no_fingerprints), refused + "no publisher configured");
  EXPECT_EQ(verdict(exe, no_ca), refused + "no publisher configured");

  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string path = std::getenv("PATH");
  ::setenv("PATH", dir.c_str(), 1);
  // With PATH set to a folder that holds no tools, no checker can be found. These are EXPECT
  // checks, so a failure still reaches the line that restores PATH for the tests after this one.
  EXPECT_EQ(verdict(deb, s.keys()), refused + "checker missing");
  EXPECT_EQ(verdict(exe, s.keys()), refused + "checker missing");
  ::setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace orvik::sendal::test
