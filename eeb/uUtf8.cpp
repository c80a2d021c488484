#include "eeb/uUtf8.h"

#include <cstdint>
#include <cstring>

namespace eeb {

bool IsPrintableAscii(std::string_view S) {
  for (const char C : S)
    if (!IsPrintableAscii(C)) return false;
  return true;
}

TUtf8Sequence DecodeUtf8At(std::string_view S, std::size_t APos) {
  const auto B0 = static_cast<unsigned char>(S[APos]);
  if (B0 < 0x80) return {B0, 1, true};
  // Length and the allowed range of the second byte (no overlong forms, no surrogates, <= U+10FFFF).
  std::size_t Need = 0;
  unsigned char Lo = 0x80, Hi = 0xBF;
  char32_t C = 0;
  if (B0 >= 0xC2 && B0 <= 0xDF) {
    Need = 1;
    C = B0 & 0x1F;
  } else if (B0 >= 0xE0 && B0 <= 0xEF) {
    Need = 2;
    C = B0 & 0x0F;
    if (B0 == 0xE0) Lo = 0xA0;
    if (B0 == 0xED) Hi = 0x9F;
  } else if (B0 >= 0xF0 && B0 <= 0xF4) {
    Need = 3;
    C = B0 & 0x07;
    if (B0 == 0xF0) Lo = 0x90;
    if (B0 == 0xF4) Hi = 0x8F;
  } else {
    return {0, 1, false};
  }
  std::size_t Used = 1;
  for (std::size_t K = 0; K < Need; ++K, ++Used) {
    if (APos + Used >= S.size()) return {0, Used, false};
    const auto B = static_cast<unsigned char>(S[APos + Used]);
    const bool InRange = K == 0 ? (B >= Lo && B <= Hi) : IsUtf8Continuation(B);
    if (!InRange) return {0, Used, false};
    C = (C << 6) | (B & 0x3F);
  }
  return {C, Used, true};
}

namespace {

constexpr std::size_t Word = 8, WordsPerBlock = 4, Block = Word * WordsPerBlock;
constexpr std::uint64_t HighBits = 0x8080808080808080ULL;

// True when the Block bytes at AData are all ASCII; the words are or-ed first, so one test decides.
bool IsAsciiBlock(const char* AData) {
  std::uint64_t W[WordsPerBlock];
  std::memcpy(W, AData, Block);
  return ((W[0] | W[1] | W[2] | W[3]) & HighBits) == 0;
}

constexpr std::size_t Broken = std::string_view::npos;

// Checks S from APos on. Returns S.size() when all of it is well-formed, Broken at a broken sequence,
// and, unless AAtEnd, the start of a sequence that S's end cuts off.
std::size_t CheckFrom(std::string_view S, std::size_t APos, bool AAtEnd) {
  while (APos < S.size()) {
    // Requests are mostly ASCII: skip plain bytes a block at a time.
    if (S.size() - APos >= Block && IsAsciiBlock(S.data() + APos)) {
      APos += Block;
      continue;
    }
    const TUtf8Sequence Seq = DecodeUtf8At(S, APos);
    if (!Seq.Valid) return !AAtEnd && APos + Seq.Length == S.size() ? APos : Broken;
    APos += Seq.Length;
  }
  return APos;
}

}  // namespace

bool IsValidUtf8(std::string_view S) { return CheckFrom(S, 0, true) != Broken; }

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
    if (!IsUtf8Continuation(B)) return 0;
    ACodePoint = (ACodePoint << 6) | (B & 0x3F);
  }
  return Len;
}

namespace {

bool IsXmlChar(char32_t C) {
  if (C < 0x20) return C == 0x09 || C == 0x0A || C == 0x0D;
  if (C >= 0xD800 && C <= 0xDFFF) return false;
  return C != 0xFFFE && C != 0xFFFF && C <= 0x10FFFF;
}

// Smallest code point that needs a sequence of ALen bytes; anything below is an overlong form.
char32_t MinCodePoint(std::size_t ALen) { return ALen == 2 ? 0x80 : ALen == 3 ? 0x800 : 0x10000; }

}  // namespace

TXmlChar XmlCharAt(std::string_view S, std::size_t APos) {
  char32_t Cp;
  const std::size_t Len = Utf8SequenceAt(S, APos, Cp);
  if (Len == 0) return {};  // a byte that starts no sequence
  if (!IsXmlChar(Cp) || (Len > 1 && Cp < MinCodePoint(Len))) return {Len, U' ', false};
  return {Len, Cp, true};
}

}  // namespace eeb
