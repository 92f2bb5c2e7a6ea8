/*
 * Converts stored cells (a variant of null, integer, real and text) into program types and orders
 * them for client-side sorting. Every conversion switches on the variant index (1 integer, 2 real,
 * 3 text) and falls back to its type's zero for null, so callers need not test for null first.
 */
#include "Value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace shop {

namespace {

std::string formatDouble(double d) {
    // Whole numbers below 1e15 in magnitude print without a decimal point, so 12.0 gives "12".
    // Others take to_chars's shortest round-trip form, so 0.1 gives "0.1".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) {
        return std::to_string(static_cast<int64_t>(d));
    }
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

int64_t parseInt(const std::string& s) {
    int64_t v = 0;
    const char* b = s.data();
    // Leading spaces are skipped, and the string's terminating NUL stops this loop on an all-space
    // text.
    while (*b == ' ') {
        ++b;
    }
    // Parsing stops at the first character that cannot continue the number and leaves 0 when none
    // matches: "12abc" gives 12, and "abc" gives 0.
    std::from_chars(b, s.data() + s.size(), v);
    return v;
}

double parseDouble(const std::string& s) {
    double v = 0;
    const char* b = s.data();
    while (*b == ' ') {
        ++b;
    }
    std::from_chars(b, s.data() + s.size(), v);
    return v;
}

} // namespace

std::string valueText(const Value& v) {
    switch (v.index()) {
    case 1:
        return std::to_string(std::get<int64_t>(v));
    case 2:
        return formatDouble(std::get<double>(v));
    case 3:
        return std::get<std::string>(v);
    default:
        return {};
    }
}

int64_t valueInt(const Value& v) {
    switch (v.index()) {
    case 1:
        return std::get<int64_t>(v);
    case 2:
        // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<int64_t>(std::llround(std::get<double>(v)));
    case 3:
        return parseInt(std::get<std::string>(v));
    default:
        return 0;
    }
}

double valueFloat(const Value& v) {
    switch (v.index()) {
    case 1:
        return double(std::get<int64_t>(v));
    case 2:
        return std::get<double>(v);
    case 3:
        return parseDouble(std::get<std::string>(v));
    default:
        return 0;
    }
}

Money valueMoney(const Value& v) {
    switch (v.index()) {
    case 1:
        return Money::fromYuan(std::get<int64_t>(v));
    case 2:
        return Money::fromDouble(std::get<double>(v));
    case 3:
        // Text that does not parse as money reads as zero.
        return Money::parse(std::get<std::string>(v)).value_or(Money());
    default:
        return Money();
    }
}

std::optional<Date> valueDate(const Value& v) {
    if (v.index() == 3) {
        const std::string& s = std::get<std::string>(v);
        // A date written with a time part still reads as its date.
        if (s.size() > 10 && (s[10] == ' ' || s[10] == 'T')) {
            return Date::parse(std::string_view(s).substr(0, 10));
        }
        return Date::parse(s);
    }
    return std::nullopt;
}

bool valueBool(const Value& v) {
    switch (v.index()) {
    case 1:
        return std::get<int64_t>(v) != 0;
    case 2:
        return std::get<double>(v) != 0;
    case 3: {
        const std::string& s = std::get<std::string>(v);
        // Only the empty text, "0" and "false" in any letter case read as false; "no" reads as
        // true.
        return !(s.empty() || s == "0" || strcasecmp(s.c_str(), "false") == 0);
    }
    default:
        return false;
    }
}

int compareValues(const Value& a, const Value& b) {
    const bool an = valueIsNull(a);
    const bool bn = valueIsNull(b);
    if (an || bn) {
        // A null orders before any value and equals another null.
        return an == bn ? 0 : (an ? -1 : 1);
    }
    const bool aText = a.index() == 3;
    const bool bText = b.index() == 3;
    if (!aText && !bText) {
        // Two integers are compared directly, since converting them to double would lose precision
        // beyond 2^53.
        if (a.index() == 1 && b.index() == 1) {
            const auto x = std::get<int64_t>(a);
            const auto y = std::get<int64_t>(b);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = valueFloat(a);
        const double y = valueFloat(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (aText != bText) {
        return aText ? 1 : -1; // numbers before texts, as the engine orders them
    }
    // std::string::compare orders by byte value, and its result is folded to -1, 0 or 1.
    const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace shop
