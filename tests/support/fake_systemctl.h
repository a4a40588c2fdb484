// A stand-in for "systemctl" that answers the two listings the service list asks for, with what
// systemd 252 (Debian 12) prints for them.
//
//   FakeBin bin;
//   FakeProgram systemctl = add_fake_systemctl(bin);            // the machine below
//   add_fake_systemctl(bin, "", "");                            // systemd not running
#pragma once

#include <string>
#include <string_view>

#include "support/fake_programs.h"

namespace orvik::testing {

// "systemctl list-units --type=service --all --no-pager --output=json" on a small machine: every
// active state, a template's instance, a unit that is not found, a masked one.
inline constexpr std::string_view SYSTEMD_252_UNITS =
    R"([{"unit":"cron.service","load":"loaded","active":"active","sub":"running","description":"Regular background program processing daemon"},)"
    R"({"unit":"getty@tty1.service","load":"loaded","active":"active","sub":"running","description":"Getty on tty1"},)"
    R"({"unit":"ssh.service","load":"loaded","active":"reloading","sub":"reload","description":"OpenBSD Secure Shell server"},)"
    R"({"unit":"networking.service","load":"loaded","active":"activating","sub":"start","description":"Raise network interfaces"},)"
    R"({"unit":"rsyslog.service","load":"loaded","active":"deactivating","sub":"stop-sigterm","description":"System Logging Service"},)"
    R"({"unit":"apt-daily.service","load":"loaded","active":"inactive","sub":"dead","description":"Daily apt download activities"},)"
    R"({"unit":"lvm2-monitor.service","load":"loaded","active":"failed","sub":"failed","description":""},)"
    R"({"unit":"plymouth-start.service","load":"not-found","active":"inactive","sub":"dead","description":"plymouth-start.service"},)"
    R"({"unit":"sleep.service","load":"masked","active":"inactive","sub":"dead","description":"sleep.service"}])"
    "\n";

// "systemctl list-unit-files --type=service --no-pager --output=json" on the same machine: the
// loaded units' files, an alias, templates, and files that are not loaded.
inline constexpr std::string_view SYSTEMD_252_UNIT_FILES =
    R"([{"unit_file":"apt-daily.service","state":"static","preset":null},)"
    R"({"unit_file":"cron.service","state":"enabled","preset":"enabled"},)"
    R"({"unit_file":"getty@.service","state":"enabled","preset":"enabled"},)"
    R"({"unit_file":"lvm2-monitor.service","state":"enabled-runtime","preset":"enabled"},)"
    R"({"unit_file":"networking.service","state":"enabled","preset":"enabled"},)"
    R"({"unit_file":"rsyslog.service","state":"enabled","preset":"enabled"},)"
    R"({"unit_file":"sleep.service","state":"masked","preset":null},)"
    R"({"unit_file":"ssh.service","state":"enabled","preset":"enabled"},)"
    R"({"unit_file":"sshd.service","state":"alias","preset":null},)"
    R"({"unit_file":"serial-getty@.service","state":"disabled","preset":"enabled"},)"
    R"({"unit_file":"rsync.service","state":"disabled","preset":"enabled"},)"
    R"({"unit_file":"backup.service","state":"linked","preset":"enabled"},)"
    R"({"unit_file":"e2scrub_reap.service","state":"generated","preset":null},)"
    R"({"unit_file":"hidden.service","state":"masked-runtime","preset":null}])"
    "\n";

// A recording "systemctl" in `bin` that prints `units` for "list-units", `unit_files` for
// "list-unit-files" and nothing for anything else.
FakeProgram add_fake_systemctl(const FakeBin& bin, std::string_view units = SYSTEMD_252_UNITS,
                               std::string_view unit_files = SYSTEMD_252_UNIT_FILES);

}  // namespace orvik::testing
