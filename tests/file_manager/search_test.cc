/*
 * Runs fm_search over small trees on disk and checks which names it reports, in what order, and
 * when the answer calls itself complete. The fixture builds one tree of ten entries per test, and
 * its search helper sends the command through fm and returns the JSON. A separate test builds its
 * own tree and compares the answer's text with JSON assembled from entry_to_json. Several expected
 * counts follow from the exact tree in SetUp, so an entry added there changes them.
 */
#include "file_manager/search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "file_manager/file_entry.h"
#include "file_manager_test_app.h"
#include "support/no_dac.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

// Siblings come back in whatever order the file system lists them, so both sides are sorted before
// comparing; working on a copy keeps the caller's order for checks on position.
std::vector<std::string> sorted(std::vector<std::string> names) {
  std::ranges::sort(names);
  return names;
}

class FileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    make_file(root / "Annual-REPORT.pdf");
    make_file(root / "notes.txt");
    make_file(root / "b" / "report.txt");
    make_file(root / "a" / "x" / "REPORT");
    make_file(root / "a" / "ΟΔΟΣ.txt");
    make_file(root / "a" / "caf\xff report");
    // A link back to an ancestor: reported when it matches, never entered.
    fs::create_directory_symlink(root, root / "b" / "report-loop");
  }
  Json search(const std::string& query, std::optional<std::uint64_t> limit = std::nullopt) const {
    Json args = {{"root", root.string()}, {"query", query}};
    if (limit) args["limit"] = *limit;
    auto answer = fm("fm_search", args);
    EXPECT_TRUE(answer) << answer.error();
    return answer.value_or(Json());
  }

  fs::path root = testing::fresh_tree();
};

TEST_F(FileSearch, FindsNamesWithoutCaseDepthFirstNeverThroughLinks) {
  const Json found = search("REPORT");
  EXPECT_EQ(found.at("complete"), true);
  const auto names = names_of(found);
  EXPECT_EQ(sorted(names),
            sorted({"Annual-REPORT.pdf", "report.txt", "report-loop", "REPORT", "caf\uFFFD report"}));
  EXPECT_EQ(names[0], "Annual-REPORT.pdf") << "the root's entries come before any subfolder's";
  for (const Json& entry : found.at("entries")) {
    if (entry.at("name") == "report-loop") {
      EXPECT_EQ(entry.at("link"), true);
      EXPECT_EQ(entry.at("dir"), true);
    }
  }
  // The query is in lower case and the file name in capitals, so matching has to fold case beyond
  // ASCII.
  EXPECT_EQ(names_of(search("οδοσ")), std::vector<std::string>{"ΟΔΟΣ.txt"});
  EXPECT_EQ(names_of(search("nothing matches this")), std::vector<std::string>{});
}

TEST_F(FileSearch, LimitsCutTheWalkAndSayItIsIncomplete) {
  // Every entry: 10 in the tree (the link's target is not walked).
  const Json all = search("");
  EXPECT_EQ(all.at("complete"), true);
  EXPECT_EQ(all.at("entries").size(), 10u);
  const Json first = search("", 3);
  EXPECT_EQ(first.at("complete"), false);
  const auto every_name = names_of(all);
  EXPECT_EQ(names_of(first), std::vector<std::string>(every_name.begin(), every_name.begin() + 3));
  // With ten entries, a limit of 10 stops the walk on the tenth match, before it can tell that
  // nothing follows. A limit of 11 is not reached, so the walk ends by itself.
  EXPECT_EQ(search("", 10).at("complete"), false) << "matches exactly at the limit";
  EXPECT_EQ(search("", 11).at("complete"), true);
  EXPECT_EQ(text_of(search("", 0)), R"({"complete":false,"entries":[]})");

  // The direct call sets max_visits, with a limit of 100 that ten entries cannot reach. A bound of
  // 4 cuts the walk, but a bound of 10 is still complete: unlike the limit, it may be met exactly.
  const Json bounded = parse_json_text(fm_search(root.string(), "", 100, {.max_visits = 4}).text());
  EXPECT_EQ(bounded.at("complete"), false);
  EXPECT_EQ(bounded.at("entries").size(), 4u);
  EXPECT_EQ(parse_json_text(fm_search(root.string(), "", 100, {.max_visits = 10}).text()).at("complete"),
            true);
}

