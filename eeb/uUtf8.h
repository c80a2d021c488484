#pragma once

#include <cstddef>
#include <string_view>

namespace eeb {

// Strict UTF-8: rejects overlong forms, surrogates (U+D800 to U+DFFF), anything past U+10FFFF,
// stray continuation bytes and sequences cut short.
bool IsValidUtf8(std::string_view S);

// Length of the UTF-8 sequence that starts at S[APos] when it is well-formed in shape (lead byte and
// the right number of continuation bytes), else 0; ACodePoint gets its value, which for a sequence
// of the right shape may still be an overlong form, a surrogate or past U+10FFFF.
std::size_t Utf8SequenceAt(std::string_view S, std::size_t APos, char32_t& ACodePoint);

}  // namespace eeb
