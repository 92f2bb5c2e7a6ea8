#pragma once

#include <string>
#include <string_view>

namespace shop {

// Operator passwords are kept as argon2id hashes, never as text. An empty stored value means
// "no password".
std::string HashPassword(std::string_view plain); // empty for an empty password
// True when `typed` opens an account whose stored value is `stored`: both empty, or `stored` is a
// hash of `typed`. A stored value that is not one of our hashes opens nothing.
bool VerifyPassword(std::string_view stored, std::string_view typed);

} // namespace shop
