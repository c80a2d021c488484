#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eeb {

// UTF-8 text as Windows-1252 bytes, one byte per character, as the page shows it. A tab and every other
// blank but the line breaks and the no-break space becomes a space; a character the code page lacks
// becomes its base letter where it is a Latin letter with a diacritic (Ł -> L, č -> c), else "?";
// each broken UTF-8 sequence becomes one "?".
std::string Utf8ToWin1252(std::string_view S);
// The same, and for each byte of the result the offset in S of the bytes it came from, so that text
// can be cut between characters as written.
std::string Utf8ToWin1252(std::string_view S, std::vector<std::size_t>& ASourceOffsets);
// Whether Utf8ToWin1252 shows some character of S in another form: a base letter or "?" for a character
// the code page lacks, "?" for a broken sequence. Blanks that become spaces do not count.
bool HasSimplifiedCharacters(std::string_view S);

}  // namespace eeb
