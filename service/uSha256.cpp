/*
 * Writes the digest as hex, the high half of each byte first, so 0xA7 becomes "a7".
 */
#include "eeb/uSha256.h"

#include "eeb/uFileInput.h"

namespace eeb {

std::string Sha256Hex(std::string_view ABytes) {
  unsigned char Digest[Sha256Size];
  Sha256Digest(ABytes, Digest);
  constexpr std::string_view Hex = "0123456789abcdef";
  std::string R;
  R.reserve(2 * Sha256Size);
  for (const unsigned char B : Digest) {
    R += Hex[B >> 4];
    R += Hex[B & 0x0F];
  }
  return R;
}

// The temporary holding the bytes lives until the full expression ends, so the view stays valid
// while hashing.
std::string Sha256HexOfFile(const std::string& APath) { return Sha256Hex(ReadAllBytes(APath).View()); }

}  // namespace eeb
