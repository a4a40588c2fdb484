/*
 * Checks what fm_list answers for real folders, and the entry builder and the ordering it is
 * compared with. Most tests build a tree, set times or modes on it, and compare fields of the
 * answer; one rebuilds the whole listing from entry_to_json and compare_listing_entries and
 * demands the same JSON text. Failures are compared by the system's error text. Some tests change
 * the working directory or a folder's mode and put it back at the end, because later steps would
 * otherwise see it.
 */
#include "file_manager/listing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "file_manager/file_entry.h"
#include "file_manager/listing_order.h"
#include "file_manager_test_app.h"
#include "support/no_dac.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

// Sets the times of `path` itself (a link is not followed): access and modification in seconds.
void set_times(const fs::path& path, time_t modified) {
  const timespec times[2] = {{modified, 0}, {modified, 0}};
  // In a helper, ASSERT_EQ leaves just the helper; the calling test goes on with the failure
  // recorded.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The pointer leads into the listing, so the listing must outlive it. Null means that no entry has
// the name.
const Json* entry_named(const Json& listing, const std::string& name) {
  for (const Json& entry : listing.at("entries"))
    if (entry.at("name") == name) return &entry;
  return nullptr;
}

TEST(FileList, FoldersFirstThenNamesWithoutCaseAndLinksDescribedByTheirTargets) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "B.txt", "bb");
  make_file(dir / "a.txt", "a");
  fs::create_directories(dir / "z");
  fs::create_directories(dir / "target");
  // The target is relative and resolves from the folder that holds the link, here dir.
  fs::create_directory_symlink("target", dir / "Link");
  fs::create_symlink("nothing-here", dir / "broken");
  make_file(dir / ".profile");
  make_file(dir / "archive.tar.GZ");
  make_file(dir / "Émile");
  make_file(dir / "éa");
  // Three different times tell whose time is reported: Link must show 1000000, its target's, while
  // broken has no target to ask and must show its own 3000000.
  set_times(dir / "target", 1000000);
  set_times(dir / "Link", 2000000);
  set_times(dir / "broken", 3000000);

  const auto answer = fm("fm_list", {{"path", dir.string()}});
  ASSERT_TRUE(answer) << answer.error();
  // Link sorts among the folders because its target is one. Without case, B.txt comes after
  // archive.tar.GZ, and Émile after éa, since É lower-cases to é and then a precedes m.
  EXPECT_EQ(names_of(*answer),
            (std::vector<std::string>{"Link", "target", "z", ".profile", "a.txt", "archive.tar.GZ", "B.txt",
                                      "broken", "éa", "Émile"}));
  EXPECT_EQ(answer->at("path"), dir.string());
  EXPECT_EQ(answer->at("parent"), dir.parent_path().string());

  const Json& link = *entry_named(*answer, "Link");
  EXPECT_EQ(link.at("dir"), true);
  EXPECT_EQ(link.at("link"), true);
  EXPECT_EQ(link.at("size"), 0);
  EXPECT_EQ(link.at("modified"), 1000000);
  EXPECT_EQ(link.at("path"), (dir / "Link").string());
  const Json& broken = *entry_named(*answer, "broken");
  EXPECT_EQ(broken.at("dir"), false);
  EXPECT_EQ(broken.at("link"), true);
  // A link that leads nowhere is described by itself, and the size of a symbolic link is the
  // length of its target text, here 12.
  EXPECT_EQ(broken.at("size"), std::string("nothing-here").size());
  EXPECT_EQ(broken.at("modified"), 3000000);
  const Json& profile = *entry_named(*answer, ".profile");
  EXPECT_EQ(profile.at("hidden"), true);
  // The dot that starts a hidden name does not start an extension.
  EXPECT_EQ(profile.at("ext"), "");
  EXPECT_EQ(entry_named(*answer, "archive.tar.GZ")->at("ext"), "gz");
  EXPECT_EQ(entry_named(*answer, "B.txt")->at("size"), 2);
  EXPECT_EQ(entry_named(*answer, "B.txt")->at("hidden"), false);
  for (const Json& entry : answer->at("entries")) {
    EXPECT_EQ(entry.size(), 10u) << entry;
    EXPECT_TRUE(entry.at("created").is_number_unsigned()) << entry;
  }
}

