/*
 * Builds refusal Errors, always with code 0, and picks the text a general error box shows.
 */
#include "Error.h"

namespace shop {

Error Error::refusal(std::string message, std::string detail) {
    return Error{std::move(message), std::move(detail), 0, Refusal::Info};
}

Error Error::refusalError(std::string message, std::string detail) {
    return Error{std::move(message), std::move(detail), 0, Refusal::ErrorBox};
}

std::string Error::display() const {
    // The detail is left out when it is empty or only repeats the message.
    if (isRefusal() || detail.empty() || detail == message) {
        return message;
    }
    if (message.empty()) {
        return detail;
    }
    return message + "\n" + detail;
}

} // namespace shop
