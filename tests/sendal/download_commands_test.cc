/*
 * Drives the download commands through a headless app and checks three things after each step: the
 * answer, the file on disk and the slot in the app's state. A begin makes the file and fills a
 * slot, chunks append decoded bytes to it, and a cancel clears the catalogue slot. Updates and
 * catalogue downloads use separate slots and separate folders under TMPDIR, so several tests run
 * both and check that neither disturbs the other. The later tests put links, foreign folders and
 * FIFOs in the way.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "sendal/download_slot.h"
#include "sendal/update_progress.h"
#include "test_support.h"

namespace orvik::sendal::test {
namespace {

fs::path tmp() { return fs::path(std::getenv("TMPDIR")); }

std::string text_of(const Result<Json>& answer) {
  return answer ? to_json_text(*answer) : "error: " + answer.error();
}

// Returns a copy taken while the lock is held. The lock is a temporary that ends with the return,
// so a test can go on sending commands that lock the same slot.
template <class Slot>
DownloadSlot slot_of(const DownloadApp& d) {
  return *d.app->states().get<Slot>()->lock();
}

class DownloadCommands : public ::testing::Test {
 protected:
  // Both folders have fixed names, so files left by an earlier test would otherwise still be
  // there. Tests that plant something at those names rely on this too.
  void SetUp() override {
    fs::remove_all(tmp() / "orvik-update");
    fs::remove_all(tmp() / "orvik-sendal");
  }
  DownloadApp d = make_download_app(InstallerKeys{});
};

TEST_F(DownloadCommands, BeginCreatesTheCleanedFileInThePrivateFolderOfItsSlot) {
  auto update = d.invoke("orvik_update_begin", {{"filename", "../../Setup (1).EXE"}, {"total", 10}});
  ASSERT_TRUE(update) << update.error();
  EXPECT_EQ(*update, (tmp() / "orvik-update" / "Setup1.EXE").string());
  auto catalogue = d.invoke("orvik_sendal_begin", {{"filename", "tool.deb"}});
  ASSERT_TRUE(catalogue) << catalogue.error();
  EXPECT_EQ(*catalogue, (tmp() / "orvik-sendal" / "tool.deb").string());
  EXPECT_EQ(fs::file_size(update->get<std::string>()), 0u);
  EXPECT_EQ(fs::status(tmp() / "orvik-update").permissions(), fs::perms::owner_all);
  EXPECT_EQ(slot_of<UpdateSlot>(d).total, 10u);
  EXPECT_EQ(slot_of<CatalogueSlot>(d).path, fs::path(catalogue->get<std::string>()));

  // A refused begin must not touch the slot: its path is still the first download's after both
  // errors.
  EXPECT_EQ(text_of(d.invoke("orvik_update_begin", {{"filename", "notes.txt"}})),
            "error: unsupported installer kind");
  EXPECT_EQ(text_of(d.invoke("orvik_update_begin", {{"filename", "dir/"}})), "error: bad installer name");
  EXPECT_EQ(slot_of<UpdateSlot>(d).path, fs::path(update->get<std::string>()));
}

TEST_F(DownloadCommands, TotalOmittedNullOrZeroAllStoreZero) {
  for (const Json& body : {Json{{"filename", "a.exe"}}, Json{{"filename", "a.exe"}, {"total", nullptr}},
                           Json{{"filename", "a.exe"}, {"total", 0}}}) {
    // A total of 5 is stored first, so the zero read below proves that the second begin overwrote
    // it.
    d.invoke("orvik_update_begin", {{"filename", "a.exe"}, {"total", 5}});
    ASSERT_TRUE(d.invoke("orvik_update_begin", body));
    EXPECT_EQ(slot_of<UpdateSlot>(d).total, 0u) << body;
  }
  EXPECT_FALSE(d.invoke("orvik_update_begin", {{"filename", "a.exe"}, {"total", -1}}));
}

TEST_F(DownloadCommands, BeginAgainEmptiesTheSameFileAndLeavesAnotherOnDisk) {
  ASSERT_TRUE(d.download("orvik_update_begin", "first.exe", "0123456789"));
  ASSERT_TRUE(d.download("orvik_update_begin", "second.exe", "abc"));
  EXPECT_EQ(read_file(tmp() / "orvik-update" / "first.exe"), "0123456789");
  EXPECT_EQ(slot_of<UpdateSlot>(d).written, 3u);
  // A new file, not the old one emptied: whoever still reads the old one keeps its bytes.
  const int reader = ::open((tmp() / "orvik-update" / "second.exe").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(d.invoke("orvik_update_begin", {{"filename", "second.exe"}}));
  EXPECT_EQ(read_file(tmp() / "orvik-update" / "second.exe"), "");
  EXPECT_EQ(slot_of<UpdateSlot>(d).written, 0u);
  // Four zeroed bytes for a three-byte read, so the last one ends the string for the comparison.
  char kept[4] = {};
  EXPECT_EQ(::pread(reader, kept, 3, 0), 3);
  EXPECT_STREQ(kept, "abc");
  ::close(reader);
}

TEST_F(DownloadCommands, ChunksDecodeFirstThenAppendUnderTheSlot) {
  // No download has begun yet, still the answer is about the base64. That shows the data is
  // decoded before the slot is looked at.
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_chunk", {{"data", "QUJD-"}})), "error: bad base64");
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_chunk", {{"data", "QUJD"}})), "error: no download in progress");
  EXPECT_EQ(text_of(d.invoke("orvik_update_chunk", {{"data", "QUJD"}})), "error: no download in progress");
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_chunk", Json::object())),
            "error: invalid args `data` for command `orvik_sendal_chunk`: command orvik_sendal_chunk missing "
            "required key data");

  auto path = d.invoke("orvik_sendal_begin", {{"filename", "x.deb"}});
  ASSERT_TRUE(path);
  // Each answer is the running count of bytes written. QUJD gives ABC (3), and the spaced-out REVG
  // gives DEF (6). Empty or blank data adds nothing. SA== gives H (7) and whatever follows the
  // padding is ignored. SUo without padding gives IJ (9), while a lone S holds six bits, too few
  // for a byte. A byte outside the alphabet is an error and leaves the count alone.
  const struct {
    const char* data;
    const char* answer;
  } steps[] = {
      {"QUJD", "3"},
      {" R\tE\r\nV G", "6"},
      {"", "6"},
      {"  \n", "6"},
      {"SA==!!not base64 after the end", "7"},
      {"SUo", "9"},
      {"S", "9"},
      {"\x80", "error: bad base64"},
  };
  for (const auto& step : steps)
    EXPECT_EQ(text_of(d.invoke("orvik_sendal_chunk", {{"data", step.data}})), step.answer) << step.data;
  EXPECT_EQ(read_file(path->get<std::string>()), "ABCDEFHIJ");

  // A chunk opens the file that begin made and does not create one, so a deleted file is an error,
  // stays gone and leaves the count at 9.
  fs::remove(path->get<std::string>());
  auto gone = d.invoke("orvik_sendal_chunk", {{"data", "QUJD"}});
  EXPECT_EQ(text_of(gone), "error: No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(path->get<std::string>()));
  EXPECT_EQ(slot_of<CatalogueSlot>(d).written, 9u);
}

TEST_F(DownloadCommands, UpdateChunksReportProgressOnlyWhenTheyAppend) {
  ASSERT_TRUE(d.invoke("orvik_update_begin", {{"filename", "u.exe"}, {"total", 200}}));
  ASSERT_TRUE(d.invoke("orvik_update_chunk", {{"data", "QQ=="}}));
  // Neither this refused chunk nor the catalogue chunk below may emit an event, which is why two
  // events are expected from four chunks.
  ASSERT_FALSE(d.invoke("orvik_update_chunk", {{"data", "*"}}));
  ASSERT_TRUE(d.invoke("orvik_sendal_begin", {{"filename", "c.deb"}}));
  ASSERT_TRUE(d.invoke("orvik_sendal_chunk", {{"data", "QQ=="}}));
  // Beginning again without a total resets both numbers, so the next event has received 3, total 0
  // and percent -1, the value for an unknown total.
  ASSERT_TRUE(d.invoke("orvik_update_begin", {{"filename", "u.exe"}}));
  ASSERT_TRUE(d.invoke("orvik_update_chunk", {{"data", "QUJD"}}));
  // The page gets the keys in the record's own order.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"orvik://update-progress", R"({"received":1,"total":200,"percent":1})"},
      {"orvik://update-progress", R"({"received":3,"total":0,"percent":-1})"},
  };
  EXPECT_EQ(d.app->emitted_texts(), expected);
}

TEST(UpdateProgress, PercentRoundsHalfAwayFromZeroAndStopsAtAHundred) {
  // One of 200 is 0.5 and rounds up to 1, while 1 of 201 is just below a half and gives 0. A total
  // of zero gives -1, and more than the total stops at 100. The largest received value would
  // overflow 64 bits if it were simply multiplied by 100.
  const struct {
    std::uint64_t received, total;
    std::int32_t percent;
  } cases[] = {
      {5, 0, -1}, {0, 0, -1}, {1, 200, 1},     {1, 201, 0}, {199, 200, 100},
      {1, 3, 33}, {2, 3, 67}, {300, 200, 100}, {0, 5, 0},   {UINT64_MAX, 1, 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(update_percent(c.received, c.total), c.percent) << c.received << "/" << c.total;
  EXPECT_EQ(to_json_text(to_json(update_progress(1, 3))), R"({"received":1,"total":3,"percent":33})");
}

TEST_F(DownloadCommands, CancelDeletesTheFileAndEmptiesOnlyTheCatalogueSlot) {
  // Cancelling with nothing begun is no error and answers the same null as a real cancel.
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_cancel")), "null");
  auto path = d.download("orvik_sendal_begin", "c.deb", "abc", 3);
  ASSERT_TRUE(d.download("orvik_update_begin", "u.exe", "abc"));
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_cancel")), "null");
  EXPECT_FALSE(fs::exists(path->get<std::string>()));
  const auto slot = slot_of<CatalogueSlot>(d);
  EXPECT_FALSE(slot.path);
  // Both are unsigned, so one check of the sum covers the two of them.
  EXPECT_EQ(slot.total + slot.written, 0u);
  EXPECT_TRUE(fs::is_directory(tmp() / "orvik-sendal"));
  EXPECT_EQ(slot_of<UpdateSlot>(d).written, 3u);
  EXPECT_EQ(text_of(d.invoke("orvik_sendal_chunk", {{"data", "QQ=="}})), "error: no download in progress");
}

// Another local user can put anything at the folder's fixed name before the shell makes it.
TEST_F(DownloadCommands, APlantedLinkFileOrForeignFolderIsNeverUsed) {
  const auto victim = fresh_test_folder("victim-");
  write_file(victim / "a.exe", "precious");
  const auto folder = tmp() / "orvik-update";
  // Each plant takes the folder's own name: a link to a folder elsewhere, then a plain file.
  std::vector<std::function<void()>> plants{
      [&] { fs::create_directory_symlink(victim, folder); },
      [&] { write_file(folder, "a file"); },
  };
  // Only root can make a folder that belongs to someone else.
  if (::geteuid() == 0) {
    plants.push_back([&] {
      fs::create_directory(folder);
      ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    });
  }
  for (const auto& plant : plants) {
    fs::remove_all(folder);
    plant();
    EXPECT_EQ(text_of(d.invoke("orvik_update_begin", {{"filename", "a.exe"}})),
              "error: download folder is not private");
    // No begin has succeeded in this test yet, so a path here would mean a refused one had filled
    // the slot.
    EXPECT_FALSE(slot_of<UpdateSlot>(d).path);
  }
  EXPECT_EQ(read_file(victim / "a.exe"), "precious");

  // A folder of the user's own is tightened; a link at the file's name inside it is not followed.
  fs::remove_all(folder);
  fs::create_directory(folder);
  // The folder starts out open to the group and readable by others, so the check for owner_all
  // below shows that begin changed it.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read);
  fs::create_symlink(victim / "a.exe", folder / "a.exe");
  ASSERT_TRUE(d.download("orvik_update_begin", "a.exe", "new"));
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  // symlink_status looks at the name itself. Plain status would follow a link and report the
  // victim as a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "a.exe")));
  EXPECT_EQ(read_file(folder / "a.exe"), "new");
  EXPECT_EQ(read_file(victim / "a.exe"), "precious");
}

// Something other than a regular file put at a download's name must not hold the main thread:
// opening a FIFO for writing waits for a reader.
TEST_F(DownloadCommands, AFifoAtTheNameAnswersAtOnce) {
  const auto file = tmp() / "orvik-sendal" / "tool.deb";
  // Runs a command on another thread and gives it five seconds, so a blocked open shows as a
  // failure and not as a test run that stands still.
  auto with_limit = [](auto command) {
    auto answer = std::async(std::launch::async, command);
    if (answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return text_of(answer.get());
    ADD_FAILURE() << "the command waits on the FIFO";
    // The destructor of a future from std::async waits for its task. Moving it into a detached
    // thread lets this function return while the command still hangs.
    std::thread([answer = std::move(answer)]() mutable { answer.wait(); }).detach();
    return std::string("hung");
  };
  ASSERT_TRUE(d.invoke("orvik_sendal_begin", {{"filename", "tool.deb"}}));
  const auto chunk = [&] { return d.invoke("orvik_sendal_chunk", {{"data", base64("bytes")}}); };

  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // Error 6 is what a non-blocking open for writing gives on a FIFO that nobody reads.
  EXPECT_EQ(with_limit(chunk), "error: No such device or address (os error 6)") << "no reader";
  // O_NONBLOCK lets this open return without a writer. With a reader present the command's own
  // open can succeed, so the refusal must come from looking at the kind of file.
  const int reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(with_limit(chunk), "error: not a regular file") << "with a reader";
  ::close(reader);
  EXPECT_EQ(slot_of<CatalogueSlot>(d).written, 0u);

  // A begin makes a regular file of its own in the FIFO's place.
  EXPECT_EQ(with_limit([&] {
              return d.invoke("orvik_sendal_begin", {{"filename", "tool.deb"}});
            }),
            "\"" + file.string() + "\"");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
  // The count starts afresh with the new file, so the five bytes of the chunk answer 5.
  EXPECT_EQ(text_of(chunk()), "5");
}

}  // namespace
}  // namespace orvik::sendal::test
