#include "framework/gtk/command_relay.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "framework/args.h"
#include "framework/command.h"
#include "framework/gtk/asset_scheme.h"
#include "framework/gtk/gtk_app.h"
#include "framework/gtk/json_reader.h"
#include "framework/gtk/json_writer.h"
#include "framework/gtk/page_scripts.h"
#include "framework/gtk/web_window.h"
#include "framework/page_api.h"
#include "framework/permission.h"
#include "util/json.h"

namespace orvik::framework::gtk {
namespace {

// What the relay posts: {m: "[id, key, command, args]", o: origin, t: is the top frame}.
struct Envelope {
  std::string key;
  std::string command;
  Json args;
  CallOrigin origin;
};

// The property `name` of `object` as UTF-8 text, or none when it is not a string.
std::optional<std::unique_ptr<char, decltype(&g_free)>> string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::unique_ptr<char, decltype(&g_free)>> text;
  if (jsc_value_is_string(value)) text.emplace(jsc_value_to_string(value), g_free);
  g_object_unref(value);
  return text;
}

Result<Envelope> read_envelope(JSCValue* message, const std::string& window_label) {
  constexpr char malformed[] = "malformed command call";
  if (!jsc_value_is_object(message)) return fail(malformed);
  Envelope envelope;
  auto origin = string_property(message, "o");
  if (!origin) return fail(malformed);
  envelope.origin.origin = origin->get();
  JSCValue* top = jsc_value_object_get_property(message, "t");
  envelope.origin.top_frame = jsc_value_is_boolean(top) && jsc_value_to_boolean(top);
  g_object_unref(top);
  envelope.origin.local = envelope.origin.origin == asset_origin;
  envelope.origin.window_label = window_label;

  auto text = string_property(message, "m");
  if (!text) return fail(malformed);
  std::optional<Json> read = read_json(text->get());
  text->reset();
  if (!read) return fail(malformed);
  Json& parts = *read;
  if (!parts.is_array() || parts.size() != 4 || !parts[1].is_string() || !parts[2].is_string())
    return fail(malformed);
  envelope.key = parts[1].get_ref<const std::string&>();
  envelope.command = parts[2].get_ref<const std::string&>();
  envelope.args = std::move(parts[3]);
  return envelope;
}

// Every answer crosses as one string the relay hands on to the page unparsed: the JSON text of
// the value, or the error mark and the JSON text of the error's text. The engine's own error
// reply takes a C string and would cut the text at a NUL.
void send(WebKitScriptMessageReply* reply, JSCContext* context, const Result<Json>& answer) {
  const std::string text = answer ? write_json(*answer) : error_mark + write_json(Json(answer.error()));
  JSCValue* value = jsc_value_new_string(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

void refuse(WebKitScriptMessageReply* reply, JSCValue* message, std::string error) {
  send(reply, jsc_value_get_context(message), fail(std::move(error)));
}

// A Responder that answers on the main thread, whichever thread answers it.
Responder responder_for(MainThread& main, WebKitScriptMessageReply* reply, JSCContext* context) {
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  return Responder([&main, reply, context](Result<Json> answer) {
    auto finish = [reply, context, answer = std::move(answer)] {
      send(reply, context, answer);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (main.is_current()) {
      finish();
    } else {
      main.post(std::move(finish));  // once the loop is gone, no page waits any more
    }
  });
}

using OwnCommand = void (*)(WebWindow& window, const CallOrigin& origin, CommandCall& call);

void app_name(WebWindow& window, const CallOrigin&, CommandCall& call) {
  call.resolve(window.app().info().name);
}
void app_version(WebWindow& window, const CallOrigin&, CommandCall& call) {
  call.resolve(window.app().info().version);
}
void app_identifier(WebWindow& window, const CallOrigin&, CommandCall& call) {
  call.resolve(window.app().info().identifier);
}

// Events reach the top document of each window only, so a sub-frame cannot listen.
bool refuse_sub_frame(const CallOrigin& origin, CommandCall& call) {
  if (origin.top_frame) return false;
  call.reject("event listeners are only available in the top-level document");
  return true;
}

void event_listen(WebWindow& window, const CallOrigin& origin, CommandCall& call) {
  auto args = read_args(call, required<std::string>("event"), required<std::uint64_t>("handler"));
  if (!args) return call.reject(args.error());
  if (refuse_sub_frame(origin, call)) return;
  auto& [event, id] = *args;
  window.add_listener(event, static_cast<std::int64_t>(id));
  call.resolve(id);
}

void event_unlisten(WebWindow& window, const CallOrigin& origin, CommandCall& call) {
  auto args = read_args(call, required<std::string>("event"), required<std::uint64_t>("eventId"));
  if (!args) return call.reject(args.error());
  if (refuse_sub_frame(origin, call)) return;
  auto& [event, id] = *args;
  window.remove_listener(event, static_cast<std::int64_t>(id));
  call.resolve(nullptr);
}

constexpr std::pair<std::string_view, OwnCommand> own_commands[] = {
    {page_api::cmd_app_name, app_name},
    {page_api::cmd_app_version, app_version},
    {page_api::cmd_app_identifier, app_identifier},
    {page_api::cmd_event_listen, event_listen},
    {page_api::cmd_event_unlisten, event_unlisten},
};

OwnCommand find_own(std::string_view name) {
  for (const auto& [own_name, command] : own_commands) {
    if (own_name == name) return command;
  }
  return nullptr;
}

}  // namespace

gboolean receive_call(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                      gpointer data) {
  auto& window = *static_cast<WebWindow*>(data);
  GtkApp& app = window.app();
  auto envelope = read_envelope(message, window.label());
  if (!envelope) {
    refuse(reply, message, envelope.error());
    return TRUE;
  }
  if (envelope->key != invoke_key()) {
    refuse(reply, message, invalid_invoke_key);
    return TRUE;
  }
  if (const auto& permission = app.config().permission) {
    if (auto allowed = permission(envelope->origin, envelope->command); !allowed) {
      refuse(reply, message, allowed.error());
      return TRUE;
    }
  }
  Responder responder = responder_for(app.main_thread(), reply, jsc_value_get_context(message));
  CommandCall call(envelope->command, std::move(envelope->args), app.window_of(&window),
                   app.shared_from_this(), envelope->origin, responder);
  if (OwnCommand own = find_own(envelope->command)) {
    own(window, envelope->origin, call);
  } else if (!app.config().handler || !app.config().handler(call)) {
    responder.reject(command_not_found(envelope->command));
  }
  return TRUE;
}

}  // namespace orvik::framework::gtk
