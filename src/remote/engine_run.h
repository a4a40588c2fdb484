// Running the remote-desktop engine, directly or elevated through PowerShell.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvik::remote {

// Runs `engine` with the single argument `option` and waits for it. Gives its standard output
// as UTF-8 (invalid bytes replaced), trimmed; its exit status and standard error do not matter.
// Fails only when it cannot be started, with the operating system's text.
Result<std::string> run_remote_engine(const std::filesystem::path& engine, std::string_view option);

// Runs "powershell -NoProfile -NonInteractive -Command <script>" and waits for it, reading
// nothing back: a declined elevation or a failing engine is not an error. Fails only when
// PowerShell cannot be started, with the operating system's text (never the script's).
Status run_powershell_script(const std::string& script);

}  // namespace orvik::remote
