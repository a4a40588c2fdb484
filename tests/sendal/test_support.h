// What the download tests share: shell steps for fixtures, a headless app with the download
// commands, and key material made by the test run.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/command_table.h"
#include "framework/testing/headless.h"
#include "sendal/installer_keys.h"
#include "support/fake_programs.h"

namespace orvik::sendal::test {

namespace fs = std::filesystem;

using orvik::testing::eventually;
using orvik::testing::fresh_test_folder;
using orvik::testing::read_file;
using orvik::testing::shell_quoted;
using orvik::testing::write_file;

// Runs `script` with /bin/sh; fails the test when it does not exit 0. Gives standard output
// (standard error goes to the test log).
std::string sh(const std::string& script);

std::string base64(const std::string& bytes);

// A headless app with both slots registered and the download commands in its table.
struct DownloadApp {
  std::shared_ptr<framework::testing::HeadlessApp> app;
  std::shared_ptr<framework::CommandTable> table;
  Result<Json> invoke(const std::string& name, Json body = Json::object()) const;
  // begin, then the bytes in chunks of `chunk_bytes`; gives begin's answer.
  Result<Json> download(const std::string& begin, const std::string& name, const std::string& bytes,
                        std::optional<std::uint64_t> total = std::nullopt,
                        std::size_t chunk_bytes = 4096) const;
};
DownloadApp make_download_app(const InstallerKeys& keys);

// Throw-away signing material, made once per test binary.
struct Signers {
  fs::path root;
  fs::path gnupg_home;                       // holds every secret key
  std::string publisher;                     // fingerprints
  std::string stranger;                      // in the publisher keyring too, but not configured
  std::string outsider;                      // in no keyring
  std::string expired;                       // configured, but its key has expired
  fs::path keyring;                          // publisher, stranger, expired
  fs::path ca, leaf_cert, leaf_key;          // the Authenticode publisher
  fs::path other_ca, other_cert, other_key;  // someone else's
  std::string leaf_sha256;

  InstallerKeys keys() const;
};
const Signers& signers();

// Installer files made for a test, in `dir`.
fs::path make_deb(const fs::path& dir, const std::string& name, const std::string& compression);
void sign_deb(const fs::path& deb, const std::string& fingerprint);
// An ELF program with the AppImage signature sections; signed by `fingerprint` when not empty.
// The program appends its own path to the file named by ORVIK_TEST_RECORD. With an objcopy
// target such as "elf32-big", the ELF file is an object of that form instead (never run). Images
// made under different names differ in their bytes.
fs::path make_appimage(const fs::path& dir, const std::string& name, const std::string& fingerprint,
                       const std::string& elf_target = "");
// A tiny PE32+ program, signed with the certificate and key when given.
fs::path make_pe(const fs::path& dir, const std::string& name, const fs::path& cert = {},
                 const fs::path& key = {});

void flip_byte(const fs::path& file, std::uint64_t offset);
std::uint64_t size_of(const fs::path& file);

}  // namespace orvik::sendal::test
