#include "pdf/uWin1252.h"

#include <cstdint>
#include <optional>

#include "eeb/uUtf8.h"

namespace eeb {

namespace {

constexpr char32_t FirstNonAscii = 0x80;

// Unicode characters behind the bytes 0x80 to 0x9F; 0 where the code page leaves a byte unused.
constexpr char32_t Specials[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

// Base letters of Latin Extended-A (U+0100 to U+017F); "?" where there is none or where
// the letter is one of the code page's own (those are found first).
constexpr char LatinExtendedA[] =
    "AaAaAaCcCcCcCcDd"   // U+0100
    "DdEeEeEeEeEeGgGg"   // U+0110
    "GgGgHhHhIiIiIiIi"   // U+0120
    "Ii??JjKk?LlLlLlL"   // U+0130
    "lLlNnNnNnn??OoOo"   // U+0140
    "Oo??RrRrRrSsSsSs"   // U+0150
    "??TtTtTtUuUuUuUu"   // U+0160
    "UuUuWwYy?ZzZz??s";  // U+0170
static_assert(sizeof LatinExtendedA == 129);

// Blanks other than CR, LF and the no-break space (which the code page has): a tab has no glyph
// and would glue the words beside it together, the wide spaces would show as "?".
bool IsOtherBlank(char32_t C) {
  if (C < FirstNonAscii) return C == U'\t' || C == U'\v' || C == U'\f';
  constexpr char32_t Single[] = {U'\u0085', U'\u1680', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'};
  for (const char32_t B : Single)
    if (C == B) return true;
  return C >= U'\u2000' && C <= U'\u200A';  // en quad to hair space
}

// The code page's own byte for C; none where it lacks C.
std::optional<char> OwnByte(char32_t C) {
  if (C < FirstNonAscii || (C >= 0xA0 && C <= 0xFF)) return static_cast<char>(C);
  for (int I = 0; I < 32; ++I)
    if (Specials[I] == C) return static_cast<char>(0x80 + I);
  return std::nullopt;
}

char ToByte(char32_t C) {
  if (IsOtherBlank(C)) return ' ';
  if (const std::optional<char> Own = OwnByte(C)) return *Own;
  if (C >= 0x100 && C <= 0x17F) return LatinExtendedA[C - 0x100];
  return '?';
}

std::string Convert(std::string_view S, std::vector<std::size_t>* ASourceOffsets) {
  std::string R;
  R.reserve(S.size());
  for (std::size_t I = 0; I < S.size();) {
    // ASCII stands for itself, but for the blanks replaced.
    std::size_t Plain = I;
    while (Plain < S.size() && static_cast<unsigned char>(S[Plain]) < FirstNonAscii && !IsOtherBlank(S[Plain])) ++Plain;
    if (Plain > I) {
      R.append(S, I, Plain - I);
      if (ASourceOffsets)
        for (; I < Plain; ++I) ASourceOffsets->push_back(I);
      I = Plain;
      continue;
    }
    if (ASourceOffsets) ASourceOffsets->push_back(I);
    const TUtf8Sequence Seq = DecodeUtf8At(S, I);
    // A broken sequence counts once, however many of its bytes were there.
    R += Seq.Valid ? ToByte(Seq.CodePoint) : '?';
    I += Seq.Length;
  }
  return R;
}

}  // namespace

std::string Utf8ToWin1252(std::string_view S) { return Convert(S, nullptr); }

std::string Utf8ToWin1252(std::string_view S, std::vector<std::size_t>& ASourceOffsets) {
  ASourceOffsets.clear();
  ASourceOffsets.reserve(S.size() + 1);  // at most one a byte, and the caller's end
  return Convert(S, &ASourceOffsets);
}

bool HasSimplifiedCharacters(std::string_view S) {
  for (std::size_t I = 0; I < S.size();) {
    // ASCII, blanks and controls included, is all the code page's own or shown as a space.
    if (static_cast<unsigned char>(S[I]) < FirstNonAscii) {
      ++I;
      continue;
    }
    const TUtf8Sequence Seq = DecodeUtf8At(S, I);
    if (!Seq.Valid || (!IsOtherBlank(Seq.CodePoint) && !OwnByte(Seq.CodePoint))) return true;
    I += Seq.Length;
  }
  return false;
}

}  // namespace eeb
