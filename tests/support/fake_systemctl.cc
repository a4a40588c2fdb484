/*
 * Writes the two listings to files and records a "systemctl" whose script picks one by its first
 * argument. Using cat on files keeps the JSON's quotes out of the shell text.
 */
#include "support/fake_systemctl.h"

namespace orvik::testing {

FakeProgram add_fake_systemctl(const FakeBin& bin, std::string_view units, std::string_view unit_files) {
  const fs::path units_file = bin.dir() / "systemctl.list-units";
  const fs::path unit_files_file = bin.dir() / "systemctl.list-unit-files";
  write_file(units_file, std::string(units));
  write_file(unit_files_file, std::string(unit_files));
  return bin.record("systemctl", "case \"$1\" in\n  list-units) cat " + shell_quoted(units_file.string()) +
                                     ";;\n  list-unit-files) cat " + shell_quoted(unit_files_file.string()) +
                                     ";;\nesac");
}

}  // namespace orvik::testing
