#include "remote/engine_run.h"

#include <vector>

#include "platform/process.h"
#include "util/text.h"

namespace orvik::remote {

Result<std::string> run_remote_engine(const std::filesystem::path& engine, std::string_view option) {
  const std::vector<std::string> args{std::string(option)};
  auto ran = platform::run_process(engine.string(), args, {.out = platform::Output::capture});
  if (!ran) return fail(ran.error());
  return std::string(trim(decode_utf8_lossy(ran->out)));
}

Status run_powershell_script(const std::string& script) {
  const std::vector<std::string> args{"-NoProfile", "-NonInteractive", "-Command", script};
  auto ran = platform::run_process("powershell", args, {.out = platform::Output::discard});
  if (!ran) return fail(ran.error());
  return ok();
}

}  // namespace orvik::remote
