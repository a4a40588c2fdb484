#include "util/numbered_name.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

struct NameCase {
  std::string_view name;
  std::string_view stem;
  std::optional<std::string_view> extension;
  std::string_view second;  // numbered_name(name, 2)
};

TEST(NumberedName, SplitsAtTheLastDotExceptALeadingOne) {
  const NameCase cases[] = {
      {"report.txt", "report", "txt", "report (2).txt"},
      {"archive.tar.gz", "archive.tar", "gz", "archive.tar (2).gz"},
      {"Report.LOG", "Report", "LOG", "Report (2).LOG"},
      {"New folder", "New folder", std::nullopt, "New folder (2)"},
      {".profile", ".profile", std::nullopt, ".profile (2)"},
      {"..", "..", std::nullopt, ".. (2)"},
      {".", ".", std::nullopt, ". (2)"},
      {"..x", ".", "x", ". (2).x"},
      {"ends.", "ends", "", "ends (2)."},
      {"", "", std::nullopt, " (2)"},
      {"caf\xc3\xa9.\xff", "caf\xc3\xa9", "\xff", "caf\xc3\xa9 (2).\xff"},
  };
  for (const NameCase& c : cases) {
    const NameParts parts = split_extension(c.name);
    EXPECT_EQ(parts.stem, c.stem) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
    EXPECT_EQ(numbered_name(c.name, 2), c.second) << c.name;
  }
  EXPECT_EQ(numbered_name("report.txt", last_free_number), "report (9999).txt");
}

}  // namespace
}  // namespace orvik
