/*
 * Gives the download and signature tests their tools: an app with the download commands, a set of
 * test signers, and makers for signed and unsigned installers. Most of the work is done by
 * command-line programs run through sh, which marks the test as failed when a script fails. The
 * signers are made once per process on first use, and the installer makers take keys and cached
 * files from them. Windows programs are put together byte by byte and need an outside tool for
 * signing alone.
 */
#include "test_support.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "framework/command_table.h"
#include "sendal/download_commands.h"
#include "sendal/download_slot.h"

namespace orvik::sendal::test {

// Returns what the script wrote to standard output. A failure is recorded but does not stop the
// test, so callers get whatever text there was. Scripts add 2>&1 to have error messages appear in
// the failure too.
std::string sh(const std::string& script) {
  FILE* pipe = ::popen(script.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run: " << script;
    return {};
  }
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // The output is read to its end first, so the script cannot stall on a full pipe. A script
  // killed by a signal fails the WIFEXITED check and counts as failed.
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ADD_FAILURE() << "failed: " << script << "\n" << out;
  return out;
}

std::string base64(const std::string& bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for an empty or one-byte input.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v =
        (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8) | std::uint8_t(bytes[i + 2]);
    // Three bytes make 24 bits, taken six at a time from the top: "ABC" is 0x414243, which gives
    // 16, 20, 9 and 3, or QUJD.
    for (int shift : {18, 12, 6, 0}) out += alphabet[(v >> shift) & 63];
  }
  // One byte left over gives two characters and two signs of padding, so "A" becomes QQ==. Two
  // left over give three and one, so "AB" becomes QUI=.
  if (i + 1 == bytes.size()) {
    const unsigned v = std::uint8_t(bytes[i]) << 16;
    out += std::string{alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    const unsigned v = (std::uint8_t(bytes[i]) << 16) | (std::uint8_t(bytes[i + 1]) << 8);
    out += std::string{alphabet[(v >> 18) & 63], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
  }
  return out;
}

Result<Json> DownloadApp::invoke(const std::string& name, Json body) const {
  return app->invoke(name, std::move(body));
}

// Runs a whole download and answers with the path from begin, or with the first error. Ten bytes
// at a chunk_bytes of 4 go out as 4, 4 and 2, and empty bytes send no chunk. chunk_bytes must be
// above zero, or the loop would not move on.
Result<Json> DownloadApp::download(const std::string& begin, const std::string& name,
                                   const std::string& bytes, std::optional<std::uint64_t> total,
                                   std::size_t chunk_bytes) const {
  Json args{{"filename", name}};
  // Without a total the key is left out altogether, so begin sees it as omitted and not as null.
  if (total) args["total"] = *total;
  auto path = invoke(begin, args);
  if (!path) return path;
  const std::string chunk = begin == "orvik_update_begin" ? "orvik_update_chunk" : "orvik_sendal_chunk";
  for (std::size_t at = 0; at < bytes.size(); at += chunk_bytes) {
    // Each piece is encoded by itself and may end in padding, so the command must decode every
    // chunk as a complete text.
    auto written = invoke(chunk, {{"data", base64(bytes.substr(at, chunk_bytes))}});
    if (!written) return written;
  }
  return path;
}

// The handler shares ownership of the table, so dispatch stays valid for as long as the app keeps
// its handler. The slots are registered before the app is handed out, because the commands look
// for them in its state. The keys go to the update commands alone.
DownloadApp make_download_app(const InstallerKeys& keys) {
  auto table = std::make_shared<framework::CommandTable>();
  register_update_commands(*table, keys);
  register_catalogue_commands(*table);
  auto app = framework::testing::HeadlessApp::create(framework::AppConfig{
      .handler = [table](framework::CommandCall& call) { return framework::dispatch(*table, call); }});
  register_download_slots(*app);
  return {app, table};
}

namespace {

// Makes a signing key without a passphrase or a prompt and returns its fingerprint. The listing is
// colon-separated with the fingerprint in field 10, and awk stops at the first such record, which
// is the primary key's. The text in extra goes to the shell unquoted as further options.
std::string make_key(const fs::path& home, const std::string& email, const std::string& extra) {
  sh("export GNUPGHOME=" + shell_quoted(home) + "; gpg --batch --pinentry-mode loopback --passphrase '' " +
     extra + " --quick-gen-key " + shell_quoted("Test <" + email + ">") + " ed25519 sign 1y 2>&1");
  auto fpr = sh("export GNUPGHOME=" + shell_quoted(home) + "; gpg --batch --with-colons --list-keys " +
                shell_quoted(email) + " | awk -F: '/^fpr/{print $10; exit}'");
  return fpr.substr(0, fpr.find('\n'));
}

// Makes a CA of its own for who and a code-signing certificate issued by it, and returns the three
// paths through the reference arguments. The file names start with who, so two sets can share a
// folder.
void make_cert(const fs::path& dir, const std::string& who, fs::path& ca, fs::path& cert, fs::path& key) {
  ca = dir / (who + "-ca.pem");
  cert = dir / (who + "-leaf.pem");
  key = dir / (who + "-leaf.key");
  const auto d = shell_quoted(dir);
  sh("cd " + d + " && printf 'basicConstraints=critical,CA:FALSE\\nkeyUsage=critical,digitalSignature\\n" +
     "extendedKeyUsage=codeSigning\\n' > leaf.ext && "
     "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " +
     who + "-ca.key -out " + shell_quoted(ca) + " -days 3650 -subj '/CN=" + who +
     " CA' -addext basicConstraints=critical,CA:TRUE " +
     "-addext keyUsage=critical,keyCertSign,cRLSign 2>&1 && "
     "openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout " +
     shell_quoted(key) + " -out " + who + ".csr -subj '/CN=" + who +
     " Publisher' 2>&1 && "
     "openssl x509 -req -in " +
     who + ".csr -CA " + shell_quoted(ca) + " -CAkey " + who + "-ca.key -CAcreateserial -out " +
     shell_quoted(cert) + " -days 3650 -extfile leaf.ext 2>&1");
}

// The expired key's secret half is in a home of its own. This calls signers, so it must not run
// while signers is still building its value.
fs::path home_for(const std::string& fingerprint) {
  const auto& s = signers();
  return fingerprint == s.expired ? s.root / "gnupg-old" : s.gnupg_home;
}

}  // namespace

const Signers& signers() {
  // Making keys is slow, so they are made once and shared. The static is filled on the first call,
  // and other threads wait until it is done.
  static const Signers made = [] {
    Signers s;
    s.root = fresh_test_folder("signers-");
    s.gnupg_home = s.root / "gnupg";
    const auto old_home = s.root / "gnupg-old";
    fs::create_directories(s.gnupg_home);
    fs::create_directories(old_home);
    // gpg complains about a home folder that others can get into.
    fs::permissions(s.gnupg_home, fs::perms::owner_all);
    fs::permissions(old_home, fs::perms::owner_all);
    s.publisher = make_key(s.gnupg_home, "publisher@example.invalid", "");
    s.stranger = make_key(s.gnupg_home, "stranger@example.invalid", "");
    s.outsider = make_key(s.gnupg_home, "outsider@example.invalid", "");
    // A key that lived for a day in 2020: every tool that signs with it must live then too.
    write_file(old_home / "gpg.conf", "faked-system-time 20200101T000000\n");
    // The day of validity counts from the faked time in gpg.conf, so by the real clock the key
    // expired long ago. Signing with this home uses the same file and so still works.
    s.expired = [&] {
      sh("export GNUPGHOME=" + shell_quoted(old_home) +
         "; gpg --batch --pinentry-mode loopback --passphrase '' "
         "--quick-gen-key 'Old <old@example.invalid>' ed25519 sign 1d 2>&1");
      auto fpr = sh(
          "export GNUPGHOME=" + shell_quoted(old_home) +
          "; gpg --batch --with-colons --list-keys old@example.invalid | awk -F: '/^fpr/{print $10; exit}'");
      return fpr.substr(0, fpr.find('\n'));
    }();
    s.keyring = s.root / "publisher.gpg";
    // The outsider is left out on purpose, so its signatures come from a key the checker cannot
    // find. Exported keys are plain packets that may simply follow one another, which is why the
    // old home's key can be appended.
    sh("export GNUPGHOME=" + shell_quoted(s.gnupg_home) + "; gpg --batch --export " + s.publisher + " " +
       s.stranger + " > " + shell_quoted(s.keyring) + " && GNUPGHOME=" + shell_quoted(old_home) +
       " gpg --batch --export " + s.expired + " >> " + shell_quoted(s.keyring) + " 2>/dev/null");
    make_cert(s.root, "publisher", s.ca, s.leaf_cert, s.leaf_key);
    make_cert(s.root, "other", s.other_ca, s.other_cert, s.other_key);
    auto hash = sh("openssl x509 -in " + shell_quoted(s.leaf_cert) + " -outform DER | sha256sum");
    // sha256sum prints 64 hex digits and then a name, which is cut off here.
    s.leaf_sha256 = hash.substr(0, 64);
    return s;
  }();
  return made;
}

// The stranger is in the keyring but not listed here. The expired key is listed, so it is refused
// for its age and not as an unknown signer.
InstallerKeys Signers::keys() const {
  return InstallerKeys{keyring.string(), {publisher, expired}, ca.string(), leaf_sha256};
}

fs::path make_deb(const fs::path& dir, const std::string& name, const std::string& compression) {
  const auto tree = dir / (name + ".tree");
  fs::create_directories(tree / "DEBIAN");
  fs::create_directories(tree / "usr/share/tiny");
  write_file(tree / "DEBIAN/control",
             "Package: tiny\nVersion: 1.0\nArchitecture: all\nMaintainer: T "
             "<t@example.invalid>\nDescription: tiny\n");
  // The name is part of the contents, so packages made under two names differ.
  write_file(tree / "usr/share/tiny/payload", std::string(3000, 'p') + name);
  const auto deb = dir / name;
  sh("dpkg-deb -Z" + compression + " --build " + shell_quoted(tree) + " " + shell_quoted(deb) +
     " >/dev/null");
  return deb;
}

void sign_deb(const fs::path& deb, const std::string& fingerprint) {
  // Signing adds a _gpgorigin member to the package in place. The key's fingerprint also picks the
  // home that holds its secret half.
  sh("GNUPGHOME=" + shell_quoted(home_for(fingerprint)) + " debsigs --sign=origin -k " + fingerprint + " " +
     shell_quoted(deb) + " 2>&1");
}

// Makes an ELF file with zeroed signature and key sections, then signs it by filling them in. The
// digest has to be taken while both are still zero, because a checker can recompute it only by
// blanking them again.
fs::path make_appimage(const fs::path& dir, const std::string& name, const std::string& fingerprint,
                       const std::string& elf_target) {
  auto program = signers().root / "recorder";
  // Compiled once and kept with the signers for later images. When run, the program appends its
  // own path to the file named by ORVIK_TEST_RECORD, if that is set, so a test can tell whether it
  // was started.
  if (!fs::exists(program)) {
    write_file(signers().root / "recorder.c",
               "#include <stdio.h>\n#include <stdlib.h>\nint main(int argc, char** argv) {\n"
               "  const char* record = getenv(\"ORVIK_TEST_RECORD\");\n  FILE* f = record ? fopen(record, "
               "\"a\") : 0;\n"
               "  if (f) { fprintf(f, \"%s\\n\", argv[0]); fclose(f); }\n  return argc > 99;\n}\n");
    sh("cc -O1 -o " + shell_quoted(program) + " " + shell_quoted(signers().root / "recorder.c"));
  }
  const auto file = dir / name;
  const auto d = shell_quoted(dir);
  // Wraps random bytes in an object file of the wanted form, so other word sizes and byte orders
  // need no cross compiler. Such a file has the right layout but is not a program.
  if (!elf_target.empty()) {
    program = dir / "object.o";
    sh("cd " + d + " && head -c 5000 /dev/urandom > payload && objcopy -I binary -O " + elf_target +
       " payload " + shell_quoted(program));
  }
  // Objects of a form without a machine must be named to objcopy.
  const std::string form = elf_target.empty() ? "" : "-I " + elf_target + " -O " + elf_target + " ";
  // The name goes in a section of its own, so that images made under two names differ.
  sh("cd " + d +
     " && head -c 1024 /dev/zero > zeros-sig && head -c 8192 /dev/zero > zeros-key && printf %s " +
     shell_quoted(name) + " > made-as && objcopy " + form +
     "--add-section .sha256_sig=zeros-sig --add-section .sig_key=zeros-key --add-section .made_as=made-as " +
     shell_quoted(program) + " " + shell_quoted(file));
  // An unsigned image still has both sections, filled with zeros.
  if (fingerprint.empty()) return file;
  const auto home = shell_quoted(home_for(fingerprint));
  // What gets signed is the digest as 64 hex characters without a line end, not the file itself.
  // The old digest.asc is removed because gpg in batch mode will not overwrite it. truncate pads
  // the signature to 1024 bytes and the key to 8192, the sizes of the zeroed sections, so filling
  // them in does not move the rest of the file.
  sh("cd " + d + " && sha256sum " + shell_quoted(file) +
     " | cut -c1-64 | tr -d '\\n' > digest && rm -f digest.asc && "
     "GNUPGHOME=" +
     home + " gpg --batch --armor -u " + fingerprint +
     " --detach-sign -o digest.asc digest 2>&1 && "
     "truncate -s 1024 digest.asc && GNUPGHOME=" +
     home + " gpg --batch --armor --export " + fingerprint +
     " > key.asc && truncate -s 8192 key.asc && "
     "objcopy " +
     form + "--update-section .sha256_sig=digest.asc --update-section .sig_key=key.asc " +
     shell_quoted(file));
  return file;
}

namespace {

// Writes the low byte first, as PE fields need: 0x8664 is stored as 64 86. The string must already
// reach past the last byte written, since nothing here makes it longer. The two functions below
// work the same way.
void put16(std::string& b, std::size_t at, std::uint16_t v) {
  for (int i = 0; i < 2; ++i) b[at + i] = char(v >> (8 * i));
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}
void put64(std::string& b, std::size_t at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = char(v >> (8 * i));
}

// One section of code that returns at once: the least a PE32+ image needs to be signed.
std::string tiny_pe() {
  constexpr std::uint32_t file_align = 0x200, section_align = 0x1000;
  // Two blocks of 0x200 bytes: the first for all the headers, the second for the code. Fields not
  // set below stay zero.
  std::string b(2 * file_align, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  // The DOS header keeps the offset of the PE signature at 0x3c; here it is 0x40, straight after
  // that header.
  put32(b, 0x3c, 0x40);
  // The length is given because the text contains zero bytes, and a plain literal would end at the
  // first of them.
  b.replace(0x40, 4, std::string("PE\0\0", 4));
  // The COFF header follows the four signature bytes at 0x44 and is 20 bytes long, so the optional
  // header starts at 0x58.
  const std::size_t coff = 0x44, opt = coff + 20;
  put16(b, coff, 0x8664);
  put16(b, coff + 2, 1);
  put16(b, coff + 16, 0xF0);
  put16(b, coff + 18, 0x22);
  put16(b, opt, 0x20b);
  put32(b, opt + 4, file_align);
  put32(b, opt + 16, section_align);
  put32(b, opt + 20, section_align);
  put64(b, opt + 24, 0x140000000);
  put32(b, opt + 32, section_align);
  put32(b, opt + 36, file_align);
  put16(b, opt + 40, 6);
  put16(b, opt + 48, 6);
  // In memory the headers take one unit of 0x1000 and the code another, so the image size is two
  // units.
  put32(b, opt + 56, 2 * section_align);
  put32(b, opt + 60, file_align);
  put16(b, opt + 68, 3);
  put16(b, opt + 70, 0x8160);
  // Reserve and commit sizes for the stack and then the heap, which is why two values take turns.
  for (std::size_t i = 0; i < 4; ++i) put64(b, opt + 72 + 8 * i, i % 2 == 0 ? 0x100000 : 0x1000);
  // Sixteen data directories of 8 bytes follow at opt + 112. Together that is 240 bytes, the 0xF0
  // given above as the optional header's size, so the two numbers must change together.
  put32(b, opt + 108, 16);
  // The section header starts at 0x148 and takes 40 bytes, ending at 0x170, well inside the first
  // block.
  const std::size_t section = opt + 0xF0;
  b.replace(section, 5, ".text");
  put32(b, section + 8, 0x10);
  put32(b, section + 12, section_align);
  put32(b, section + 16, file_align);
  put32(b, section + 20, file_align);
  put32(b, section + 36, 0x60000020);
  // A single return instruction. File offset 0x200 is loaded at section_align, which is also the
  // entry point, so the program ends as soon as it starts.
  b[file_align] = char(0xc3);
  return b;
}

}  // namespace

fs::path make_pe(const fs::path& dir, const std::string& name, const fs::path& cert, const fs::path& key) {
  const auto file = dir / name;
  // Without a certificate the bare image is written under the final name, and key is not used.
  if (cert.empty()) {
    write_file(file, tiny_pe());
    return file;
  }
  const auto unsigned_file = dir / (name + ".unsigned");
  write_file(unsigned_file, tiny_pe());
  sh("osslsigncode sign -certs " + shell_quoted(cert) + " -key " + shell_quoted(key) + " -in " +
     shell_quoted(unsigned_file) + " -out " + shell_quoted(file) + " >/dev/null");
  return file;
}

void flip_byte(const fs::path& file, std::uint64_t offset) {
  std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
  f.seekg(static_cast<std::streamoff>(offset));
  char c = 0;
  f.get(c);
  // Reading moved the position on by one, so it is set back to the same byte. A file stream also
  // needs a seek between reading and writing.
  f.seekp(static_cast<std::streamoff>(offset));
  // XOR with a value other than zero changes the byte whatever it was, and a second call with the
  // same offset restores it.
  f.put(static_cast<char>(c ^ 0x5a));
}

std::uint64_t size_of(const fs::path& file) { return fs::file_size(file); }

}  // namespace orvik::sendal::test
