#pragma once

#include <string>
#include <string_view>

namespace eeb {

// Removes every character from U+0000 to U+0020 at both ends; other white space stays.
std::string TrimControl(std::string_view S);
// The same, as a view into S.
std::string_view TrimmedControl(std::string_view S);
// Nothing left after TrimControl.
bool IsBlank(std::string_view S);
// Equal length and equal once ASCII a-z are folded to A-Z; every other byte must match.
bool SameTextAscii(std::string_view A, std::string_view B);
// Folds ASCII A-Z to a-z, nothing else.
std::string LowerAscii(std::string_view S);

// Counts Unicode characters of valid UTF-8.
std::size_t Utf8Length(std::string_view S);
// The first ACount Unicode characters of valid UTF-8, never splitting a sequence.
std::string Utf8Left(std::string_view S, std::size_t ACount);

}  // namespace eeb
