/*
 * Fixed samples of nvidia-smi and Windows counter output are run through the parsers here, and the
 * GPU list and the per-process loads they build are compared with expected JSON. Numbers come
 * first, then the two nvidia-smi formats, a whole sampling cycle, and the Windows merge. The merge
 * works on the same two values the nvidia-smi part fills, a list of GPUs and an object from
 * process id to load, so some tests seed them before merging. Programs are replaced by runner
 * functions that return canned text, so nothing is launched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "system_monitor/gpu/gpu_sampler.h"
#include "system_monitor/gpu/nvidia_smi.h"
#include "system_monitor/gpu/parse_number.h"
#include "system_monitor/gpu/windows_gpu_counters.h"

namespace orvik::system_monitor {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Surrounding whitespace, a leading plus and a missing digit group on one side of the point are
// accepted. A value too large becomes infinity and one too small becomes 0, so neither counts as a
// parse failure. Hexadecimal, a decimal comma and two numbers in one text are refused as a whole,
// not read up to the first odd character.
TEST(ParseNumberTrimmed, OwnGrammar) {
  const std::pair<const char*, double> numbers[] = {
      {"+1.5e3", 1500},  {".5", 0.5},    {"5.", 5},      {" 42 ", 42},  {"-7", -7},      {"1E+2", 100},
      {"Infinity", inf}, {"-inf", -inf}, {"1e999", inf}, {"1e-999", 0}, {"\t0012\n", 12}};
  for (const auto& [text, value] : numbers) EXPECT_EQ(parse_number_trimmed(text), value) << text;
  const auto nan = parse_number_trimmed("-NaN");
  ASSERT_TRUE(nan);
  // NaN equals nothing, not even itself, so it can't sit in the table above.
  EXPECT_TRUE(std::isnan(*nan));
  for (const char* text : {".", "1e", "0x10", "nan(1)", "1,5", "", " ", "+", "e5", "1.2.3", "infinit", "5 6"})
    EXPECT_EQ(parse_number_trimmed(text), std::nullopt) << text;
}

// Eight fields are enough for an entry, and a ninth and tenth fill the encoder and decoder loads.
// The last line has only seven and is dropped, which leaves three GPUs from four lines.
TEST(NvidiaQuery, LinesOfSevenToTenFields) {
  const std::string output =
      "0, GeForce A, 55, 512, 12288, 61, 550.1, 00000000:01:00.0\r\n"
      "1,GeForce B,[N/A],1,2,[N/A],550.1,00000000:02:00.0,7\n"
      "2, GeForce C, nan, 0, 0, 40, d, loc, 8, 9\n"
      "3, Short, 1, 2, 3, 4, 5\n";
  const auto gpus = read_nvidia_gpus(output);
  ASSERT_EQ(gpus.size(), 3u);
  // Memory arrives in MiB and is stored in bytes: 512 * 1048576 = 536870912. The trailing carriage
  // return must not end up in the location, and the two absent loads read as 0.
  EXPECT_EQ(gpus[0], Json::parse(R"({"id":"nv0","vendor":"nvidia","name":"GeForce A","util":55.0,
      "engines":{"3D":55.0,"VideoEncode":0.0,"VideoDecode":0.0},"ded_used":536870912.0,"ded_total":12884901888.0,
      "temp":61.0,"driver":"550.1","location":"00000000:01:00.0"})"));
  // A text that is no number gives load 0 but temperature null, so an unknown temperature can't be
  // taken for 0 degrees.
  EXPECT_EQ(gpus[1]["util"], 0.0);
  EXPECT_EQ(gpus[1]["temp"], nullptr);
  EXPECT_EQ(gpus[1]["engines"], Json::parse(R"({"3D":0.0,"VideoEncode":7.0,"VideoDecode":0.0})"));
  EXPECT_EQ(gpus[2]["util"], nullptr);  // "nan" is a number, written null
  EXPECT_EQ(gpus[2]["engines"]["VideoDecode"], 9.0);
  EXPECT_EQ(read_nvidia_gpus(""), std::vector<Json>{});
}

// Process 1234 runs on two GPUs with loads 12 and 30 and keeps 30, not the sum 42. The id "+0077"
// is read as a number and becomes key "77". Rows are skipped when the id or the load is no number,
// when they are too short, or when they start with "#".
TEST(NvidiaPmon, HighestPerProcessAndSkippedLines) {
  const std::string output =
      "# gpu        pid  type    sm   mem   enc   dec   command\n"
      "# Idx          #   C/G     %     %     %     %   name\n"
      "    0       1234     C    12     3     0     0   app\n"
      "    1       1234     C    30     3     0     0   app\n"
      "    0      +0077     G     5     -     -     -   x\n"
      "    0        abc     C    50     0     0     0   bad\n"
      "    0       4321     C     -     0     0     0   dash\n"
      "    0       999\n"
      "#   0       555      C    90\n";
  Json procs = Json::object();
  read_nvidia_pmon(output, procs);
  EXPECT_EQ(procs, Json::parse(R"({"1234":30.0,"77":5.0})"));
}

// An empty text stands for a program that could not start. The cycle still gives a complete answer
// with a time, and it goes on to the Windows query after nvidia-smi gave nothing. Only two calls
// are made, because without a GPU the per-process query is left out.
TEST(GpuCycle, ProgramsThatCannotStartGiveEmptyListsAndPmonOnlyAfterAGpu) {
  std::vector<std::vector<std::string>> calls;
  const ProgramRunner nothing = [&](std::string_view program, std::span<const std::string> args) {
    std::vector<std::string> call = {std::string(program)};
    call.insert(call.end(), args.begin(), args.end());
    calls.push_back(call);
    return std::string();
  };
  const Json result = sample_gpus_once(nothing, 1024);
  EXPECT_EQ(result["gpus"], Json::array());
  EXPECT_EQ(result["procs"], Json::object());
  EXPECT_TRUE(result["t"].is_number_unsigned());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{
                          "nvidia-smi",
                          "--query-gpu=index,name,utilization.gpu,memory.used,memory.total,temperature.gpu,"
                          "driver_version,pci.bus_id,utilization.encoder,utilization.decoder",
                          "--format=csv,noheader,nounits"}));
  EXPECT_EQ(calls[1][0], "powershell");

  calls.clear();
  // This runner gives one GPU for the query and the per-process row for everything else.
  // PowerShell gets that row too, which is not JSON, so the Windows step leaves load 9 of process
  // 42 as it is. That makes three calls.
  const ProgramRunner one_gpu = [&](std::string_view program, std::span<const std::string> args) {
    calls.push_back({std::string(program), args.empty() ? "" : args[0]});
    return program == "nvidia-smi" && args[0] != "pmon" ? std::string("0, G, 1, 1, 1, 1, d, l\n")
                                                        : std::string("0 42 C 9\n");
  };
  EXPECT_EQ(sample_gpus_once(one_gpu, 1024)["procs"], Json::parse(R"({"42":9.0})"));
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(NVIDIA_PMON_ARGS, (std::vector<std::string>{"pmon", "-c", "1", "-s", "u"}));
}

// The script is a single string that PowerShell gets as one argument, so a changed space or quote
// counts as a change of behaviour. Its length is checked first, which makes a lost or added
// character show up as a number.
TEST(WindowsGpuScript, KeptByteForByte) {
  EXPECT_EQ(WINDOWS_GPU_SCRIPT.size(), 595u);
  EXPECT_EQ(
      WINDOWS_GPU_SCRIPT,
      "$ErrorActionPreference='SilentlyContinue';[Console]::OutputEncoding=[Text.Encoding]::UTF8;$e=@(Get-"
      "CimInstance Win32_PerfFormattedData_GPUPerformanceCounters_GPUEngine | Select-Object Name,"
      "UtilizationPercentage);$m=@(Get-CimInstance Win32_PerfFormattedData_GPUPerformanceCounters_"
      "GPUAdapterMemory | Select-Object Name,DedicatedUsage,SharedUsage);$v=@(Get-CimInstance Win32_"
      "VideoController | Select-Object "
      "Name,DriverVersion,@{n='DriverDate';e={if($_.DriverDate){$_.DriverDate."
      "ToString('yyyy-MM-dd')}}},AdapterRAM,PNPDeviceID);[pscustomobject]@{e=$e;m=$m;v=$v} | ConvertTo-Json "
      "-Depth 4 -Compress");
  const auto args = windows_gpu_args();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(args.begin(), args.begin() + 3)),
            (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command"}));
}

// A list passes through, a single object or plain value becomes a list of one, and null or a
// missing key gives an empty list. A root that is no object also gives an empty list instead of an
// error.
TEST(ValueAsList, ShapesOfTheScriptsLists) {
  const Json root = Json::parse(R"({"a":[1,2],"n":null,"o":{"x":1},"s":3})");
  EXPECT_EQ(value_as_list(root, "a"), (std::vector<Json>{1, 2}));
  EXPECT_EQ(value_as_list(root, "n"), std::vector<Json>{});
  EXPECT_EQ(value_as_list(root, "o"), (std::vector<Json>{Json::parse(R"({"x":1})")}));
  EXPECT_EQ(value_as_list(root, "s"), (std::vector<Json>{3}));
  EXPECT_EQ(value_as_list(root, "missing"), std::vector<Json>{});
  EXPECT_EQ(value_as_list(Json::array(), "a"), std::vector<Json>{});
}

// An engine counter's instance name as Windows writes it.
std::string engine(const std::string& pid, const std::string& luid, const std::string& type) {
  // The adapter id may hold an underscore itself: "10", "0x0_0x1" and "3D" give
  // "pid_10_luid_0x0_0x1_phys_0_eng_0_engtype_3D".
  return "pid_" + pid + "_luid_" + luid + "_phys_0_eng_0_engtype_" + type;
}

// Both results live in the fixture, so what one merge leaves behind is the input of the next merge
// in the same test.
class WindowsMerge : public ::testing::Test {
 protected:
  // Half of the memory total is reported as the shared total, so the default of 1000 gives 500.
  void merge(const std::string& root_text, std::uint64_t total = 1000) {
    merge_windows_gpu_counters(Json::parse(root_text), gpus, procs, total);
  }
  std::vector<Json> gpus;
  Json procs = Json::object();
};

TEST_F(WindowsMerge, EngineLoadsCapAt100PerTypeAndProcessesTakeTheirLargestSum) {
  merge(R"({"e":[
    {"Name":")" +
        engine("10", "0x0_0x1", "3D") + R"(","UtilizationPercentage":70},
    {"Name":")" +
        engine("10", "0x0_0x1", "3D") + R"(","UtilizationPercentage":50},
    {"Name":")" +
        engine("11", "0x0_0x1", "VideoDecode") + R"(","UtilizationPercentage":30},
    {"Name":")" +
        engine("11", "0x0_0x1", "VideoDecode") + R"(","UtilizationPercentage":40},
    {"Name":")" +
        engine("11", "0x0_0x1", "Copy") + R"(","UtilizationPercentage":5},
    {"Name":"pid_12_luid_0x0_0x1_phys_0","UtilizationPercentage":"9"},
    {"Name":"pid_13_noluid_engtype_3D","UtilizationPercentage":20},
    {"Name":"pid_x_luid_0x0_0x1_phys_0_engtype_","UtilizationPercentage":1}],
    "m":{"Name":"luid_0x0_0x1_phys_0","DedicatedUsage":"2048","SharedUsage":true},
    "v":[{"Name":"Microsoft Basic Render Driver"},{"Name":"Radeon","AdapterRAM":4096,"DriverVersion":"31.0",
         "DriverDate":"2024-01-02","PNPDeviceID":"PCI\\VEN_1002"}]})");
  // Process 10 has 70 + 50 = 120 on one engine type, capped at 100. Process 11 has 30 + 40 = 70 on
  // VideoDecode and 5 on Copy, and the larger sum counts, not 75. Process 12 is listed with 0
  // because its load is a string. Process 13 has no adapter id and is left out.
  EXPECT_EQ(procs, Json::parse(R"({"10":100.0,"11":70.0,"12":0.0})"));
  ASSERT_EQ(gpus.size(), 1u);
  // A name without an engine type counts under "Other", and an empty type keeps its own empty key.
  // The row with process id "x" adds its load to the adapter though it names no process. Dedicated
  // memory is accepted as a numeric string, while a boolean reads as 0. The basic render driver is
  // passed over, so the adapter is paired with the Radeon.
  EXPECT_EQ(gpus[0], Json::parse(R"({"id":"0x0_0x1","vendor":"windows","name":"Radeon","util":100.0,
      "engines":{"3D":100.0,"VideoDecode":70.0,"Copy":5.0,"Other":0.0,"":1.0},
      "ded_used":2048.0,"ded_total":4096.0,"shared_used":0.0,"shared_total":500.0,"temp":null,
      "driver":"31.0","driver_date":"2024-01-02","location":"PCI\\VEN_1002"})"));
}

// Process 10 goes from 12 to 40, and process 20, which has no Windows counter, keeps 30. The
// single counter arrives as a bare object instead of a list.
TEST_F(WindowsMerge, WindowsValueReplacesNvidiasPerProcessAndOthersStay) {
  procs = Json::parse(R"({"10":12.0,"20":30.0})");
  merge(R"({"e":{"Name":")" + engine("10", "L", "3D") + R"(","UtilizationPercentage":40}})");
  EXPECT_EQ(procs, Json::parse(R"({"10":40.0,"20":30.0})"));
}

// Adapters A, B and C are paired with the three controllers in order. A and B both carry the name
// of the nvidia-smi entry and are folded into it. C's name differs by one trailing space, which is
// enough to make it an entry of its own.
TEST_F(WindowsMerge, AnNvidiaEntryOfTheSameNameIsEnrichedOthersAreAppended) {
  gpus = read_nvidia_gpus("0, GeForce RTX, 10, 1, 2, 50, 550, bus\n");
  merge(R"({"e":[{"Name":")" + engine("1", "A", "3D") + R"(","UtilizationPercentage":20},
                 {"Name":")" +
            engine("1", "B", "Copy") + R"(","UtilizationPercentage":30},
                 {"Name":")" +
            engine("1", "C", "3D") + R"(","UtilizationPercentage":1}],
            "m":[{"Name":"luid_A_phys_0","SharedUsage":100},{"Name":"luid_B_phys_0","SharedUsage":7}],
            "v":[{"Name":"GeForce RTX"},{"Name":"GeForce RTX"},{"Name":"GeForce RTX "}]})",
        4001);
  ASSERT_EQ(gpus.size(), 2u);
  EXPECT_EQ(gpus[0]["id"], "nv0");
  // The load that nvidia-smi reported stays, although the adapters bring 20 and 30.
  EXPECT_EQ(gpus[0]["util"], 10.0);
  EXPECT_EQ(gpus[0]["engines"], Json::parse(R"({"Copy":30.0})"));  // the later adapter's values remain
  EXPECT_EQ(gpus[0]["shared_used"], 7.0);
  // Half of 4001 keeps its fraction, so the division is not an integer one.
  EXPECT_EQ(gpus[0]["shared_total"], 2000.5);
  EXPECT_FALSE(gpus[0].contains("driver_date"));
  EXPECT_EQ(gpus[1]["vendor"], "windows");
  EXPECT_EQ(gpus[1]["name"], "GeForce RTX ");
}

// An engine row without a load still makes its adapter known. The second adapter finds no
// controller and gets the name "GPU", a dedicated total of 0 and null for the rest.
TEST_F(WindowsMerge, MoreAdaptersThanControllersAndNoEngineCounters) {
  merge(R"({"e":[{"Name":")" + engine("1", "A", "3D") + R"("},{"Name":")" + engine("1", "B", "3D") + R"("}],
            "v":[{"Name":"One"}]})");
  ASSERT_EQ(gpus.size(), 2u);
  EXPECT_EQ(gpus[1]["name"], "GPU");
  EXPECT_EQ(gpus[1]["ded_total"], 0.0);
  EXPECT_EQ(gpus[1]["driver"], nullptr);
  EXPECT_EQ(gpus[1]["driver_date"], nullptr);
  EXPECT_EQ(gpus[1]["location"], nullptr);

  // Adapters come from the engine rows alone: a memory row and a controller without them make no
  // entry.
  gpus.clear();
  merge(R"({"m":[{"Name":"luid_A_phys_0","DedicatedUsage":5}],"v":[{"Name":"One"}]})");
  EXPECT_TRUE(gpus.empty());
  for (const char* nothing : {"{}", "[]", "null"}) {
    merge(nothing);
    EXPECT_TRUE(gpus.empty());
  }
}

// "[1,2]" is valid JSON but no object, and it is treated like unreadable text. The seeded GPU and
// process must come through unchanged.
TEST(CollectWindowsGpus, UnreadableOutputChangesNothing) {
  for (const char* output : {"", "not json", "[1,2]", "\r\n"}) {
    std::vector<Json> gpus = {Json{{"id", "nv0"}}};
    Json procs = Json::parse(R"({"1":2.0})");
    collect_windows_gpus([&](std::string_view, std::span<const std::string>) { return std::string(output); },
                         gpus, procs, 10);
    EXPECT_EQ(gpus, (std::vector<Json>{Json{{"id", "nv0"}}})) << output;
    EXPECT_EQ(procs, Json::parse(R"({"1":2.0})")) << output;
  }
}

}  // namespace
}  // namespace orvik::system_monitor
