#pragma once

#include <expected>
#include <stdexcept>
#include <string>

namespace shop {

// What went wrong, for the operator (`message`, Chinese) and for whoever reads the details
// (`detail`, the engine's own text). `code` is the engine's result code where there is one.
struct Error {
    std::string message;
    std::string detail;
    int code = 0;

    // The text a general error box shows: the message, and the engine's text where it adds one.
    std::string display() const;
};

// The one error type thrown inside core; business calls catch it at their boundary and return
// std::expected<T, Error> instead.
class DbError : public std::runtime_error {
public:
    explicit DbError(Error e) : std::runtime_error(e.detail.empty() ? e.message : e.detail), m_error(std::move(e)) {}
    DbError(std::string message, std::string detail, int code = 0)
        : DbError(Error{std::move(message), std::move(detail), code}) {}
    const Error& error() const { return m_error; }

private:
    Error m_error;
};

// A refusal whose message already tells the operator what stops the action (for example, no
// bill number left for the day). `guarded` passes its message through unchanged instead of
// putting its general failure message in its place.
class RefusalError : public DbError {
public:
    using DbError::DbError;
};

template <typename T>
using Result = std::expected<T, Error>;

// Runs `body` and turns a DbError (or any other exception) into an unexpected Error, so a
// business call can be written straight through and still never throw at its callers. A given
// `failureMessage` replaces the error's message (which then moves to `detail`), except for a
// RefusalError, which keeps its own.
template <typename F>
auto guarded(F&& body, const std::string& failureMessage = {}) -> Result<decltype(body())> {
    using T = decltype(body());
    try {
        if constexpr (std::is_void_v<T>) {
            body();
            return {};
        } else {
            return body();
        }
    } catch (const RefusalError& e) {
        return std::unexpected(e.error());
    } catch (const DbError& e) {
        Error err = e.error();
        if (!failureMessage.empty()) {
            if (err.detail.empty()) {
                err.detail = err.message;
            }
            err.message = failureMessage;
        }
        return std::unexpected(std::move(err));
    } catch (const std::exception& e) {
        return std::unexpected(Error{failureMessage.empty() ? std::string(e.what()) : failureMessage, e.what(), 0});
    }
}

} // namespace shop
