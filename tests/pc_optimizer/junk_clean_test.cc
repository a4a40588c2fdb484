/*
 * Runs a table of cases through a scan, a clean and a second scan, and compares the answers and
 * the resulting folder tree with what each case expects. A case's `arrange` fills a fresh set of
 * folders, changes the environment variables where it needs to, and returns the expected lines, in
 * which `~` stands for the test's root. The loop at the end then checks rules that hold for every
 * case, such as the order of the items and the survival of the source folders.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "junk_folders.h"
#include "optimizer_app.h"
#include "pc_optimizer/junk_sources.h"

namespace orvik::pc_optimizer::testing {
namespace {

using orvik::testing::read_file;

// A scan line is type, path and length, with "dir" instead of a length for a folder. Tree lines
// are relative to the test's root, end in "/" for a folder and show a link's target after "->";
// the folders that every test starts with are not among them.
struct Expected {
  std::vector<std::string> scan;     // scan_lines, in any order
  std::vector<std::string> cleaned;  // cleaned_lines, in any order
  std::vector<std::string> after;    // the tree after the clean
};

// The expectation is computed by a function, not stored, because some cases depend on the machine
// or on the user running the test.
struct JunkCase {
  const char* what;
  std::function<Expected(JunkFolders&)> arrange;
};

std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Keeps the order of the answer, which the order checks in the test rely on.
std::vector<std::string> names_of(const Json& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.at("name").get<std::string>());
  return names;
}

// Binding creates the socket's file, and closing the descriptor leaves it there. The path must be
// shorter than `sun_path`, so that the zeroed address still ends it with a NUL. ASSERT returns
// from the function without a value, so this has to return void.
void make_socket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.native().size(), sizeof address.sun_path);
  std::copy(path.native().begin(), path.native().end(), address.sun_path);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

const JunkCase junk_cases[] = {
    {"only the temporary folder when the four variables are unset",
     [](JunkFolders& f) {
       // Log and cache both hold something a scan would list, so their absence from the result
       // comes from the unset variables; the cache is found through HOME.
       f.file(f.tmp / "a.tmp", 3);
       f.file(f.logs / "a.log");
       fs::create_directory(f.cache / "c");
       for (const char* name : {"HOME", "LOGS_DIR", "THUMBNAILS_DIR", "BROWSER_CACHE_DIR"})
         f.env.set(name, std::nullopt);
       return Expected{{"temp ~/tmp/a.tmp 3"},
                       {"~/tmp/a.tmp -> ~/recycle/a.tmp"},
                       {"home/.cache/c/", "logs/a.log", "recycle/a.tmp"}};
     }},
    {"every source, each with its own word",
     [](JunkFolders& f) {
       // Each file has a length of its own, 1 to 4, so an item listed under another source's word
       // would not match.
       f.file(f.tmp / "t", 1);
       fs::create_directory(f.cache / "c");
       f.file(f.logs / "l", 2);
       f.file(f.thumbnails / "th", 3);
       f.file(f.browser / "b", 4);
       return Expected{{"temp ~/tmp/t 1", "cache ~/home/.cache/c dir", "log ~/logs/l 2",
                        "thumbnail ~/thumbnails/th 3", "browser_cache ~/browser/b 4"},
                       {"~/tmp/t -> ~/recycle/t", "~/home/.cache/c -> ~/recycle/c", "~/logs/l -> ~/recycle/l",
                        "~/thumbnails/th -> ~/recycle/th", "~/browser/b -> ~/recycle/b"},
                       {"recycle/b", "recycle/c/", "recycle/l", "recycle/t", "recycle/th"}};
     }},
    {"the temporary folder's sub-folders, what they hold and links to folders stay",
     [](JunkFolders& f) {
       // From the temporary folder only loose files are taken, the reverse of the cache in the
       // next case, where only folders are.
       f.file(f.tmp / "orvik-update" / "x.AppImage");
       fs::create_directory_symlink(f.cache, f.tmp / "to-cache");
       f.file(f.tmp / "b.tmp", 5);
       return Expected{{"temp ~/tmp/b.tmp 5"},
                       {"~/tmp/b.tmp -> ~/recycle/b.tmp"},
                       {"recycle/b.tmp", "tmp/orvik-update/", "tmp/orvik-update/x.AppImage",
                        "tmp/to-cache -> ~/home/.cache"}};
     }},
    {"the cache's folders move whole, its loose files stay",
     [](JunkFolders& f) {
       f.file(f.cache / "fonts" / "f.cache", 9);
       f.file(f.cache / "loose.bin");
       return Expected{{"cache ~/home/.cache/fonts dir"},
                       {"~/home/.cache/fonts -> ~/recycle/fonts"},
                       {"home/.cache/loose.bin", "recycle/fonts/", "recycle/fonts/f.cache"}};
     }},
    {"a link to a file is listed with its target's length and moves as a link; a broken one stays",
     [](JunkFolders& f) {
       // The listed 11 is the target's length, not the link's own. The move renames the link
       // alone, so outside.txt stays where it is.
       fs::create_symlink(f.file(f.root / "outside.txt", 11), f.logs / "link.log");
       fs::create_symlink(f.root / "missing", f.logs / "broken.log");
       return Expected{{"log ~/logs/link.log 11"},
                       {"~/logs/link.log -> ~/recycle/link.log"},
                       {"logs/broken.log -> ~/missing", "outside.txt", "recycle/link.log -> ~/outside.txt"}};
     }},
    {"a link to a folder of the user's in the cache moves, its target stays",
     [](JunkFolders& f) {
       // `parent_path` turns the made file real/x into its folder, the link's target. A link to a
       // folder counts as a folder in the cache.
       fs::create_directory_symlink(f.file(f.root / "real" / "x").parent_path(), f.cache / "linked");
       return Expected{{"cache ~/home/.cache/linked dir"},
                       {"~/home/.cache/linked -> ~/recycle/linked"},
                       {"real/", "real/x", "recycle/linked -> ~/real"}};
     }},
    {"a link to a file that another user owns moves as a link, its target untouched",
     [](JunkFolders& f) {
       // As root a file of ours given away; otherwise a system file, which root owns.
       fs::path theirs = "/etc/passwd";
       // Only root may give a file away, hence the two ways to get a target with another owner.
       if (geteuid() == 0) {
         theirs = f.file(f.root / "theirs.txt", 7);
         EXPECT_EQ(chown(theirs.c_str(), other_user, other_user), 0);
       }
       fs::create_symlink(theirs, f.logs / "theirs.log");
       // Read at run time, since the length of /etc/passwd differs from machine to machine.
       const std::string length = std::to_string(fs::file_size(theirs));
       Expected expected{{"log ~/logs/theirs.log " + length},
                         {"~/logs/theirs.log -> ~/recycle/theirs.log"},
                         {"recycle/theirs.log -> " + f.short_text(theirs)}};
       // Only as root does the target lie inside the test's root, where the tree lists it.
       if (geteuid() == 0) expected.after.insert(expected.after.begin(), "theirs.txt");
       return expected;
     }},
    {"a FIFO, a socket, a link to /dev/null and a FIFO for a source are passed over at once",
     [](JunkFolders& f) {
       // Opening a FIFO for reading waits for a writer, so a scan that opened one of these would
       // hang here instead of failing.
       EXPECT_EQ(mkfifo((f.tmp / "fifo").c_str(), 0600), 0);
       make_socket(f.tmp / "sock");
       fs::create_symlink("/dev/null", f.tmp / "null");
       EXPECT_EQ(mkfifo((f.root / "logs-fifo").c_str(), 0600), 0);
       f.env.set("LOGS_DIR", (f.root / "logs-fifo").native());
       return Expected{{}, {}, {"logs-fifo", "tmp/fifo", "tmp/null -> /dev/null", "tmp/sock"}};
     }},
    {"a loop link is passed over",
     [](JunkFolders& f) {
       // The link names itself, so following it ends in an error and never reaches a file.
       fs::create_symlink("loop.log", f.logs / "loop.log");
       return Expected{{}, {}, {"logs/loop.log -> loop.log"}};
     }},
    {"a taken name gets the first free number; what was there stays",
     [](JunkFolders& f) {
       // Numbers start at 2 and go before the extension. a.log becomes "a (2).log"; for b.txt, "b
       // (2).txt" is taken as well, so it becomes "b (3).txt".
       orvik::testing::write_file(f.recycle / "a.log", "old");
       f.file(f.recycle / "b (2).txt");
       f.file(f.recycle / "b.txt");
       f.file(f.logs / "a.log", 3);
       f.file(f.logs / "b.txt", 2);
       return Expected{
           {"log ~/logs/a.log 3", "log ~/logs/b.txt 2"},
           {"~/logs/a.log -> ~/recycle/a (2).log", "~/logs/b.txt -> ~/recycle/b (3).txt"},
           {"recycle/a (2).log", "recycle/a.log", "recycle/b (2).txt", "recycle/b (3).txt", "recycle/b.txt"}};
     }},
    {"RECYCLE_BIN unset moves nothing",
     [](JunkFolders& f) {
       // The scan does not need the recycle folder: the file is still listed, and only the clean
       // has nowhere to put it.
       f.file(f.logs / "a.log");
       f.env.set("RECYCLE_BIN", std::nullopt);
       return Expected{{"log ~/logs/a.log 1"}, {}, {"logs/a.log"}};
     }},
    {"RECYCLE_BIN empty moves nothing (it would otherwise be the root)",
     [](JunkFolders& f) {
       // An empty folder joined to the name with a slash would be a path directly under "/", so
       // the file's name is one that would stand out there.
       f.file(f.logs / "orvik-junk-test-never-at-the-root.log");
       f.env.set("RECYCLE_BIN", "");
       return Expected{{"log ~/logs/orvik-junk-test-never-at-the-root.log 1"},
                       {},
                       {"logs/orvik-junk-test-never-at-the-root.log"}};
     }},
    {"RECYCLE_BIN not UTF-8 moves nothing",
     [](JunkFolders& f) {
       f.file(f.logs / "a.log");
       // The folder does exist, so it is the name alone that keeps the clean from using it.
       fs::create_directory(f.root / "bin\xff");
       f.env.set("RECYCLE_BIN", (f.root / "bin\xff").native());
       return Expected{{"log ~/logs/a.log 1"}, {}, {"bin\xff/", "logs/a.log"}};
     }},
    {"RECYCLE_BIN naming a missing folder moves nothing",
     [](JunkFolders& f) {
       f.file(f.logs / "a.log");
       f.env.set("RECYCLE_BIN", (f.root / "nowhere").native());
       return Expected{{"log ~/logs/a.log 1"}, {}, {"logs/a.log"}};
     }},
    {"RECYCLE_BIN naming a file moves nothing",
     [](JunkFolders& f) {
       f.file(f.logs / "a.log");
       f.env.set("RECYCLE_BIN", f.file(f.root / "bin.file").native());
       return Expected{{"log ~/logs/a.log 1"}, {}, {"bin.file", "logs/a.log"}};
     }},
    {"moved_to joins with a slash even after one",
     [](JunkFolders& f) {
       f.file(f.logs / "a.log");
       // The reported text keeps both slashes, while the system takes them as one, so the file
       // lands in recycle/a.log.
       f.env.set("RECYCLE_BIN", f.recycle.native() + "/");
       return Expected{{"log ~/logs/a.log 1"}, {"~/logs/a.log -> ~/recycle//a.log"}, {"recycle/a.log"}};
     }},
    {"moved_to joins with a slash whatever separators the folder's name holds",
     [](JunkFolders& f) {
       f.file(f.logs / "a.log");
       // On Linux a backslash is an ordinary character in a name, so this is one folder, and a
       // slash is still added after its last backslash.
       fs::create_directory(f.root / "C:\\Recycle\\");
       f.env.set("RECYCLE_BIN", (f.root / "C:\\Recycle\\").native());
       return Expected{{"log ~/logs/a.log 1"},
                       {"~/logs/a.log -> ~/C:\\Recycle\\/a.log"},
                       {"C:\\Recycle\\/", "C:\\Recycle\\/a.log"}};
     }},
    {"relative folders are used from the working folder and stay relative",
     [](JunkFolders& f) {
       f.file(f.logs / "a.log");
       // The working folder belongs to the whole process. From here "logs" and "./recycle" lead
       // into the test's root, and the answers repeat them as given, without the root in front.
       fs::current_path(f.root);
       f.env.set("LOGS_DIR", "logs").set("RECYCLE_BIN", "./recycle");
       return Expected{{"log logs/a.log 1"}, {"logs/a.log -> ./recycle/a.log"}, {"recycle/a.log"}};
     }},
    {"the recycle folder inside the cache is left out and takes the cache's folders",
     [](JunkFolders& f) {
       // The folder "bin" is at once an item of the cache and the place items go to; it cannot be
       // moved into itself, so even the scan leaves it out.
       fs::create_directory(f.cache / "bin");
       fs::create_directory(f.cache / "sub");
       f.env.set("RECYCLE_BIN", (f.cache / "bin").native());
       return Expected{{"cache ~/home/.cache/sub dir"},
                       {"~/home/.cache/sub -> ~/home/.cache/bin/sub"},
                       {"home/.cache/bin/", "home/.cache/bin/sub/"}};
     }},
    {"a link to the recycle folder is left out",
     [](JunkFolders& f) {
       // The link has another path than the recycle folder, so it is recognised by where it leads,
       // not by its name.
       fs::create_directory_symlink(f.recycle, f.cache / "to-bin");
       return Expected{{}, {}, {"home/.cache/to-bin -> ~/recycle"}};
     }},
    {"a folder holding the recycle folder stays",
     [](JunkFolders& f) {
       // The system refuses to rename a folder into one of its own sub-folders. So "sub" is
       // listed, unlike the recycle folder itself, but the clean does not report it as moved.
       fs::create_directories(f.cache / "sub" / "bin");
       f.env.set("RECYCLE_BIN", (f.cache / "sub" / "bin").native());
       return Expected{{"cache ~/home/.cache/sub dir"}, {}, {"home/.cache/sub/", "home/.cache/sub/bin/"}};
     }},
    {"a recycle folder that is a source leaves that source out",
     [](JunkFolders& f) {
       // What already lies in the recycle folder is not junk again: a.log is neither listed nor
       // renamed, while t.tmp arrives beside it.
       f.file(f.logs / "a.log");
       f.file(f.tmp / "t.tmp");
       f.env.set("RECYCLE_BIN", f.logs.native());
       return Expected{{"temp ~/tmp/t.tmp 1"}, {"~/tmp/t.tmp -> ~/logs/t.tmp"}, {"logs/a.log", "logs/t.tmp"}};
     }},
    {"names that are not UTF-8 or hold a line break",
     [](JunkFolders& f) {
       // Only the reported text gets U+FFFD in place of the bad byte; the file itself keeps its
       // raw name after the move, as the tree shows. A line break is kept in both.
       f.file(f.logs / "\xff.log", 2);
       f.file(f.logs / "line\nbreak.log", 4);
       return Expected{{"log ~/logs/\uFFFD.log 2", "log ~/logs/line\nbreak.log 4"},
                       {"~/logs/\uFFFD.log -> ~/recycle/\uFFFD.log",
                        "~/logs/line\nbreak.log -> ~/recycle/line\nbreak.log"},
                       {"recycle/line\nbreak.log", "recycle/\xff.log"}};
     }},
};

// Beside the case's own lines: the clean moved exactly what it reports, in the scan's order; a
// second scan lists exactly what stayed; the folders made for the test are all still there.
TEST(JunkScanAndClean, Cases) {
  for (const auto& c : junk_cases) {
    SCOPED_TRACE(c.what);
    JunkFolders f;
    const Expected expected = c.arrange(f);
    const OptimizerApp app;
    const Json scan = app.answer("opt_scan_junk");
    const auto scan_lines = f.scan_lines(scan);  // before the clean moves the folders they lead to
    const Json cleaned = app.answer("opt_clean");
    const Json rescan = app.answer("opt_scan_junk");

    // The order within a folder is up to the file system, so lines are compared sorted; order is
    // checked separately below.
    EXPECT_EQ(sorted(scan_lines), sorted(expected.scan));
    EXPECT_EQ(sorted(f.cleaned_lines(cleaned)), sorted(expected.cleaned));
    EXPECT_EQ(f.tree(), sorted(expected.after));

    const auto listed = names_of(scan.at("junk"));
    const auto moved = names_of(cleaned.at("cleaned"));
    // Whatever was listed but not moved must be listed again. With "sub" listed and nothing moved,
    // the second scan has to give "sub" once more.
    std::vector<std::string> stayed;
    std::copy_if(listed.begin(), listed.end(), std::back_inserter(stayed), [&](const std::string& name) {
      return std::find(moved.begin(), moved.end(), name) == moved.end();
    });
    EXPECT_EQ(sorted(names_of(rescan.at("junk"))), sorted(stayed));
    // The search resumes after the last match, so the moved names must follow the scan's order,
    // with gaps allowed: for a, b, c listed, a then c passes and c then a fails.
    auto at = listed.begin();
    for (const auto& name : moved) {
      at = std::find(at, listed.end(), name);
      // Has to be an ASSERT, since stepping past the end below would be undefined.
      ASSERT_NE(at, listed.end()) << name << " is not where the scan lists it";
      ++at;
    }
    // The index only moves forward, so an item whose type belongs to an earlier source than the
    // one before it runs off the end of the list and fails.
    std::size_t source = 0;
    for (const auto& item : scan.at("junk")) {
      while (source < JUNK_SOURCES.size() && JUNK_SOURCES[source].type != item.at("type").get<std::string>())
        ++source;
      EXPECT_LT(source, JUNK_SOURCES.size()) << "out of the sources' order: " << item;
    }
    for (const auto& name : listed) EXPECT_FALSE(name.ends_with("/.") || name.ends_with("/..")) << name;
    // `symlink_status` does not follow links, so a link left in a folder's place would fail too.
    for (const auto& folder : {f.tmp, f.home, f.cache, f.logs, f.thumbnails, f.browser, f.recycle})
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder))) << folder;
  }
}

}  // namespace
}  // namespace orvik::pc_optimizer::testing
