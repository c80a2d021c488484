#pragma once

#include <cstddef>
#include <string_view>

namespace eeb {

// The byte-order mark as UTF-8 writes it.
inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

// A byte that continues a UTF-8 sequence rather than starting one.
constexpr bool IsUtf8Continuation(unsigned char AByte) { return (AByte & 0xC0) == 0x80; }

// Printable ASCII, U+0020 to U+007E: the same byte in UTF-8 and Windows-1252, and most of any text.
constexpr bool IsPrintableAscii(char AByte) { return AByte >= ' ' && AByte <= '~'; }
// Every byte of S printable ASCII.
bool IsPrintableAscii(std::string_view S);

// Strict UTF-8: rejects overlong forms, surrogates (U+D800 to U+DFFF), anything past U+10FFFF,
// stray continuation bytes and sequences cut short.
bool IsValidUtf8(std::string_view S);

// The sequence at S[APos] by the strict rule. A broken one has Valid false and takes its lead byte
// and the bytes after it that still fitted, so a reader that goes on after Length counts it once.
struct TUtf8Sequence {
  char32_t CodePoint = 0;
  std::size_t Length = 0;
  bool Valid = false;
};
TUtf8Sequence DecodeUtf8At(std::string_view S, std::size_t APos);

// How the return message carries the bytes at S[APos]: Length is at least 1; Carried says whether they are
// one character XML 1.0 allows (tab, LF, CR, U+0020 to U+10FFFF except surrogates, U+FFFE and U+FFFF) in a
// sequence of the right shape and no overlong form. What is not carried is written as a space.
struct TXmlChar {
  std::size_t Length = 1;
  char32_t CodePoint = U' ';
  bool Carried = false;
};
TXmlChar XmlCharAt(std::string_view S, std::size_t APos);

// Length of the UTF-8 sequence that starts at S[APos] when it is well-formed in shape (lead byte and
// the right number of continuation bytes), else 0; ACodePoint gets its value, which for a sequence
// of the right shape may still be an overlong form, a surrogate or past U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view S, std::size_t APos, char32_t& ACodePoint);

}  // namespace eeb
