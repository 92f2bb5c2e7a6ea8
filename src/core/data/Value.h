#pragma once

#include "Date.h"
#include "Money.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace shop {

// One cell as the engine stores it: null, integer, real or text.
using Value = std::variant<std::monostate, int64_t, double, std::string>;

// Conversions of a stored cell to the types the program works with. A null reads as the empty
// text, 0, Money 0, no date and false.
std::string valueText(const Value& v);
int64_t valueInt(const Value& v);
double valueFloat(const Value& v);
Money valueMoney(const Value& v);
std::optional<Date> valueDate(const Value& v);
bool valueBool(const Value& v); // any non-zero is true
inline bool valueIsNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

// Orders two cells for a client-side sort: nulls first, numbers by value, texts by bytes.
int compareValues(const Value& a, const Value& b);

// A value to bind into a statement. Each program type maps to the way it is stored:
// Money as REAL with four decimals, Date as 'yyyy-mm-dd' text, yes/no as -1 or 0.
class Param {
public:
    Param() = default;
    Param(std::nullptr_t) {}
    Param(std::string_view s) : m_value(std::string(s)) {}
    Param(const std::string& s) : m_value(s) {}
    Param(const char* s) : m_value(std::string(s)) {}
    Param(bool b) : m_value(int64_t(b ? -1 : 0)) {}
    Param(int n) : m_value(int64_t(n)) {}
    Param(unsigned n) : m_value(int64_t(n)) {}
    Param(long n) : m_value(int64_t(n)) {}
    Param(unsigned long n) : m_value(int64_t(n)) {}
    Param(long long n) : m_value(int64_t(n)) {}
    Param(double d) : m_value(d) {}
    Param(Money m) : m_value(m.toDouble()) {}
    Param(Date d) : m_value(d.toString()) {}
    Param(const std::optional<Date>& d) {
        if (d) {
            m_value = d->toString();
        }
    }
    Param(Value v) : m_value(std::move(v)) {}

    const Value& value() const { return m_value; }

private:
    Value m_value;
};

} // namespace shop
