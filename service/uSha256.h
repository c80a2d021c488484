#pragma once

#include <string>
#include <string_view>

namespace eeb {

// SHA-256 of the bytes, as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view ABytes);
// The same of a file's bytes; throws as ReadAllBytes does.
std::string Sha256HexOfFile(const std::string& APath);

}  // namespace eeb