TEST(FileList, NamesThatAreNotUtf8AreListedByTheirBytes) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "caf\xff.TXT", "x");
  const auto answer = fm("fm_list", {{"path", dir.string()}});
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_EQ(answer->at("entries").size(), 1u);
  const Json& entry = answer->at("entries")[0];
  // The byte 0xff cannot occur in UTF-8 and is answered as U+FFFD. No file has that replaced name,
  // so the right size below shows that the entry was read by its raw bytes.
  EXPECT_EQ(entry.at("name"), "caf\uFFFD.TXT");
  EXPECT_EQ(entry.at("ext"), "txt");
  EXPECT_EQ(entry.at("size"), 1);
  EXPECT_EQ(entry.at("path"), dir.string() + "/caf\uFFFD.TXT");
}

// The answer as fm_list built it as a Json: each entry's entry_to_json in the order the folder
// lists them, sorted stably.
Json listing_as_json(const fs::path& folder) {
  Json entries = Json::array();
  // The iterator gives no particular order, so names that compare equal stay as the folder gave
  // them; the command has to read them in that same order for the texts to match.
  for (const auto& item : fs::directory_iterator(folder))
    entries.push_back(*entry_to_json(item.path().string()));
  // A reference to the array inside the Json, so the sort works in place.
  auto& array = entries.get_ref<Json::array_t&>();
  std::stable_sort(array.begin(), array.end(), compare_listing_entries);
  return {
      {"entries", std::move(entries)}, {"parent", folder.parent_path().string()}, {"path", folder.string()}};
}

TEST(FileList, TextIsWhatTheJsonAnswerWrote) {
  const fs::path dir = testing::fresh_tree();
  // Neither 0xff nor the encoded surrogate ed a0 80 is valid UTF-8. As a folder name it puts
  // invalid bytes into the path of each entry and of the listing itself.
  const fs::path odd = dir / "caf\xff folder \xed\xa0\x80";
  for (const fs::path& folder : {dir, odd}) {
    make_file(folder / "B.txt", "bb");
    make_file(folder / "b.TXT");
    // Quotes, backslashes, tabs and newlines need escapes in JSON, as do the control bytes 01 and
    // 1f in the next name; 7f does not.
    make_file(folder / "a \"quoted\" \\ back\tslash\n.md");
    make_file(folder / "\x01\x1f\x7f");
    make_file(folder / "Émile");
    // The capital sigma has two lower-case forms, one of them for the end of a word, so
    // lower-casing this name depends on position.
    make_file(folder / "ΟΔΟΣ.Tar.GZ");
    make_file(folder / "caf\xff.TXT");
    make_file(folder / ".profile");
    // Names alike in their first 8 and 16 bytes, and alike but for case.
    for (const char* name : {"Same-Sixteen-Byt", "same-sixteen-bytes-b", "same-sixteen-byt",
                             "Same-Sixteen-Bytes-A", "same-six", "Same-Six-"})
      make_file(folder / name);
    fs::create_directories(folder / "z");
    fs::create_directory_symlink("z", folder / "Link");
    fs::create_symlink("nothing-here", folder / "broken");
    // One time lies before the epoch and the next exceeds 2147483647, the largest signed 32-bit
    // count of seconds.
    set_times(folder / "B.txt", -86400);
    set_times(folder / "b.TXT", 4'102'444'800);
  }
  make_file(dir / "huge");
  // Five tebibytes need more than 32 bits; the shift is done in 64 bits because 5 << 40 would
  // overflow an int.
  fs::resize_file(dir / "huge", std::uint64_t{5} << 40);
  for (const fs::path& folder : {dir, odd})
    EXPECT_EQ(fm_text("fm_list", {{"path", folder.string()}}), to_json_text(listing_as_json(folder)))
        << folder;
}

TEST(FileEntry, TimesModesAndRootsAsTheEntryStands) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "old", "x");
  set_times(dir / "old", -86400);
  ::chmod((dir / "old").c_str(), 0444);
  auto old = entry_to_json((dir / "old").string());
  ASSERT_TRUE(old);
  // A time one day before the epoch is reported as 0, the same as the epoch itself.
  EXPECT_EQ(old->at("modified"), 0);
  EXPECT_EQ(old->at("readonly"), true) << "a mode property, also under root";
  make_file(dir / "epoch");
  set_times(dir / "epoch", 0);
  EXPECT_EQ(entry_to_json((dir / "epoch").string())->at("modified"), 0);
  EXPECT_EQ(entry_to_json((dir / "epoch").string())->at("readonly"), false);

  const auto root = entry_to_json("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->at("name"), "/");
  EXPECT_EQ(root->at("dir"), true);
  EXPECT_EQ(root->at("hidden"), false);
  fs::create_directories(dir / "x");
  // A path that ends in .. has no final name, so the whole path stands in for it, as with the root
  // above.
  EXPECT_EQ(entry_to_json((dir / "x" / "..").string())->at("name"), (dir / "x" / "..").string())
      << "no final name";
  EXPECT_FALSE(entry_to_json((dir / "missing").string()));
  EXPECT_FALSE(entry_to_json(""));
}

