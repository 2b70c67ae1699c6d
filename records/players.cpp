/*
 * Checks and folds players' names, and makes, hashes and compares secret keys. New keys and
 * digests go through the same hex writer, so the digest of a sent key can be compared byte for
 * byte with a stored one. The key itself need not be kept.
 */
#include "players.h"

#include <cctype>

#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sys/random.h>

bool ValidPlayerName(const std::string& name) {
    if (name.size() < 3 || name.size() > 16) return false;
    for (char c : name) {
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '-' && c != '_') return false;
    }
    return true;
}

std::string PlayerNameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = (char)tolower((unsigned char)c);
    return key;
}

static std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; i++) text += digits[bytes[i] >> 4], text += digits[bytes[i] & 15];
    return text;
}

std::string NewPlayerKey() {
    unsigned char bytes[32];
    size_t got = 0;
    // getrandom may give fewer bytes than asked, so each round fills in behind the last. An error
    // returns an empty key, not a partly filled one.
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0) return std::string();
        got += (size_t)n;
    }
    return Hex(bytes, sizeof bytes);
}

std::string Sha256Hex(const void* bytes, size_t size) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256((const unsigned char*)bytes, size, digest);
    return Hex(digest, sizeof digest);
}

bool PlayerKeyMatches(const std::string& key, const std::string& keyHash) {
    std::string sent = Sha256Hex(key.data(), key.size());
    // The sizes are compared first because CRYPTO_memcmp reads the same length from both sides.
    return sent.size() == keyHash.size() && CRYPTO_memcmp(sent.data(), keyHash.data(), sent.size()) == 0;
}

std::string BearerKey(const std::string& header) {
    static const std::string prefix = "Bearer ";
    if (header.compare(0, prefix.size(), prefix) != 0) return std::string();
    return header.substr(prefix.size());
}
