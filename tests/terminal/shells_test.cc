// The Linux shell list and the UTF-8 splitter of the output reader.
#include "terminal/shells.h"

#include <gtest/gtest.h>

#include "support/fake_programs.h"
#include "terminal/utf8_split.h"

namespace orvik::terminal {
namespace {

namespace fs = std::filesystem;
using orvik::testing::fresh_test_folder;
using orvik::testing::write_file;

class LinuxShells : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"a", "b", "c"}) fs::create_directories(base / f);
    program(base / "b" / "bash");
    program(base / "c" / "bash");
    program(base / "a" / "zsh");
    program(base / "c" / "pwsh");
    program(base / "a" / "tcsh");
    write_file(base / "a" / "fish", "#!/bin/sh\n");  // not executable
    fs::create_directories(base / "a" / "dir");
  }
  static void program(const fs::path& path) {
    write_file(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
  }
  std::vector<std::string> list(const std::optional<std::string>& shell_var) const {
    const std::string a = (base / "a").string(), b = (base / "b").string(), c = (base / "c").string();
    const char* folders[] = {a.c_str(), b.c_str(), c.c_str()};
    std::vector<std::string> out;
    for (const auto& s : linux_shell_list(shell_var, folders, "/bin/sh"))
      out.push_back(s.id + " " + s.name + " " + s.path);
    return out;
  }
  std::string at(const char* folder, const char* name) const { return (base / folder / name).string(); }

  fs::path base = fresh_test_folder("shells-");
};

TEST_F(LinuxShells, ListsEachKnownShellAtItsFirstFolder) {
  const std::vector<std::string> plain = {"bash shell-bash " + at("b", "bash"),
                                          "zsh shell-zsh " + at("a", "zsh"),
                                          "pwsh shell-ps7 " + at("c", "pwsh"), "sh shell-sh /bin/sh"};
  struct Case {
    std::optional<std::string> shell_var;
    const char* why;
  };
  const Case ignored[] = {{std::nullopt, "unset"},
                          {"a/zsh", "relative"},
                          {at("a", "fish"), "not executable"},
                          {at("a", "dir"), "a folder"},
                          {at("a", "missing"), "missing"}};
  for (const auto& c : ignored) EXPECT_EQ(list(c.shell_var), plain) << c.why;
}

TEST_F(LinuxShells, TheLoginShellComesFirstAndOnce) {
  EXPECT_EQ(list(at("a", "tcsh")),
            (std::vector<std::string>{"tcsh shell-tcsh " + at("a", "tcsh"),
                                      "bash shell-bash " + at("b", "bash"), "zsh shell-zsh " + at("a", "zsh"),
                                      "pwsh shell-ps7 " + at("c", "pwsh"), "sh shell-sh /bin/sh"}));
  EXPECT_EQ(list(at("c", "bash")),
            (std::vector<std::string>{"bash shell-bash " + at("c", "bash"), "zsh shell-zsh " + at("a", "zsh"),
                                      "pwsh shell-ps7 " + at("c", "pwsh"), "sh shell-sh /bin/sh"}));
  EXPECT_EQ(list("/bin/sh").front(), "sh shell-sh /bin/sh");
  EXPECT_EQ(list("/bin/sh").size(), 4u);
}

TEST(PathExists, FollowsLinksAndCountsFolders) {
  const auto base = fresh_test_folder("exists-");
  fs::create_symlink(base / "missing", base / "dangling");
  EXPECT_TRUE(path_exists(base.string()));
  EXPECT_FALSE(path_exists((base / "dangling").string()));
  EXPECT_FALSE(path_exists(base.string() + std::string(1, '\0')));
}

TEST(Utf8Split, KeepsACutOffCharacterForTheNextRead) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<std::string> texts;
    std::string left;
  };
  const Case cases[] = {
      // é as two reads of one byte.
      {{"\xC3", "\xA9"}, {"", "é"}, ""},
      // The first two bytes of € end a read.
      {{"ab\xE2\x82", "\xAC!"}, {"ab", "€!"}, ""},
      // A stray 0xFF is one U+FFFD and does not stop the cut-off é from being kept.
      {{"a\xFF"
        "b\xC3",
        "\xA9"},
       {"a\xEF\xBF\xBD"
        "b",
        "é"},
       ""},
      // A lead byte whose next byte cannot follow it is no beginning: both go out.
      {{"\xE2\x28"}, {"\xEF\xBF\xBD("}, ""},
      // Four-byte characters, cut after three bytes.
      {{"\xF0\x9F\x98", "\x80"}, {"", "\xF0\x9F\x98\x80"}, ""},
      // What is left when the output ends.
      {{"x\xE2\x82"}, {"x"}, "\xE2\x82"},
      // A lone continuation byte at the end is not a beginning.
      {{"x\x80"}, {"x\xEF\xBF\xBD"}, ""},
  };
  for (const auto& c : cases) {
    std::string pending;
    std::vector<std::string> texts;
    for (const auto& read : c.reads) {
      pending += read;
      texts.push_back(take_complete_text(pending));
    }
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(pending, c.left);
  }
}

}  // namespace
}  // namespace orvik::terminal
