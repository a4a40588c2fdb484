// av_scan walks a tree, usb_scan tests one folder's entries, download_check tests one file.
#include <optional>
#include <string>

#include "platform/environment.h"
#include "security_suite/family_rows.h"
#include "security_suite/match_signature.h"
#include "security_suite/scan_tree.h"
#include "util/text.h"

namespace orvik::security_suite {
namespace {

using framework::optional;
using framework::required;
using framework::RunsOn;

// The root a mode scans: none for a mode the suite does not know.
std::optional<std::string> scan_root(const std::string& mode, const std::optional<std::string>& path) {
  if (mode == "custom") return path.value_or(".");
  if (mode == "quick" || mode == "full") {
    const auto home = platform::env_var("HOME");
    return home && is_valid_utf8(*home) ? *home : ".";
  }
  return std::nullopt;
}

Result<Json> av_scan(const SecuritySuiteContext&, const std::string& mode,
                     const std::optional<std::string>& path) {
  const auto root = scan_root(mode, path);
  if (!root) return fail("unknown scan mode");
  ScanTally tally;
  scan_tree(*root, tally);
  return Json{{"files", findings_json(tally)},
              {"infected", tally.findings.size()},
              {"mode", mode},
              {"root", *root},
              {"scanned", tally.scanned}};
}

Json usb_scan(SecuritySuiteState&, const SecuritySuiteContext&, const std::string& path) {
  ScanTally tally;
  scan_folder_entries(path, tally);
  return {{"infected", findings_json(tally)}, {"path", path}, {"scanned", tally.scanned}};
}

Json download_check(SecuritySuiteState&, const SecuritySuiteContext&, const std::string& path) {
  const auto signature = match_signature(path);
  return {{"infected", signature.has_value()},
          {"path", path},
          {"signature", signature ? Json(*signature) : Json(nullptr)}};
}

}  // namespace

void add_scan_rows(framework::CommandTable& table, const Context& context) {
  // av_scan neither reads nor changes the state, so a long scan holds no lock.
  table.add("av_scan", RunsOn::main_thread,
            unlocked_command(context, av_scan, required<std::string>("mode"), optional<std::string>("path")));
  table.add("usb_scan", RunsOn::main_thread,
            locked_command(context, usb_scan, required<std::string>("path")));
  table.add("download_check", RunsOn::main_thread,
            locked_command(context, download_check, required<std::string>("path")));
}

}  // namespace orvik::security_suite
