// The state's lists and flag, and the commands that keep nothing.
#include <gtest/gtest.h>

#include "suite_app.h"

namespace orvik::security_suite {
namespace {

using testing::SuiteApp;
using testing::text_of;

// Runs one list of commands in order against a single suite and compares the text of each answer.
// The rows depend on each other: the shield list and the protection flag carry over from row to
// row, and the status rows read both back. The schedule and exclusion changes just echo their
// arguments, so the lists asked for afterwards are still empty. Inserting, removing or moving a
// row can change the answers expected further down.
struct Step {
  const char* command;
  Json arguments;
  std::string answer;
};

TEST(SecuritySuiteState, CommandsReadAndChangeOnlyWhatTheySay) {
  // Shield folders keep the order in which they were added and are compared byte for byte: a
  // second "/data" changes nothing, while "/DATA" and the empty string become entries of their
  // own. Removing an unknown folder answers with the unchanged list. Arguments of the wrong type
  // or missing are refused, and the status after the refused rt_protect still shows the flag on.
  const std::vector<Step> steps = {
      {"status", Json::object(), R"({"quarantine_count":0,"rt_dirs":[],"rt_on":false,"shield":[]})"},
      {"shield_folders", Json::object(), R"({"folders":[]})"},
      {"shield_add", {{"folder", "/data"}}, R"({"folders":["/data"]})"},
      {"shield_add", {{"folder", "/data"}}, R"({"folders":["/data"]})"},
      {"shield_add", {{"folder", "/DATA"}}, R"({"folders":["/data","/DATA"]})"},
      {"shield_add", {{"folder", ""}}, R"({"folders":["/data","/DATA",""]})"},
      {"shield_remove", {{"folder", "/elsewhere"}}, R"({"folders":["/data","/DATA",""]})"},
      {"shield_remove", {{"folder", "/data"}}, R"({"folders":["/DATA",""]})"},
      {"shield_folders", Json::object(), R"({"folders":["/DATA",""]})"},
      {"rt_protect", {{"on", true}}, R"({"dirs":[],"on":true})"},
      {"rt_protect", {{"on", true}}, R"({"dirs":[],"on":true})"},
      {"rt_protect",
       {{"on", "true"}},
       "error: invalid args `on` for command `rt_protect`: invalid type: string \"true\", expected a "
       "boolean"},
      {"status", Json::object(), R"({"quarantine_count":0,"rt_dirs":[],"rt_on":true,"shield":["/DATA",""]})"},
      {"rt_protect", {{"on", false}}, R"({"dirs":[],"on":false})"},
      {"schedule_add",
       {{"mode", "quick"}, {"time", "03:00"}},
       R"({"added":{"mode":"quick","time":"03:00"}})"},
      {"schedule_add",
       {{"mode", "quick"}},
       "error: invalid args `time` for command `schedule_add`: command "
       "schedule_add missing required key time"},
      {"schedule", Json::object(), R"({"items":[]})"},
      {"schedule_remove",
       {{"id", 7}},
       "error: invalid args `id` for command `schedule_remove`: invalid type: integer `7`, expected a "
       "string"},
      {"schedule_remove", {{"id", "7"}}, R"({"removed":"7"})"},
      {"exclusion_add", {{"path", "/tmp"}}, R"({"added":"/tmp"})"},
      {"exclusions", Json::object(), R"({"paths":[]})"},
      {"exclusion_remove", {{"path", "/tmp"}}, R"({"removed":"/tmp"})"},
      {"history", Json::object(), R"({"events":[]})"},
      {"status", Json::object(),
       R"({"quarantine_count":0,"rt_dirs":[],"rt_on":false,"shield":["/DATA",""]})"},
  };
  // Made once, outside the loop, because a new suite for each row would lose the state that later
  // rows expect.
  const SuiteApp suite;
  for (const auto& step : steps) {
    EXPECT_EQ(text_of(suite.invoke(step.command, step.arguments)), step.answer)
        << step.command << " " << step.arguments.dump();
  }
}

}  // namespace
}  // namespace orvik::security_suite
