// Results as values: success (or a value) or the error text.
#pragma once

#include <expected>
#include <string>

namespace orvik {

using Status = std::expected<void, std::string>;

template <class T>
using Result = std::expected<T, std::string>;

inline Status ok() { return {}; }
inline std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace orvik
