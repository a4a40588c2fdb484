/*
 * Process records are written to JSON text directly, and these tests hold that text against what
 * the general JSON serializer makes of the same values. The records carry extreme counters,
 * invalid UTF-8, control characters and missing fields, where two writers are most likely to
 * differ. Each record is written alone first, and then a whole answer is built from a map of
 * records.
 */
#include "system_monitor/process_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace orvik::system_monitor {
namespace {

using platform::system_info::ProcessRecord;
using platform::system_info::ProcessState;

constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// A record whose every field says something: odd bytes in its texts, counters at their ends.
ProcessRecord full_record() {
  ProcessRecord record;
  record.pid = 4'294'967'295u;
  record.ppid = 1;
  // The name has 15 bytes, the most the kernel keeps of it. The program's file name begins with
  // the same bytes, so the entry shows the longer file name instead.
  record.name = "a-very-long-nam";
  record.exe = "/opt/a-very-long-name\xff \"x\"";
  // The last argument holds a control character and an encoded surrogate, which is not valid
  // UTF-8.
  record.cmd = {"/opt/a-very-long-name\xff", "--flag=\"q\"", "tab\there", "\x01\xed\xa0\x80"};
  record.uid = 1000;
  record.mem = u64_max;
  record.vmem = 0;
  record.cpu = 33.3f;
  record.read_bytes = u64_max;
  // The difference of the two counters is 18446744073709551614, which a signed or floating-point
  // number could not hold exactly.
  record.read_bytes_before = 1;
  record.written_bytes = 5;
  record.written_bytes_before = 9;  // a counter that went back: 0
  record.start = 1'700'000'000;
  record.run = 12;
  record.state = ProcessState::zombie;
  return record;
}

TEST(ProcessesText, IsWhatTheJsonAnswerWrote) {
  // User 1001 is listed without a name and user 4242 is not listed at all. Both must give null.
  const UserNames users = {{1000, "Jürgen\xff"}, {1001, std::nullopt}};
  ProcessRecord bare;
  bare.pid = 7;
  bare.name = "";
  bare.uid = 1001;  // listed without a name: null
  // JSON has no infinity and no NaN, so both are written as null.
  bare.cpu = std::numeric_limits<float>::infinity();
  ProcessRecord unknown_owner = full_record();
  unknown_owner.uid = 4242;
  unknown_owner.exe = std::nullopt;
  unknown_owner.cpu = std::nanf("");
  unknown_owner.state = ProcessState::running;

  // full_record() written with a divisor of 4.
  const Json full_entry = {{"cmd", "/opt/a-very-long-name\xff --flag=\"q\" tab\there \x01\xed\xa0\x80"},
                           {"cpu", static_cast<double>(33.3f / 4.0f)},
                           {"exe", "/opt/a-very-long-name\xff \"x\""},
                           {"mem", u64_max},
                           {"name", "a-very-long-name\xff \"x\""},
                           {"pid", 4'294'967'295u},
                           {"ppid", 1},
                           {"read", u64_max - 1},
                           {"run", 12},
                           {"start", 1'700'000'000},
                           {"status", "zombie"},
                           {"user", "Jürgen\xff"},
                           {"vmem", 0},
                           {"written", 0}};
  // The entry is taken by value, so the changes go into a copy and the expected entry of the first
  // case stays whole.
  const auto with = [](Json entry, const Json& changes) {
    entry.update(changes);
    return entry;
  };
  // In the last case the program path is unknown, so the name stays cut at 15 bytes. The load is
  // divided as a float and only then widened, as in the expected 33.3f / 4.0f, because dividing as
  // a double could give other digits.
  const struct {
    const char* what;
    ProcessRecord record;
    float divisor;
    Json entry;
  } cases[] = {
      {"every field", full_record(), 4.0f, full_entry},
      {"nothing known",
       bare,
       1.0f,
       {{"cmd", ""},
        {"cpu", nullptr},
        {"exe", nullptr},
        {"mem", 0},
        {"name", ""},
        {"pid", 7},
        {"ppid", nullptr},
        {"read", 0},
        {"run", 0},
        {"start", 0},
        {"status", "other"},
        {"user", nullptr},
        {"vmem", 0},
        {"written", 0}}},
      {"an owner not listed", unknown_owner, 1.0f,
       with(full_entry, {{"cpu", nullptr},
                         {"exe", nullptr},
                         {"name", "a-very-long-nam"},
                         {"status", "running"},
                         {"user", nullptr}})},
  };
  std::map<std::uint32_t, ProcessRecord> records;
  Json entries = Json::array();
  for (const auto& c : cases) {
    JsonWriter out;
    write_process_entry(out, c.record, users, c.divisor);
    EXPECT_EQ(std::move(out).finish().text(), to_json_text(c.entry)) << c.what;
    // A whole answer has one divisor, so only the cases with divisor 1 are collected. The map
    // sorts by process id, and the cases come in that order too, 7 before 4294967295, so both
    // lists line up.
    if (c.divisor == 1.0f && records.emplace(c.record.pid, c.record).second) entries.push_back(c.entry);
  }
  EXPECT_EQ(processes_answer(records, users, 1.0f, 42).text(),
            to_json_text(Json{{"processes", entries}, {"self", 42}}));
  // Without records the list is still present, as an empty array.
  EXPECT_EQ(processes_answer({}, users, 1.0f, 42).text(), R"({"processes":[],"self":42})");
}

}  // namespace
}  // namespace orvik::system_monitor
