/*
 * Hashes operator passwords into libsodium's self-describing password strings and checks typed
 * passwords against them, with an empty password kept as an empty stored value; both paths start
 * the library before use.
 */
#include "Passwords.h"

#include "data/Error.h"

#include <sodium.h>

namespace shop {

namespace {

void ensureSodium() {
    // The static local runs sodium_init once per process; a failed start is remembered, so every
    // later call throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw DbError("密码组件初始化失败", "sodium_init failed", 0);
    }
}

} // namespace

std::string HashPassword(std::string_view plain) {
    if (plain.empty()) {
        return {};
    }
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, plain.data(), plain.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw DbError("密码加密失败", "crypto_pwhash_str: out of memory", 0);
    }
    return out;
}

bool VerifyPassword(std::string_view stored, std::string_view typed) {
    if (stored.empty()) {
        return typed.empty();
    }
    if (typed.empty() || !stored.starts_with("$argon2")) {
        return false;
    }
    ensureSodium();
    const std::string hash(stored); // needs its terminating zero
    return crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
}

} // namespace shop
