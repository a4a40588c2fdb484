// The native end of the command road: a call posted by the relay of one window's web view.
//
// The relay stamps the calling frame's origin and whether it is the top frame; the page API
// supplies the invoke key, the command name and the JSON-encoded arguments. The key is checked
// first, then the permission hook, then the framework's own commands and last the command
// handler. The answer resolves the page's promise with the JSON value or rejects it with exactly
// the error text.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orvik::framework::gtk {

// The answer to a call that does not carry the process's invoke key.
inline constexpr char invalid_invoke_key[] = "Invalid invoke key";

// The "script-message-with-reply-received" handler of a window's content manager; `window` is
// that window's WebWindow. Main thread.
gboolean receive_call(WebKitUserContentManager* content, JSCValue* message, WebKitScriptMessageReply* reply,
                      gpointer window);

}  // namespace orvik::framework::gtk
