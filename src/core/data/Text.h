#pragma once

#include <string>
#include <string_view>

namespace shop {

// Chinese weekday character: 0 or 7 Sunday "日", 1..6 Monday..Saturday; anything else "".
std::string WeekdayName(int weekday);
// n blanks (none for n <= 0).
std::string Spaces(int n);
// The right-most n characters (bytes; bill numbers and serials are ASCII).
std::string RightStr(std::string_view s, size_t n);
// Leading and trailing blanks (spaces, tabs, full-width spaces) removed.
std::string Trim(std::string_view s);
// A LIKE pattern matching text that contains `s` (or begins with it), with the wildcards and the
// escape character of `s` escaped; use with "like ? escape '\'".
std::string LikeContains(std::string_view s);
std::string LikePrefix(std::string_view s);
// Characters of UTF-8 text (what a column width counts): every byte that does not continue a
// character starts one.
size_t CharCount(std::string_view utf8);

} // namespace shop