TEST(FileSearchText, IsWhatTheJsonAnswerWrote) {
  // One match a folder, in folders that do not match: the order found is the folders' depth,
  // whatever order each folder lists in.
  const fs::path root = testing::fresh_tree();
  // The names hold quotes, a tab, a newline and a byte that is not valid UTF-8, so the two texts
  // agree only if both sides escape and replace them alike.
  const fs::path first = root / "Report \"1\"\t.txt", second = root / "d1" / "caf\xff-REPORT\n",
                 third = root / "d1" / "d2" / "report-ΟΔΟΣ";
  make_file(first, "12345");
  make_file(second);
  fs::create_directories(third / "inner");
  make_file(root / "d1" / "d2" / "other.txt");
  fs::create_directory_symlink(root, root / "d1" / "loop");
  const Json entries = {*entry_to_json(first.string()), *entry_to_json(second.string()),
                        *entry_to_json(third.string())};
  const struct {
    std::optional<std::uint64_t> limit;
    Json answer;
  } cases[] = {
      {std::nullopt, {{"complete", true}, {"entries", entries}}},
      {2, {{"complete", false}, {"entries", {entries[0], entries[1]}}}},
      {0, {{"complete", false}, {"entries", Json::array()}}},
  };
  for (const auto& c : cases) {
    Json args = {{"root", root.string()}, {"query", "report"}};
    if (c.limit) args["limit"] = *c.limit;
    EXPECT_EQ(fm_text("fm_search", args), to_json_text(c.answer)) << args;
  }
}

TEST_F(FileSearch, RootsThatCannotBeWalkedFindNothingAndBadLimitsAreRefused) {
  for (const std::string& bad : {std::string(), (root / "missing").string(), (root / "notes.txt").string(),
                                 root.string() + std::string("\0", 1)}) {
    EXPECT_EQ(text_of(fm("fm_search", {{"root", bad}, {"query", ""}})), R"({"complete":true,"entries":[]})");
  }
  // Cut at the NUL, this query would be `a` and match several names.
  EXPECT_EQ(text_of(fm("fm_search", {{"root", root.string()}, {"query", std::string("a\0", 2)}})),
            R"({"complete":true,"entries":[]})");
  EXPECT_EQ(
      fm("fm_search", {{"root", root.string()}, {"query", ""}, {"limit", nullptr}})->at("entries").size(),
      10u);
  // 1e3 is a whole number but is stored as floating point, so it is refused like 1.5.
  for (const Json& limit : {Json(-1), Json(1.5), Json("5"), Json(1e3)}) {
    EXPECT_TRUE(text_of(fm("fm_search", {{"root", root.string()}, {"query", ""}, {"limit", limit}}))
                    .starts_with("error: invalid args `limit` for command `fm_search`: "))
        << limit;
  }
}

TEST_F(FileSearch, FoldersThatCannotBeListedArePassedOver) {
  orvik::testing::run_without_dac([&] {
    // Mode 0 closes the folder only to a process bound by permission bits, hence the wrapper.
    // REPORT and the caf name lie below it and drop out, yet the answer stays complete.
    ASSERT_EQ(::chmod((root / "a").c_str(), 0), 0);
    const Json found = search("report");
    EXPECT_EQ(found.at("complete"), true);
    EXPECT_EQ(sorted(names_of(found)), sorted({"Annual-REPORT.pdf", "report.txt", "report-loop"}));
    EXPECT_EQ(names_of(search("a")).size(), 2u)
        << "the closed folder itself still matches: a, Annual-REPORT.pdf";
  });
  ::chmod((root / "a").c_str(), 0755);
}

}  // namespace
}  // namespace orvik::file_manager
