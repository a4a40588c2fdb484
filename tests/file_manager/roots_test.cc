/*
 * Checks the places and drives that fm_roots offers. Places are looked up first in user-dirs.dirs
 * below the configuration folder and then under the usual names in the home folder, and are
 * offered where a folder exists. Drives are read from a mount table, which one test replaces with
 * a file of its own by calling root_drives directly. The environment and the working directory
 * steer the result, so the tests set both themselves.
 */
#include "file_manager/roots.h"

#include <gtest/gtest.h>

#include "file_manager_test_app.h"
#include "support/fake_programs.h"
#include "support/scoped_env.h"

namespace orvik::file_manager {
namespace {

using namespace testing;

using orvik::testing::ScopedEnv;
using orvik::testing::write_file;

// One element of the places array, in the shape the command answers.
Json place(const std::string& id, const std::string& path) { return {{"id", id}, {"path", path}}; }

TEST(FileRoots, PlacesComeFromUserDirsThenTheUsualNamesWhereFoldersExist) {
  const fs::path home = testing::fresh_tree("home-");
  const fs::path config = testing::fresh_tree("config-");
  for (const char* folder : {"Desktop", "Music", "Pictures", "Téléchargements", "Videos", "vids \"q\""})
    fs::create_directories(home / folder);
  // The place must be answered as the path of this link, not as the Desktop folder it leads to.
  fs::create_directory_symlink(home / "Desktop", home / "desk-link");
  // Each line tries one case. A value of just $HOME/ turns the place off, so Pictures is left out
  // although the folder exists. A relative value is ignored, so the usual name Music is used. The
  // videos line has spaces around its name and escaped quotes in its absolute path.
  write_file(config / "user-dirs.dirs",
             "# written by xdg-user-dirs-update\n"
             "XDG_DESKTOP_DIR=\"$HOME/desk-link\"\n"
             "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/missing\"\n"
             "XDG_PICTURES_DIR=\"$HOME/\"\n"
             "XDG_MUSIC_DIR=\"Music-relative\"\n"
             "  XDG_VIDEOS_DIR = \"" +
                 home.string() + "/vids \\\"q\\\"\"\n");
  ScopedEnv env;
  env.set("HOME", home.string()).set("XDG_CONFIG_HOME", config.string()).set("USERPROFILE", "/nowhere");
  const auto answer = fm("fm_roots");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->at("places"),
            Json::array({place("home", home.string()), place("desktop", (home / "desk-link").string()),
                         place("downloads", (home / "Téléchargements").string()),
                         place("music", (home / "Music").string()),
                         place("videos", (home / "vids \"q\"").string())}))
      << "documents points at nothing, pictures is turned off, music's value is no value";
  EXPECT_EQ(answer->at("sep"), "/");
  // The root comes first; what follows depends on the mounts of the machine that runs the test, so
  // it is not compared.
  EXPECT_EQ(answer->at("drives")[0], (Json{{"name", "/"}, {"path", "/"}}));

  // A relative XDG_CONFIG_HOME is not used: home/.config is.
  env.set("XDG_CONFIG_HOME", "relative");
  // Without the file, Pictures is back and Desktop is the real folder. There is no downloads
  // place, because the home folder has Téléchargements but nothing called Downloads.
  EXPECT_EQ(
      fm("fm_roots")->at("places"),
      Json::array({place("home", home.string()), place("desktop", (home / "Desktop").string()),
                   place("pictures", (home / "Pictures").string()), place("music", (home / "Music").string()),
                   place("videos", (home / "Videos").string())}));
}

TEST(FileRoots, WithoutAHomeTheUsualNamesAreLookedUpInTheCurrentFolder) {
  const fs::path dir = testing::fresh_tree();
  fs::create_directories(dir / "Documents");
  // A file with the usual name of a place is not a folder, so it must not be offered.
  make_file(dir / "Desktop");
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  // An unset HOME and one that is not UTF-8 are treated alike: the home path is empty and the
  // usual names stay relative. USERPROFILE is set to a folder that would fit, yet it is not used.
  for (std::optional<std::string> home :
       {std::optional<std::string>(), std::optional<std::string>("/tmp/\xff")}) {
    ScopedEnv env;
    env.set("HOME", home).set("USERPROFILE", dir.string());
    EXPECT_EQ(fm("fm_roots")->at("places"),
              Json::array({place("home", ""), place("documents", "Documents")}));
  }
  fs::current_path(before);
}

TEST(FileRoots, DrivesAreTheReadableMountsBelowTheMountFolders) {
  const fs::path dir = testing::fresh_tree();
  fs::create_directories(dir / "media" / "usb stick");
  fs::create_directories(dir / "media" / "card");
  const std::string media = (dir / "media").string() + "/";
  // In this table \040 stands for a space. The stick is mounted twice but offered once; gone has
  // no folder, elsewhere lies outside media, and media/ itself has no name after the prefix, so
  // these are left out. The malformed line is skipped without ending the reading, as card after it
  // shows.
  write_file(dir / "mountinfo",
             "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
             "30 22 8:17 / " +
                 media +
                 "usb\\040stick rw - vfat /dev/sdb1 rw\n"
                 "31 22 8:17 / " +
                 media +
                 "usb\\040stick rw - vfat /dev/sdb1 rw\n"
                 "32 22 8:33 / " +
                 media +
                 "gone rw - vfat /dev/sdc1 rw\n"
                 "33 22 0:40 / " +
                 dir.string() +
                 "/elsewhere rw - tmpfs tmpfs rw\n"
                 "34 22 0:41 / " +
                 media +
                 " rw - tmpfs tmpfs rw\n"
                 "not a mount line\n"
                 "35 22 8:49 / " +
                 media + "card rw - exfat /dev/sdd1 rw\n");
  const std::string_view folders[] = {media};
  const std::string usb = media + "usb stick", card = media + "card";
  // Drives keep the order of the mount table, which is why the stick precedes the card.
  EXPECT_EQ(root_drives(dir / "mountinfo", folders), Json::array({{{"name", "/"}, {"path", "/"}},
                                                                  {{"name", usb}, {"path", usb}},
                                                                  {{"name", card}, {"path", card}}}));
  // A mount table that cannot be read still leaves the root.
  EXPECT_EQ(root_drives(dir / "no-such-file", folders), Json::array({{{"name", "/"}, {"path", "/"}}}));
}

}  // namespace
}  // namespace orvik::file_manager
