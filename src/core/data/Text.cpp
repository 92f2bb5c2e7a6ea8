/*
 * Small text helpers for display and queries: weekday names, blank padding, trimming, LIKE
 * patterns and UTF-8 character counts.
 */
#include "Text.h"

namespace shop {

std::string WeekdayName(int weekday) {
    // There are eight entries so that both 0 and 7 give Sunday.
    static const char* const names[] = {"日", "一", "二", "三", "四", "五", "六", "日"};
    if (weekday < 0 || weekday > 7) {
        return {};
    }
    return names[weekday];
}

std::string Spaces(int n) {
    return n > 0 ? std::string(size_t(n), ' ') : std::string();
}

std::string RightStr(std::string_view s, size_t n) {
    // Works in bytes: "AB1234" with n = 4 gives "1234", and a string no longer than n comes back
    // whole.
    return std::string(s.size() <= n ? s : s.substr(s.size() - n));
}

std::string Trim(std::string_view s) {
    static constexpr std::string_view fullWidthSpace = "\xE3\x80\x80";
    bool changed = true;
    // Repeats until a pass removes nothing, because the two kinds of blank can alternate. For a
    // full-width space, then a space, then text, the first pass strips the full-width space and
    // the second pass strips the space.
    while (changed) {
        changed = false;
        while (!s.empty() &&
               (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
            s.remove_prefix(1);
            changed = true;
        }
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
            s.remove_suffix(1);
            changed = true;
        }
        if (s.starts_with(fullWidthSpace)) {
            s.remove_prefix(fullWidthSpace.size());
            changed = true;
        }
        if (s.ends_with(fullWidthSpace)) {
            s.remove_suffix(fullWidthSpace.size());
            changed = true;
        }
    }
    return std::string(s);
}

namespace {

std::string escapeLike(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    for (char c : s) {
        // Each wildcard and the backslash itself get a backslash before them, to match the "escape
        // '\'" clause that callers add.
        if (c == '%' || c == '_' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

} // namespace

std::string LikeContains(std::string_view s) {
    return "%" + escapeLike(s) + "%";
}

std::string LikePrefix(std::string_view s) {
    return escapeLike(s) + "%";
}

size_t CharCount(std::string_view utf8) {
    size_t n = 0;
    for (const char c : utf8) {
        // Continuation bytes have the form 10xxxxxx and every other byte starts a character, so
        // "中a" (four bytes) counts 2.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

} // namespace shop
