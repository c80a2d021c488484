#pragma once

#include <string>
#include <string_view>

namespace eeb {

// UTF-8 text as Windows-1252 bytes, one byte per character. A character the code page lacks
// becomes its base letter where it is a Latin letter with a diacritic (Ł -> L, č -> c),
// else "?"; each broken UTF-8 sequence becomes one "?".
std::string Utf8ToWin1252(std::string_view S);

}  // namespace eeb