TEST(FileList, FoldersThatCannotBeListedAnswerTheSystemText) {
  const fs::path dir = testing::fresh_tree();
  make_file(dir / "file");
  const struct {
    std::string path;
    const char* answer;
  } cases[] = {
      {"", "error: No such file or directory (os error 2)"},
      {(dir / "missing").string(), "error: No such file or directory (os error 2)"},
      {(dir / "file").string(), "error: Not a directory (os error 20)"},
      {dir.string() + std::string("\0/file", 6), "error: Invalid argument (os error 22)"},
  };
  // The last path has a NUL byte inside, kept by the explicit length 6. Cut off at that byte it
  // would name the existing folder and be listed instead of refused.
  for (const auto& c : cases) EXPECT_EQ(text_of(fm("fm_list", {{"path", c.path}})), c.answer) << c.path;

  fs::create_directories(dir / "closed" / "inner");
  orvik::testing::run_without_dac([&] {
    ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
    EXPECT_EQ(text_of(fm("fm_list", {{"path", (dir / "closed").string()}})),
              "error: Permission denied (os error 13)");
  });
  ::chmod((dir / "closed").c_str(), 0755);
}

TEST(FileList, ParentsOfTheRootAndOfRelativePaths) {
  // The root has no parent and answers null, while the relative paths below have the empty text as
  // their parent.
  EXPECT_EQ(fm("fm_list", {{"path", "/"}})->at("parent"), nullptr);
  const fs::path dir = testing::fresh_tree();
  const fs::path before = fs::current_path();
  // The working directory belongs to the whole process, so it is put back at the end of the test.
  fs::current_path(dir);
  make_file(dir / "x" / "y");
  EXPECT_EQ(fm("fm_list", {{"path", "x"}})->at("parent"), "");
  EXPECT_EQ(fm("fm_list", {{"path", "x"}})->at("entries")[0].at("path"), "x/y");
  EXPECT_EQ(fm("fm_list", {{"path", "x//."}})->at("parent"), "");
  fs::current_path(before);
}

TEST(ListingOrder, ObjectsWithoutABooleanDirSortLast) {
  const Json folder = {{"dir", true}, {"name", "b"}}, file = {{"dir", false}, {"name", "A"}};
  const Json odd = {{"dir", 1}, {"name", "a"}}, bare = Json::object();
  EXPECT_TRUE(compare_listing_entries(folder, file));
  EXPECT_TRUE(compare_listing_entries(file, odd));
  EXPECT_TRUE(compare_listing_entries(bare, odd)) << "a missing name counts as the empty text";
  // An element must not sort before itself, or std::stable_sort has no valid ordering to work
  // with.
  EXPECT_FALSE(compare_listing_entries(odd, odd));
  EXPECT_TRUE(compare_listing_entries({{"dir", false}, {"name", "ab"}}, {{"dir", false}, {"name", "AbC"}}));
  // After the shared i, j is compared with U+0307 and comes first. Had the capital shrunk to i
  // alone, it would be a prefix of ij and sort before it.
  EXPECT_TRUE(compare_listing_entries({{"dir", false}, {"name", "ij"}}, {{"dir", false}, {"name", "\u0130"}}))
      << "U+0130 lower-cases to i and U+0307, not to i alone";
}

}  // namespace
}  // namespace orvik::file_manager
