#pragma once

#include <chrono>
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace shop {

// A calendar date without time, written 'yyyy-mm-dd' everywhere: in the database, in SQL
// parameters and on screen. The machine's own date format is never consulted.
class Date {
public:
    Date() = default; // 2000-01-01; use std::optional<Date> where a date may be missing
    Date(int year, unsigned month, unsigned day);
    explicit Date(std::chrono::year_month_day ymd) : m_ymd(ymd) {}

    // Strict 'yyyy-mm-dd' (leading and trailing blanks ignored); an impossible date gives nothing.
    static std::optional<Date> parse(std::string_view text);
    static Date today(); // the computer's local date

    std::string toString() const;   // 2006-03-05
    std::string toYyMmDd() const;   // 060305 (bill numbers)
    std::string toYyyyMmDd() const; // 20060305 (backup file names)
    int year() const { return int(m_ymd.year()); }
    unsigned month() const { return unsigned(m_ymd.month()); }
    unsigned day() const { return unsigned(m_ymd.day()); }
    // 0 Sunday ... 6 Saturday.
    unsigned weekday() const;

    Date addDays(int days) const;
    // Whole days from this date to `later` (negative when `later` is earlier).
    int daysTo(const Date& later) const;

    std::chrono::year_month_day ymd() const { return m_ymd; }
    auto operator<=>(const Date& o) const { return sys() <=> o.sys(); }
    bool operator==(const Date& o) const { return m_ymd == o.m_ymd; }

private:
    std::chrono::sys_days sys() const { return std::chrono::sys_days(m_ymd); }
    std::chrono::year_month_day m_ymd{std::chrono::year(2000), std::chrono::month(1), std::chrono::day(1)};
};

} // namespace shop
