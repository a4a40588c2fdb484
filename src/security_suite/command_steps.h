// The steps every security-suite command takes before its own work: the framework supplies the
// state, the arguments are read in order, the edition check runs, and then (for all but
// `av_scan`) the state's lock is taken and held until the answer is built.
//
//   table.add("shield_add", RunsOn::main_thread,
//             locked_command(context, add_shield, required<std::string>("folder")));
//
// A body gets the locked state (or, unlocked, nothing of it), the context and the arguments.
#pragma once

#include <memory>
#include <tuple>
#include <utility>

#include "framework/args.h"
#include "framework/command_table.h"
#include "security_suite/security_suite_context.h"
#include "security_suite/security_suite_state.h"

namespace orvik::security_suite {

using Context = std::shared_ptr<const SecuritySuiteContext>;

namespace detail {

// The state, then the arguments, then the edition check; none when the call was refused.
template <class... Specs>
auto checked_steps(framework::CommandCall& call, const SecuritySuiteContext& context, const Specs&... specs)
    -> std::optional<std::pair<std::shared_ptr<framework::Managed<SecuritySuiteState>>,
                               std::tuple<typename Specs::Value...>>> {
  auto state = call.state<SecuritySuiteState>("state");
  if (!state) {
    call.reject(state.error());
    return std::nullopt;
  }
  std::tuple<typename Specs::Value...> values;
  if constexpr (sizeof...(Specs) > 0) {
    auto args = framework::read_args(call, specs...);
    if (!args) {
      call.reject(args.error());
      return std::nullopt;
    }
    values = std::move(*args);
  }
  if (auto allowed = require_security_suite_app(context); !allowed) {
    call.reject(allowed.error());
    return std::nullopt;
  }
  return std::pair{std::move(*state), std::move(values)};
}

}  // namespace detail

template <class Body, class... Specs>
framework::CommandFn locked_command(Context context, Body body, Specs... specs) {
  return [context = std::move(context), body = std::move(body), specs...](framework::CommandCall& call) {
    auto steps = detail::checked_steps(call, *context, specs...);
    if (!steps) return;
    auto guard = steps->first->lock();
    call.answer(std::apply([&](auto&... args) { return body(*guard, *context, args...); }, steps->second));
  };
}

template <class Body, class... Specs>
framework::CommandFn unlocked_command(Context context, Body body, Specs... specs) {
  return [context = std::move(context), body = std::move(body), specs...](framework::CommandCall& call) {
    auto steps = detail::checked_steps(call, *context, specs...);
    if (!steps) return;
    call.answer(std::apply([&](auto&... args) { return body(*context, args...); }, steps->second));
  };
}

}  // namespace orvik::security_suite
