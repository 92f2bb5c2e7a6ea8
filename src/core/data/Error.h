#pragma once

#include <expected>
#include <stdexcept>
#include <string>

namespace shop {

// How the windows show a refusal: not one at all (an engine or save failure), a notice, or an
// error box (stock and quantity).
enum class Refusal { None, Info, ErrorBox };

// What went wrong, for the operator (`message`, Chinese) and for whoever reads the details
// (`detail`, the engine's own text). `code` is the engine's result code where there is one.
// A refusal is a rule saying no: its message already tells the operator everything, and no
// failure message is ever put in its place.
struct Error {
    std::string message;
    std::string detail;
    int code = 0;
    Refusal refused = Refusal::None;

    // A refusal shown as a notice, or as an error box.
    static Error refusal(std::string message, std::string detail = {});
    static Error refusalError(std::string message, std::string detail = {});

    bool isRefusal() const { return refused != Refusal::None; }
    // The text a general error box shows: the message, and the engine's text where it adds one
    // (a refusal shows its message only).
    std::string display() const;
};

// The one error type thrown inside core; business calls catch it at their boundary and return
// std::expected<T, Error> instead.
class DbError : public std::runtime_error {
public:
    explicit DbError(Error e)
        : std::runtime_error(e.detail.empty() ? e.message : e.detail), m_error(std::move(e)) {}
    DbError(std::string message, std::string detail, int code = 0)
        : DbError(Error{std::move(message), std::move(detail), code}) {}
    const Error& error() const { return m_error; }

private:
    Error m_error;
};

// The throwable form of a refusal, for a rule deep inside an action's body: an Error marked as a
// refusal (a notice unless the given Error says an error box). `guarded` passes it through as
// it is.
class RefusalError : public DbError {
public:
    explicit RefusalError(Error e) : DbError(marked(std::move(e))) {}
    explicit RefusalError(std::string message, std::string detail = {}, int code = 0)
        : RefusalError(Error{std::move(message), std::move(detail), code}) {}

private:
    static Error marked(Error e) {
        if (!e.isRefusal()) {
            e.refused = Refusal::Info;
        }
        return e;
    }
};

template <typename T> using Result = std::expected<T, Error>;

// Nothing when `check` passed; otherwise throws its error (a refusal stays one), so a check that
// answers Result<void> can be run inside an action's body.
inline void throwIfFailed(const Result<void>& check) {
    if (!check) {
        throw DbError(check.error());
    }
}

// Runs `body` and turns a DbError (or any other exception) into an unexpected Error, so a
// business call can be written straight through and still never throw at its callers. A given
// `failureMessage` replaces the error's message (which then moves to `detail`), except for a
// refusal, which keeps its own.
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
    } catch (const DbError& e) {
        Error err = e.error();
        if (!failureMessage.empty() && !err.isRefusal()) {
            if (err.detail.empty()) {
                err.detail = err.message;
            }
            err.message = failureMessage;
        }
        return std::unexpected(std::move(err));
    } catch (const std::exception& e) {
        return std::unexpected(
            Error{failureMessage.empty() ? std::string(e.what()) : failureMessage, e.what(), 0});
    }
}

} // namespace shop
