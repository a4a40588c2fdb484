// The scripts every web view carries before any page script runs.
//
// The page API lives in the page's own world. It hands each call to the relay, which runs in an
// isolated world that page scripts cannot reach, stamps the call with its document's origin
// (self.origin: "null" for sandboxed content) and posts it to the native handler registered only
// in that world. The two talk through DOM events whose names carry a random per-process token, so
// page scripts cannot listen in on the calls.
#pragma once

#include <cstddef>
#include <string>

namespace orvik::framework::gtk {

// The isolated world of the relay and its native message handler.
inline constexpr char relay_world[] = "orvik-relay";
inline constexpr char relay_handler[] = "orvik";

// The native handler's answer is a string: the JSON text of the value, or this mark followed by
// the JSON text of the error's text.
inline constexpr char error_mark = '!';

// A call whose text is longer (in UTF-16 code units) sends its arguments as a request body.
inline constexpr std::size_t large_call = 24 * 1024;

// The process's random invoke key, checked natively on every call.
const std::string& invoke_key();

// The page API (main world, every frame, document start).
const std::string& page_api_script();
// The relay (isolated world, every frame, document start).
const std::string& relay_script();

// A script for the relay's world that hands an event to the page API of the top document;
// `message_json` is the JSON text {"event":..,"payload":..,"ids":[..]}.
std::string event_delivery_script(const std::string& message_json);

}  // namespace orvik::framework::gtk
