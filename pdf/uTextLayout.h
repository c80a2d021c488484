#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eeb {

enum class TPdfFont { pfHelvetica, pfHelveticaBold };

// Width in points of UTF-8 text as the page shows it: measured after the conversion to Windows-1252,
// so a character the code page lacks counts as the "?" or base letter written in its place.
double TextWidth(std::string_view AUtf8, TPdfFont AFont, int ASize);

// Splits a value into the lines the page shows: a new line at each line break (CR LF, LF or CR), and
// within a line at the last space that keeps it within AFirstWidth (first line) or ARestWidth (every
// later one); a word wider than that is cut between two characters. The lines are pieces of AUtf8;
// the spaces at a wrap are dropped.
std::vector<std::string> WrapText(std::string_view AUtf8, TPdfFont AFont, int ASize, double AFirstWidth,
                                  double ARestWidth);

}  // namespace eeb
