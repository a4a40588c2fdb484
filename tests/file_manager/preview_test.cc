/*
 * Checks how fm_preview sorts files into media, text, binary and too big. Names with a known media
 * extension are sent whole as base64 up to a size limit; other files are sent as the start of
 * their text unless a zero byte appears early. Things that are not regular files are refused with
 * a system error text, whichever of the two ways their name would take.
 */
#include "file_manager/preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "file_manager_test_app.h"
#include "support/fake_programs.h"
#include "support/no_dac.h"
#include "util/base64.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

Result<Json> preview(const fs::path& path) { return fm("fm_preview", {{"path", path.string()}}); }

// A file of `size` zero bytes that takes no room.
void make_sparse(const fs::path& file, std::uintmax_t size) {
  make_file(file);
  fs::resize_file(file, size);
}

TEST(FilePreview, MediaIsSentWholeUpToTwelveMebibytes) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "photo.JPG", std::string(3'000'000, 'j'));
  const auto photo = preview(dir / "photo.JPG");
  ASSERT_TRUE(photo) << photo.error();
  EXPECT_EQ(photo->at("kind"), "media");
  EXPECT_EQ(photo->at("mime"), "image/jpeg");
  EXPECT_EQ(photo->at("data"), encode_base64(std::string(3'000'000, 'j')));
  // The content is all zeros and would count as binary in a text file; the extension alone makes
  // it media.
  make_sparse(dir / "edge.webm", largest_media_preview);
  EXPECT_EQ(preview(dir / "edge.webm")->at("kind"), "media");
  // Base64 turns 3 bytes into 4 characters: 12582912 / 3 * 4 = 16777216, with no padding.
  EXPECT_EQ(preview(dir / "edge.webm")->at("data").get<std::string>().size(), 16'777'216u);
  make_sparse(dir / "over.svg", largest_media_preview + 1);
  EXPECT_EQ(text_of(preview(dir / "over.svg")), R"({"kind":"big"})");
  make_sparse(dir / "movie.mp4", 20'000'000);
  EXPECT_EQ(text_of(preview(dir / "movie.mp4")), R"({"kind":"big"})");
  make_file(dir / "tiny.Ico", "\x01");
  // A single byte becomes two characters and two padding signs.
  EXPECT_EQ(text_of(preview(dir / "tiny.Ico")), R"({"data":"AQ==","kind":"media","mime":"image/x-icon"})");
}

TEST(FilePreview, OtherFilesAreTextUnlessAZeroLeadsThem) {
  const fs::path dir = testing::fresh_tree();
  // Just the first 8000 bytes are searched for a zero: index 7999 is the last one that counts, and
  // a zero at index 8000 goes unnoticed.
  std::string zero_at_8000(9000, 'a'), zero_at_7999(9000, 'a');
  zero_at_8000[8000] = '\0';
  zero_at_7999[7999] = '\0';
  make_file(dir / "late-zero", zero_at_8000);
  make_file(dir / "early-zero", zero_at_7999);
  EXPECT_EQ(preview(dir / "late-zero")->at("kind"), "text");
  EXPECT_EQ(text_of(preview(dir / "early-zero")), R"({"kind":"binary"})");
  // The length 4 keeps the zero bytes, at which the literal would otherwise end. UTF-16 text of
  // this kind is taken for binary in spite of its name.
  make_file(dir / "utf16.txt", std::string("h\0i\0", 4));
  EXPECT_EQ(text_of(preview(dir / "utf16.txt")), R"({"kind":"binary"})");

  make_file(dir / "big.log", std::string(300'000, 'x'));
  const auto big = preview(dir / "big.log");
  EXPECT_EQ(big->at("text"), std::string(text_preview_bytes, 'x'));
  EXPECT_EQ(big->at("truncated"), true);
  make_file(dir / "empty");
  EXPECT_EQ(text_of(preview(dir / "empty")), R"({"kind":"text","text":"","truncated":false})");
  // The two bytes of é straddle the limit. The first is the last byte read and, being half a
  // character, turns into U+FFFD.
  make_file(dir / "cut.md", std::string(text_preview_bytes - 1, 'x') + "é and more");
  const std::string cut = preview(dir / "cut.md")->at("text");
  EXPECT_TRUE(cut.ends_with("x\uFFFD")) << cut.substr(cut.size() - 8);
  make_file(dir / "latin1.txt", "caf\xe9");
  EXPECT_EQ(preview(dir / "latin1.txt")->at("text"), "caf\uFFFD");
}

TEST(FilePreview, OnlyRegularFilesAreOpened) {
  const fs::path dir = testing::fresh_tree();
  fs::create_directories(dir / "folder.png");
  // Opening a FIFO for reading normally waits until someone writes to it, and /dev/zero has no
  // end, so the kind of file must be known before it is read. The .txt and .png names cover the
  // text and the media way.
  ASSERT_EQ(::mkfifo((dir / "x.txt").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir / "x.png").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "zero.png");
  fs::create_symlink("/dev/zero", dir / "zero.txt");
  const auto started = std::chrono::steady_clock::now();
  const struct {
    fs::path path;
    const char* answer;
  } cases[] = {
      {dir / "folder.png", "error: Is a directory (os error 21)"},
      {dir, "error: Is a directory (os error 21)"},
      {dir / "x.txt", "error: Operation not supported (os error 95)"},
      {dir / "x.png", "error: Operation not supported (os error 95)"},
      {dir / "zero.png", "error: Operation not supported (os error 95)"},
      {dir / "zero.txt", "error: Operation not supported (os error 95)"},
      {dir / "missing.txt", "error: No such file or directory (os error 2)"},
      {"", "error: No such file or directory (os error 2)"},
      {dir.string() + std::string("\0x", 2), "error: Invalid argument (os error 22)"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(preview(c.path)), c.answer) << c.path;
  // The limit is generous: it catches waiting or endless reading, not slowness.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  make_file(dir / "closed.txt", "secret");
  orvik::testing::run_without_dac([&] {
    ASSERT_EQ(::chmod((dir / "closed.txt").c_str(), 0), 0);
    EXPECT_EQ(text_of(preview(dir / "closed.txt")), "error: Permission denied (os error 13)");
  });
}

}  // namespace
}  // namespace orvik::file_manager
