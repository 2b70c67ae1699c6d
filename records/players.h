// Players' names and keys: which names may be claimed, the secret key a claim hands out, and
// how a key sent later is checked against the hash kept of it.
#pragma once
#include <cstddef>
#include <string>

// Whether a name may be claimed: 3 to 16 letters, digits, '-' and '_'.
bool ValidPlayerName(const std::string& name);
// The form names are compared in, so that "Ada" and "ada" are one name.
std::string PlayerNameKey(const std::string& name);
// A new secret key: 32 random bytes from the kernel, in hex; empty when none could be had.
std::string NewPlayerKey();
// The SHA-256 of bytes, in lower-case hex.
std::string Sha256Hex(const void* bytes, size_t size);
// Whether a key sent matches the stored hash, compared in constant time.
bool PlayerKeyMatches(const std::string& key, const std::string& keyHash);
// The key from an "Authorization: Bearer KEY" header's value; empty when it is not one.
std::string BearerKey(const std::string& header);
