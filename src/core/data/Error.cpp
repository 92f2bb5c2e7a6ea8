#include "Error.h"

namespace shop {

std::string Error::display() const {
    if (detail.empty() || detail == message) {
        return message;
    }
    if (message.empty()) {
        return detail;
    }
    return message + "\n" + detail;
}

} // namespace shop
