#include "remote/engine_scripts.h"

#include <fmt/format.h>

#include <array>

namespace orvik::remote {

std::string powershell_single_quoted(std::string_view text) {
  static constexpr std::array<std::string_view, 5> single_quotes{"'", "\u2018", "\u2019", "\u201A", "\u201B"};
  std::string out = "'";
  while (!text.empty()) {
    std::size_t taken = 1;
    for (std::string_view quote : single_quotes) {
      if (text.starts_with(quote)) {
        out += quote;
        taken = quote.size();
        break;
      }
    }
    out += text.substr(0, taken);
    text.remove_prefix(taken);
  }
  return out + "'";
}

std::string install_service_script(const std::filesystem::path& engine) {
  return fmt::format(
      "Start-Process -FilePath {} -ArgumentList '--install-service' -Verb RunAs -WindowStyle Hidden",
      powershell_single_quoted(engine.string()));
}

std::string set_password_script(const std::filesystem::path& engine, std::string_view password) {
  return fmt::format(
      "Start-Process -FilePath {} -ArgumentList '--password',{} -Verb RunAs -WindowStyle Hidden -Wait",
      powershell_single_quoted(engine.string()), powershell_single_quoted(password));
}

}  // namespace orvik::remote
