/*
 * Checks how text is measured and broken into lines for a PDF page. Direct expectations pin
 * TextWidth to known glyph widths; a table of cases then runs through one parameterised body that
 * calls WrapText and compares the resulting lines. The wrap limits are chosen from those same
 * widths, so a changed metric can break both groups.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pdf/uTextLayout.h"

namespace eeb::test {
namespace {

using ::testing::ElementsAreArray;

TEST(TextWidth, MeasuresTheBytesAsWrittenWithTheStandardMetrics) {
  // Glyph widths count in thousandths of the font size: 722 + 556 + 222 + 222 + 556 = 2278, times
  // 10 / 1000 gives 22.78.
  EXPECT_DOUBLE_EQ(TextWidth("Hello", TPdfFont::pfHelvetica, 10), 22.78);
  EXPECT_DOUBLE_EQ(TextWidth("Hello", TPdfFont::pfHelveticaBold, 10), 24.45);
  EXPECT_DOUBLE_EQ(TextWidth("Wii", TPdfFont::pfHelvetica, 11), (944 + 222 + 222) * 11 / 1000.0);
  // Umlaut and euro sign are one byte each; a character the code page lacks is measured as its "?".
  EXPECT_DOUBLE_EQ(TextWidth("ä€", TPdfFont::pfHelvetica, 10), 11.12);
  EXPECT_DOUBLE_EQ(TextWidth("中", TPdfFont::pfHelvetica, 10), TextWidth("?", TPdfFont::pfHelvetica, 10));
  // Unlike the character above, this one falls back to its base letter, not to "?".
  EXPECT_DOUBLE_EQ(TextWidth("Ł", TPdfFont::pfHelveticaBold, 10), TextWidth("L", TPdfFont::pfHelveticaBold, 10));
  // Control characters add no width, whereas the tab below counts as one space, as does the em
  // space.
  EXPECT_DOUBLE_EQ(TextWidth("\x01\x1F", TPdfFont::pfHelvetica, 10), 0);
  EXPECT_DOUBLE_EQ(TextWidth("\t\u2003", TPdfFont::pfHelvetica, 10), 2 * TextWidth(" ", TPdfFont::pfHelvetica, 10));
  EXPECT_DOUBLE_EQ(TextWidth("", TPdfFont::pfHelvetica, 10), 0);
}

struct TWrapCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* Name;
  std::string Text;
  // First limits the opening line, Rest each later one. With 26 and 12, "aa aa" (25.02) fits
  // first, then only "aa" (11.12).
  double First, Rest;
  std::vector<std::string> Lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TWrapCase.
void PrintTo(const TWrapCase& C, std::ostream* AOut) { *AOut << C.Name; }

class WrapTextTest : public ::testing::TestWithParam<TWrapCase> {};

// Widths at size 10: "a", "ä" and "?" 5.56, "i" 2.22, space 2.78.
TEST_P(WrapTextTest, SplitsIntoTheLinesThePageShows) {
  const TWrapCase& C = GetParam();
  // Order and count must match too, so a stray empty line fails.
  EXPECT_THAT(WrapText(C.Text, TPdfFont::pfHelvetica, 10, C.First, C.Rest), ElementsAreArray(C.Lines));
}

// A line may fill its limit exactly: four "i" make 8.88, so a limit of 8.87 leaves three. Even a
// limit below one letter's width yields one character per line, and a closing line break yields a
// final empty line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTextTest,
    ::testing::Values(TWrapCase{"ExactFit", "iiii", 8.88, 8.88, {"iiii"}},
                      TWrapCase{"OneBeyond", "iiii", 8.87, 8.87, {"iii", "i"}},
                      TWrapCase{"AtTheLastSpace", "aa bb cc", 30, 30, {"aa bb", "cc"}},
                      TWrapCase{"SpaceAtTheEdge", "aa bb", 11.12, 11.12, {"aa", "bb"}},
                      TWrapCase{"SpacesAtAWrapDropped", "aa   bb", 15, 15, {"aa", "bb"}},
                      TWrapCase{"TabIsASpace", "aa\tbb cc", 26, 26, {"aa\tbb", "cc"}},
                      TWrapCase{"BlanksAtAWrapDropped", "aa \t\u2003bb", 15, 15, {"aa", "bb"}},
                      TWrapCase{"LeadingSpacesKept", "  aa", 100, 100, {"  aa"}},
                      TWrapCase{"LeadingSpacesBeforeALongWord", "  aaaa", 12, 12, {"  a", "aa", "a"}},
                      TWrapCase{"LaterLinesNarrower", "aa aa aa", 26, 12, {"aa aa", "aa"}},
                      TWrapCase{"LaterLinesWider", "aa aa aa", 12, 26, {"aa", "aa aa"}},
                      // Cut between characters, never inside one's UTF-8 bytes.
                      TWrapCase{"LongWordOfUmlauts", "ääääää", 12, 12, {"ää", "ää", "ää"}},
                      TWrapCase{"LongWordOfForeignLetters", "中文😀中", 12, 12, {"中文", "😀中"}},
                      TWrapCase{"TooNarrowForOneLetter", "ab", 1, 1, {"a", "b"}},
                      TWrapCase{"LineBreaks", "a\r\nb\nc\rd", 100, 100, {"a", "b", "c", "d"}},
                      TWrapCase{"EmptyLinesKept", "a\n\n\r\nb\n", 100, 100, {"a", "", "", "b", ""}},
                      TWrapCase{"Empty", "", 100, 100, {""}},
                      TWrapCase{"BreakAndWrap", "aa bb\ncc dd", 12, 12, {"aa", "bb", "cc", "dd"}}),
    [](const auto& I) { return std::string(I.param.Name); });

}  // namespace
}  // namespace eeb::test
