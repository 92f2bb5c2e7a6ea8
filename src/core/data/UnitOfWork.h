#pragma once

#include "Connection.h"
#include "Error.h"

#include <string>
#include <type_traits>

namespace shop {

// A rule's answer: nothing when the action may go on, else the refusal that says why
// (`Error::refusal`); inside an action's body `throwIfFailed` stops the action with it.
using RuleCheck = Result<void>;

// Runs an action's body in a new transaction and commits it. Any failure rolls everything back
// and comes back as an Error saying `failureMessage` (the engine's text in its detail; an empty
// `failureMessage` keeps the engine's message), except a refusal, which says its own. Bodies take
// the open transaction so that several compose in one; a transaction already open makes this
// fail without running the body.
template <typename Body>
auto InTransaction(Connection& conn, const std::string& failureMessage, Body&& body)
    -> Result<std::invoke_result_t<Body&, Transaction&>> {
    using T = std::invoke_result_t<Body&, Transaction&>;
    return guarded(
        [&]() -> T {
            Transaction tx(conn);
            if constexpr (std::is_void_v<T>) {
                body(tx);
                tx.commit();
            } else {
                T result = body(tx);
                tx.commit();
                return result;
            }
        },
        failureMessage);
}

} // namespace shop
