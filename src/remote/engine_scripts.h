// The PowerShell scripts that start the engine elevated.
//
// Every value is written between single quotes with each character that PowerShell reads as a
// single quote (U+0027, U+2018, U+2019, U+201A, U+201B) written twice, so that PowerShell reads
// the value back unchanged and a value can never end the quoted text and add code.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orvik::remote {

// `text` between single quotes, quoted as above.
std::string powershell_single_quoted(std::string_view text);

// Installs and starts the engine's service, elevated and hidden, without waiting for it.
std::string install_service_script(const std::filesystem::path& engine);

// Sets the access password, elevated and hidden, waiting until the engine has ended.
std::string set_password_script(const std::filesystem::path& engine, std::string_view password);

}  // namespace orvik::remote
