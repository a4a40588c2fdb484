// The tests' entry point. Started by orvik_open_app_window as a "second instance" (one https
// argument), the program only records its arguments, so the test sees what a new instance got.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]).starts_with("https://")) {
    if (const char* log = std::getenv("ORVIK_TEST_INSTANCE_LOG")) {
      std::ofstream(std::string(log) + ".part") << argv[1] << "\n";
      std::rename((std::string(log) + ".part").c_str(), log);
    }
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
