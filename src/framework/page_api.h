// Names of the page API that every page served by the framework sees.
//
// This header is the one source of these names: the build reads them from here when it renders
// the bridge script, and the tests use them too. Keep each on its own line in this form.
#pragma once

namespace orvik::framework::page_api {

// The global page API object: <global>.core.invoke(cmd, args), <global>.event.listen(name, fn).
inline constexpr char global_name[] = "__ORVIK__";
// The internal IPC object: <internals>.invoke(cmd, args).
inline constexpr char internals_name[] = "__ORVIK_INTERNALS__";

// The framework's own commands that pages may call (on the same grants as the shell's).
inline constexpr char cmd_app_name[] = "plugin:app|name";
inline constexpr char cmd_app_version[] = "plugin:app|version";
inline constexpr char cmd_app_identifier[] = "plugin:app|identifier";
inline constexpr char cmd_event_listen[] = "plugin:event|listen";
inline constexpr char cmd_event_unlisten[] = "plugin:event|unlisten";

}  // namespace orvik::framework::page_api
