// The tests' entry point. Started by orvik_open_app_window as a "second instance" (one https
// argument), the program only records its arguments and writes one line on each output stream,
// so the test sees what a new instance got and where its streams go.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string_view>

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]).starts_with("https://")) {
    std::fprintf(stdout, "instance out %s\n", argv[1]);
    std::fprintf(stderr, "instance err %s\n", argv[1]);
    std::fflush(nullptr);
    if (const char* log = std::getenv("ORVIK_TEST_INSTANCE_LOG")) {
      std::ofstream(std::string(log) + ".part") << argv[1] << "\n";
      std::rename((std::string(log) + ".part").c_str(), log);
    }
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
