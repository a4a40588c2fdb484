#include "framework/gtk/command_relay.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "framework/args.h"
#include "framework/command.h"
#include "framework/gtk/asset_scheme.h"
#include "framework/gtk/call_bodies.h"
#include "framework/gtk/gtk_app.h"
#include "framework/gtk/json_reader.h"
#include "framework/gtk/page_scripts.h"
#include "framework/gtk/web_window.h"
#include "framework/page_api.h"
#include "framework/permission.h"
#include "util/json.h"
#include "util/json_writer.h"

namespace orvik::framework::gtk {
namespace {

// What the relay posts: {m: "[id, key, command, args]", o: origin, t: is the top frame}; for a
// large call m is "[id, key, command]" and b is the one-time token of its body, the arguments'
// text of n UTF-16 code units.
struct Envelope {
  std::string key;
  std::string command;
  Json args;
  CallOrigin origin;
  std::optional<std::pair<std::string, std::size_t>> body;  // token, length
};

// The property `name` of `object` as UTF-8 text, or none when it is not a string.
std::optional<std::unique_ptr<char, decltype(&g_free)>> string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::unique_ptr<char, decltype(&g_free)>> text;
  if (jsc_value_is_string(value)) text.emplace(jsc_value_to_string(value), g_free);
  g_object_unref(value);
  return text;
}

// The body's token and length, when the message announces one; an error when it is malformed.
Result<std::optional<std::pair<std::string, std::size_t>>> read_body_half(JSCValue* message) {
  auto token = string_property(message, "b");
  if (!token) return std::nullopt;
  JSCValue* length = jsc_value_object_get_property(message, "n");
  const double n = jsc_value_is_number(length) ? jsc_value_to_double(length) : -1;
  g_object_unref(length);
  const std::string_view text = token->get();
  const bool hex = text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
  if (!hex || !(n >= 0 && n <= 1e15) || n != static_cast<double>(static_cast<std::size_t>(n)))
    return fail(std::string("malformed command call"));
  return std::pair(std::string(text), static_cast<std::size_t>(n));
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
  auto body = read_body_half(message);
  if (!body) return fail(body.error());
  envelope.body = std::move(*body);

  auto text = string_property(message, "m");
  if (!text) return fail(malformed);
  std::optional<Json> read = read_json(text->get());
  text->reset();
  if (!read) return fail(malformed);
  Json& parts = *read;
  if (!parts.is_array() || parts.size() != (envelope.body ? 3u : 4u) || !parts[1].is_string() ||
      !parts[2].is_string())
    return fail(malformed);
  envelope.key = parts[1].get_ref<const std::string&>();
  envelope.command = parts[2].get_ref<const std::string&>();
  if (!envelope.body) envelope.args = std::move(parts[3]);
  return envelope;
}

// Every answer crosses as one string the relay hands on to the page unparsed: the JSON text of
// the value (a command's own text as it wrote it), or the error mark and the JSON text of the
// error's text. The engine's own error reply takes a C string and would cut the text at a NUL;
// JSON text has none.
std::string page_text(Result<Answer> answer) {
  JsonWriter out;
  if (!answer) {
    out.string(answer.error());
    return error_mark + std::move(out).finish().text();
  }
  if (auto* text = std::get_if<JsonText>(&*answer)) return std::move(*text).text();
  out.value(std::get<Json>(*answer));
  return std::move(out).finish().text();
}

void send(WebKitScriptMessageReply* reply, JSCContext* context, Result<Answer> answer) {
  const std::string text = page_text(std::move(answer));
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
  return Responder([&main, reply, context](Result<Answer> answer) {
    auto finish = [reply, context, answer = std::move(answer)]() mutable {
      send(reply, context, std::move(answer));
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

namespace {

void dispatch(WebWindow& window, Envelope& envelope, const Responder& responder) {
  GtkApp& app = window.app();
  CommandCall call(envelope.command, std::move(envelope.args), app.window_of(&window), app.shared_from_this(),
                   envelope.origin, responder);
  if (OwnCommand own = find_own(envelope.command)) {
    own(window, envelope.origin, call);
  } else if (!app.config().handler || !app.config().handler(call)) {
    responder.reject(command_not_found(envelope.command));
  }
}

std::string body_fault_text(BodyFault fault, const std::string& command) {
  switch (fault) {
    case BodyFault::late:
      return "the arguments of " + command + " did not arrive in time";
    case BodyFault::foreign:
      return "the arguments of " + command + " came from another origin";
    case BodyFault::broken:
      break;
  }
  return "the arguments of " + command + " did not arrive whole";
}

// A large call waits for its body; the window's bodies hold it until the body joins or fails.
void await_body(WebWindow& window, Envelope envelope, const Responder& responder) {
  auto [token, length] = *envelope.body;
  const std::string origin = envelope.origin.origin;
  auto join = [&window, envelope = std::move(envelope),
               responder](std::expected<std::string, BodyFault> body) mutable {
    if (!body) return responder.reject(body_fault_text(body.error(), envelope.command));
    std::optional<Json> args = read_json(*body);
    body->clear();
    if (!args) return responder.reject("malformed command call");
    envelope.args = std::move(*args);
    dispatch(window, envelope, responder);
  };
  if (auto expected = window.call_bodies().expect(token, origin, length, std::move(join)); !expected)
    responder.reject(expected.error());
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
  // A refused call's body is never read.
  auto refuse_call = [&](std::string error) {
    if (envelope->body) window.call_bodies().forget(envelope->body->first);
    refuse(reply, message, std::move(error));
    return TRUE;
  };
  if (envelope->key != invoke_key()) return refuse_call(invalid_invoke_key);
  if (const auto& permission = app.config().permission) {
    if (auto allowed = permission(envelope->origin, envelope->command); !allowed)
      return refuse_call(allowed.error());
  }
  Responder responder = responder_for(app.main_thread(), reply, jsc_value_get_context(message));
  if (envelope->body) {
    await_body(window, std::move(*envelope), responder);
  } else {
    dispatch(window, *envelope, responder);
  }
  return TRUE;
}

}  // namespace orvik::framework::gtk
