#include "terminal/windows_rules.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace orvik::terminal {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string> split(std::string_view text, char at) {
  std::vector<std::string> parts;
  while (true) {
    const std::size_t end = text.find(at);
    parts.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return parts;
    text.remove_prefix(end + 1);
  }
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_absolute(std::string_view text) {
  if (text.starts_with("\\\\")) return true;
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
         is_separator(text[2]);
}

std::string joined(const std::string& folder, const std::string& text) {
  if (is_absolute(text) || folder.empty()) return text;
  return is_separator(folder.back()) ? folder + text : folder + "\\" + text;
}

std::string with_extension(const std::string& path, const std::string& extension) {
  const std::size_t name_at =
      path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/") + 1;
  const std::size_t dot = path.rfind('.');
  const std::string stem = dot != std::string::npos && dot >= name_at ? path.substr(0, dot) : path;
  return stem + extension;
}

std::string without_trailing_nuls(std::string text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

const std::string* find_variable(const Variables& variables, std::string_view name) {
  for (const auto& [n, v] : variables) {
    if (same_name(n, name)) return &v;
  }
  return nullptr;
}

std::string expand(const std::string& text, const Variables& own) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('%', at);
    const std::size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, open - at);
    const std::string name = text.substr(open + 1, close - open - 1);
    if (const std::string* value = find_variable(own, name)) {
      out += *value;
      at = close + 1;
    } else {
      // Kept as written; its closing % may open the next reference.
      out += text.substr(open, close - open);
      at = close;
    }
  }
  return out;
}

std::optional<std::string> value_text(const RegistryValue& value, const Variables& own) {
  switch (value.kind) {
    case RegistryValue::Kind::string:
    case RegistryValue::Kind::multi_string:
      return without_trailing_nuls(value.data);
    case RegistryValue::Kind::expandable:
      return expand(without_trailing_nuls(value.data), own);
    case RegistryValue::Kind::other:
      return std::nullopt;
  }
  return std::nullopt;
}

void put(Variables& variables, const std::string& name, std::string value) {
  for (auto& [n, v] : variables) {
    if (same_name(n, name)) {
      v = std::move(value);
      return;
    }
  }
  variables.emplace_back(name, std::move(value));
}

}  // namespace

std::vector<ShellEntry> windows_shell_list(const std::optional<std::string>& system_root,
                                           const PathTest& path_exists) {
  const std::string root = system_root.value_or("C:\\Windows");
  std::vector<ShellEntry> shells;
  if (const std::string path = root + "\\System32\\WindowsPowerShell\\v1.0\\powershell.exe";
      path_exists(path))
    shells.push_back({"powershell", "shell-ps", path});
  for (const char* path :
       {"C:\\Program Files\\PowerShell\\7\\pwsh.exe", "C:\\Program Files\\PowerShell\\6\\pwsh.exe"}) {
    if (path_exists(path)) {
      shells.push_back({"pwsh", "shell-ps7", path});
      break;
    }
  }
  shells.push_back({"cmd", "shell-cmd", root + "\\System32\\cmd.exe"});
  if (const std::string path = root + "\\System32\\wsl.exe"; path_exists(path))
    shells.push_back({"wsl", "shell-wsl", path});
  if (const std::string path = "C:\\Program Files\\Git\\bin\\bash.exe"; path_exists(path))
    shells.push_back({"gitbash", "shell-gitbash", path});
  return shells;
}

std::string windows_program_path(const std::string& text, const std::optional<std::string>& path,
                                 const std::optional<std::string>& pathext, const PathTest& exists) {
  if (!path) return text;
  const std::vector<std::string> extensions = split(pathext.value_or(".EXE"), ';');
  for (const std::string& folder : split(*path, ';')) {
    const std::string candidate = joined(folder, text);
    if (exists(candidate)) return candidate;
    for (const std::string& extension : extensions) {
      if (const std::string other = with_extension(candidate, extension); exists(other)) return other;
    }
  }
  return text;
}

Variables windows_base_environment(const Variables& own, const std::vector<RegistryValue>& machine_values,
                                   const std::vector<RegistryValue>& user_values) {
  Variables variables = own;
  for (const auto& value : machine_values) {
    if (same_name(value.name, "username")) continue;
    if (auto text = value_text(value, own)) put(variables, value.name, std::move(*text));
  }
  for (const auto& value : user_values) {
    auto text = value_text(value, own);
    if (!text) continue;
    if (same_name(value.name, "path")) {
      if (const std::string* so_far = find_variable(variables, "PATH")) {
        put(variables, "PATH", *so_far + ";" + *text);
        continue;
      }
    }
    put(variables, value.name, std::move(*text));
  }
  return variables;
}

}  // namespace orvik::terminal
