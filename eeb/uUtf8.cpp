#include "eeb/uUtf8.h"

#include <cstdint>
#include <cstring>

namespace eeb {

namespace {
bool IsCont(unsigned char C) { return (C & 0xC0) == 0x80; }
}  // namespace

bool IsValidUtf8(std::string_view S) {
  const auto* P = reinterpret_cast<const unsigned char*>(S.data());
  const auto* const E = P + S.size();
  while (P < E) {
    // Requests are mostly ASCII: skip eight plain bytes at a time.
    if (E - P >= 8) {
      std::uint64_t W;
      std::memcpy(&W, P, 8);
      if ((W & 0x8080808080808080ULL) == 0) {
        P += 8;
        continue;
      }
    }
    const unsigned char C = *P;
    if (C < 0x80) {
      ++P;
      continue;
    }
    std::ptrdiff_t Need;
    unsigned char Lo = 0x80, Hi = 0xBF;  // allowed range of the second byte
    if (C < 0xC2) return false;          // continuation byte, or lead of an overlong 2-byte form
    if (C < 0xE0) {
      Need = 1;
    } else if (C < 0xF0) {
      Need = 2;
      if (C == 0xE0) Lo = 0xA0;  // overlong
      if (C == 0xED) Hi = 0x9F;  // surrogates
    } else if (C < 0xF5) {
      Need = 3;
      if (C == 0xF0) Lo = 0x90;  // overlong
      if (C == 0xF4) Hi = 0x8F;  // past U+10FFFF
    } else {
      return false;
    }
    if (E - P <= Need) return false;
    if (P[1] < Lo || P[1] > Hi) return false;
    for (std::ptrdiff_t I = 2; I <= Need; ++I)
      if (!IsCont(P[I])) return false;
    P += Need + 1;
  }
  return true;
}

std::size_t Utf8SequenceAt(std::string_view S, std::size_t APos, char32_t& ACodePoint) {
  const auto C = static_cast<unsigned char>(S[APos]);
  std::size_t Len;
  if (C < 0x80) {
    ACodePoint = C;
    return 1;
  } else if (C >= 0xC0 && C < 0xE0) {
    Len = 2;
    ACodePoint = C & 0x1F;
  } else if (C >= 0xE0 && C < 0xF0) {
    Len = 3;
    ACodePoint = C & 0x0F;
  } else if (C >= 0xF0 && C < 0xF8) {
    Len = 4;
    ACodePoint = C & 0x07;
  } else {
    return 0;
  }
  if (S.size() - APos < Len) return 0;
  for (std::size_t I = 1; I < Len; ++I) {
    const auto B = static_cast<unsigned char>(S[APos + I]);
    if (!IsCont(B)) return 0;
    ACodePoint = (ACodePoint << 6) | (B & 0x3F);
  }
  return Len;
}

}  // namespace eeb
