#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eeb {

inline constexpr std::size_t Sha256Size = 32;

// SHA-256 of the bytes, by the system's library (Nettle; BCrypt on Windows).
void Sha256Digest(std::string_view ABytes, unsigned char (&ADigest)[Sha256Size]);
// The same as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view ABytes);
// The same of a file's bytes; throws as ReadAllBytes does.
std::string Sha256HexOfFile(const std::string& APath);

}  // namespace eeb
