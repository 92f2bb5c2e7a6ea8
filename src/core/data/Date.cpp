/*
 * Converts the shop's calendar date to and from 'yyyy-mm-dd' text, the local clock and day counts,
 * holding it as a std::chrono::year_month_day. Weekdays, adding days and differences go through
 * sys_days, a plain count of days, so month ends and leap years come from the library.
 */
#include "Date.h"

#include <cstdio>
#include <ctime>

namespace shop {

namespace chr = std::chrono;

Date::Date(int y, unsigned m, unsigned d) : m_ymd(chr::year(y), chr::month(m), chr::day(d)) {}

std::optional<Date> Date::parse(std::string_view text) {
    // Only spaces and tabs are trimmed; any other blank, such as a newline, stays in and fails the
    // length check.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // Fixed positions only: "2006-03-05" passes, while "2006-3-5" or "2006/03/05" is refused here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    // Gives -1 at the first character that is not a digit, so "20a6" or a sign inside a field
    // fails the check below.
    auto digits = [&](size_t from, size_t count) -> int {
        int v = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return -1;
            }
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    const int y = digits(0, 4);
    const int m = digits(5, 2);
    const int d = digits(8, 2);
    // Year 0 stops here; a month or day of 00 gets past this check and is refused by ok().
    if (y < 1 || m < 0 || d < 0) {
        return std::nullopt;
    }
    const chr::year_month_day ymd{chr::year(y), chr::month(unsigned(m)), chr::day(unsigned(d))};
    // ok() refuses dates that cannot exist, such as 2006-02-30 or month 13.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return Date(ymd);
}

Date Date::today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets.
    return Date(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
}

std::string Date::toString() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", year(), month(), day());
    return buf;
}

std::string Date::toYyMmDd() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02u%02u", year() % 100, month(), day());
    return buf;
}

std::string Date::toYyyyMmDd() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", year(), month(), day());
    return buf;
}

unsigned Date::weekday() const {
    return std::chrono::weekday(sys()).c_encoding();
}

Date Date::addDays(int n) const {
    // Going through sys_days carries the count across months: 2006-02-28 plus 1 gives 2006-03-01.
    return Date(chr::year_month_day(sys() + chr::days(n)));
}

int Date::daysTo(const Date& later) const {
    // 2006-03-01 to 2006-03-05 gives 4; swapped, it gives -4.
    return int((later.sys() - sys()).count());
}

} // namespace shop
