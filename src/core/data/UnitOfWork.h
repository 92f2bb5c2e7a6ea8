#pragma once

#include "Connection.h"
#include "Error.h"

#include <string>
#include <type_traits>

namespace shop {

// A rule's answer: nothing when the action may go on, else the refusal that says why.
using RuleCheck = Result<void>;

// A rule saying no, with the operator's message (shown as information).
inline Error Refuse(std::string message) {
    return Error::refusal(std::move(message));
}

// Inside an action's body: stops the action when the check refused. The transaction rolls back
// and the refusal reaches the caller with its own message, not the action's failure message.
inline void RaiseIfRefused(const RuleCheck& check) {
    if (!check) {
        throw RefusalError(check.error());
    }
}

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
