#include "sendal/catalogue/registry_scan.h"

#include <string>
#include <vector>

#include "platform/process.h"
#include "sendal/catalogue/install_location.h"
#include "util/text.h"

namespace orvik::sendal {

const std::string_view registry_scan_script =
    "[Console]::OutputEncoding=[Text.Encoding]::UTF8; $r=@(); foreach($p in "
    "'HKLM:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*',"
    "'HKLM:\\Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*',"
    "'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\*'){ Get-ItemProperty $p -ErrorAction "
    "SilentlyContinue | Where-Object { ([string]$_.Publisher + ' ' + [string]$_.PSChildName) -match "
    "'اورویک|orvik' } | ForEach-Object { $r += [pscustomobject]@{key=[string]$_.PSChildName;"
    "name=[string]$_.DisplayName;version=$(if([string]$_.OrvikVersion){[string]$_.OrvikVersion}else{[string]$"
    "_."
    "DisplayVersion});location=[string]$_.InstallLocation;icon=[string]$_.DisplayIcon} } }; ConvertTo-Json "
    "-InputObject @($r) -Compress";

Json read_registry_scan_output(std::string_view output) {
  static constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  const std::string text = decode_utf8_lossy(output);
  std::string_view rest = text;
  while (rest.starts_with(byte_order_mark)) rest.remove_prefix(byte_order_mark.size());
  Json parsed = parse_json_text(trim(rest));
  Json apps = Json::array();
  if (parsed.is_array()) {
    for (Json& entry : parsed) apps.push_back(fill_install_location(std::move(entry)));
  } else if (parsed.is_object()) {
    apps.push_back(fill_install_location(std::move(parsed)));
  }
  return apps;
}

Json scan_registry_with_powershell() {
  const std::vector<std::string> args{"-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                      "Bypass",     "-Command",        std::string(registry_scan_script)};
  auto ran = platform::run_process("powershell", args, {.out = platform::Output::capture});
  if (!ran) return Json::array();
  return read_registry_scan_output(ran->out);
}

}  // namespace orvik::sendal
