
/*
 * Tests the PDF writer TSimplePdf and the conversion of UTF-8 text to Windows-1252, the encoding
 * its page text is written in. Tests that expect a file hand a drawing lambda to Save, which runs
 * it on a new writer, saves into the test's folder and returns the bytes read back. Those bytes
 * are compared with text spelled out here, and the file left on disk is then given to outside PDF
 * readers, so Save has to run before them. EmptyPdf is the shared reference for a file without
 * drawings, and other tests cut their expected text out of it. The failure tests call SaveToFile
 * themselves and catch the exception, while the Win1252 tests need no file.
 */
#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uEEBErrors.h"
#include "pdf/uEEBPdfBuilder.h"
#include "pdf/uWin1252.h"
#include "tests/pdf/PdfTestSupport.h"

namespace eeb::test {
namespace {

using ::testing::HasSubstr;

// Gives an offset as the ten digits with leading zeros that a cross-reference entry starts with:
// 519 becomes "0000000519". The buffer holds 15 characters and the final zero byte, and snprintf
// would cut a longer number.
std::string Offset10(std::size_t AValue) {
  char Entry[16];
  std::snprintf(Entry, sizeof Entry, "%010zu", AValue);
  return Entry;
}

// The whole file of a writer that drew nothing, byte for byte.
const std::string EmptyPdf =
    "%PDF-1.4\r\n"
    "1 0 obj\r\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\r\nendobj\r\n"
    "2 0 obj\r\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\r\nendobj\r\n"
    "3 0 obj\r\n<< /Length 0 >>\r\nstream\r\nendstream\r\nendobj\r\n"
    "4 0 obj\r\n<< /Type /Page /Parent 5 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 1 0 R /F2 2 0 R >> "
    ">> /Contents 3 0 R >>\r\nendobj\r\n"
    "5 0 obj\r\n<< /Type /Pages /Kids [4 0 R] /Count 1 >>\r\nendobj\r\n"
    "6 0 obj\r\n<< /Type /Catalog /Pages 5 0 R >>\r\nendobj\r\n"
    "xref\r\n0 7\r\n0000000000 65535 f\r\n"
    "0000000010 00000 n\r\n0000000110 00000 n\r\n0000000215 00000 n\r\n"
    "0000000268 00000 n\r\n0000000407 00000 n\r\n0000000467 00000 n\r\n"
    "trailer\r\n<< /Size 7 /Root 6 0 R >>\r\n"
    "startxref\r\n519\r\n%%EOF";

class SimplePdfTest : public TTempDirTest {
protected:
  // Draws with ADraw on a fresh writer, saves and returns the file's bytes; asked afterwards, the
  // writer gives the same bytes without a file.
  template <class F>
  std::string Save(F ADraw, const std::string& AName = "out.pdf") {
    TSimplePdf Pdf;
    ADraw(Pdf);
    Pdf.SaveToFile(Path(AName));
    // The result comes from disk and not from the writer, so every comparison made with it covers
    // what SaveToFile really wrote. A second Save under the same name in one test replaces the
    // file before the outside readers look at it.
    const std::string Saved = ReadBytes(Path(AName));
    EXPECT_EQ(Pdf.Bytes(), Saved);
    return Saved;
  }
};

TEST_F(SimplePdfTest, EmptyWriterSavesTheGoldenFile) {
  const std::string Bytes = Save([](TSimplePdf&) {});
  // The size follows from the parts: the table starts at 519, its head takes 11 bytes and its
  // seven entries 20 each, which gives 670; trailer, startxref and end mark add 57. Checked apart
  // from the text, it shows at once whether a difference changed the length.
  EXPECT_EQ(Bytes.size(), 727u);
  EXPECT_EQ(Bytes, EmptyPdf);
  EXPECT_TRUE(PassesQpdfCheck(Path("out.pdf")));
}

// The information dictionary is the last object, after the catalog, and the trailer names it; the
// rest of the file is the golden one's, with its offsets.
TEST_F(SimplePdfTest, InformationIsTheLastObjectAndNamedInTheTrailer) {
  const std::string Bytes = Save([](TSimplePdf& Pdf) {
    Pdf.SetInformation(
        {"Empfangsbekenntnis – 12 C 345/24", "Tandor eEB 1.2.3", "Tandor (eEB) 1.2.3", "D:20261216143005+01'00'"});
  });
  // Cuts before the first "xref" CR LF, which is the table itself; the one inside "startxref"
  // comes later. Objects is therefore 519 bytes long, the number EmptyPdf names as the table's
  // offset.
  const std::string Objects = EmptyPdf.substr(0, EmptyPdf.find("xref\r\n"));
  const std::string Info =
      "7 0 obj\r\n<< /Title "
      "<FEFF0045006D007000660061006E0067007300620065006B0065006E006E0074006E006900730020201300200031"
      "0032002000430020003300340035002F00320034> /Creator (Tandor eEB 1.2.3) /Producer (Tandor \\(eEB\\) 1.2.3) "
      "/CreationDate (D:20261216143005+01'00') >>\r\nendobj\r\n";
  // The 11 skipped bytes are "xref" CR LF and "0 7" CR LF. What remains up to the trailer is the
  // free entry and the six object entries, which stay valid because nothing before them moves.
  const std::string Entries = EmptyPdf.substr(Objects.size() + 11, EmptyPdf.find("trailer") - Objects.size() - 11);
  // The new object stands where the table used to start, so its entry is Objects.size(), and the
  // table moves down by the length of Info. The entry count rises from 7 to 8 because entry 0 is
  // counted too.
  EXPECT_EQ(Bytes, Objects + Info + "xref\r\n0 8\r\n" + Entries + Offset10(Objects.size()) +
                       " 00000 n\r\ntrailer\r\n<< /Size 8 /Root 6 0 R /Info 7 0 R >>\r\nstartxref\r\n" +
                       std::to_string(Objects.size() + Info.size()) + "\r\n%%EOF");

  EXPECT_TRUE(PassesQpdfCheck(Path("out.pdf")));
  auto Listed = PdfInfo(Path("out.pdf"));
  EXPECT_EQ(Listed["Title"], "Empfangsbekenntnis – 12 C 345/24");
  EXPECT_EQ(Listed["Creator"], "Tandor eEB 1.2.3");
  EXPECT_EQ(Listed["Producer"], "Tandor (eEB) 1.2.3");
  EXPECT_EQ(Listed["CreationDate"], "2026-12-16T14:30:05+01");
}

// One title and the two forms it must take. Listed is null when the title must not appear at all,
// which is different from an empty title.
struct TInformationCase {
  const char* Name;
  std::string Title;
  const char* Written;  // the dictionary as the file holds it
  const char* Listed;   // the title as pdfinfo shows it
};

// Plain ASCII stays a literal; every other text becomes UTF-16BE, a character beyond the first plane a
// surrogate pair and a broken UTF-8 sequence the replacement character; empty texts are left out.
TEST_F(SimplePdfTest, InformationTextsAreWrittenAsReadersReadThem) {
  const TInformationCase Cases[] = {
      {"ascii", "Akte (1) \\ 2", "<< /Title (Akte \\(1\\) \\\\ 2) >>", "Akte (1) \\ 2"},
      {"umlaut", "Müller", "<< /Title <FEFF004D00FC006C006C00650072> >>", "Müller"},
      {"beyond the first plane", "中😀", "<< /Title <FEFF4E2DD83DDE00> >>", "中😀"},
      {"broken", "a\xC3", "<< /Title <FEFF0061FFFD> >>", "a\uFFFD"},
      {"empty", "", "<< >>", nullptr},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Bytes = Save([&](TSimplePdf& Pdf) { Pdf.SetInformation({C.Title, "", "", ""}); });
    // Includes the object's head and its endobj, so the dictionary must match as a whole: an empty
    // creator, producer or date that was written after all would fail here.
    EXPECT_THAT(Bytes, HasSubstr(std::string("7 0 obj\r\n") + C.Written + "\r\nendobj"));
    EXPECT_TRUE(PassesQpdfCheck(Path("out.pdf")));
    const auto Listed = PdfInfo(Path("out.pdf"));
    if (C.Listed) {
      EXPECT_EQ(Listed.at("Title"), C.Listed);
    } else {
      EXPECT_EQ(Listed.count("Title"), 0u);
    }
  }
}

// Reads the cross-reference table the way a reader does and checks that each entry lands on its object.
TEST_F(SimplePdfTest, XrefOffsetsPointAtTheObjectsOfADrawnPage) {
  const std::string Bytes = Save([](TSimplePdf& Pdf) {
    double Y = 800;
    Pdf.AddBoldLine(Y, 50, "Überschrift (fett)", 16);
    Pdf.AddBox(45, 575, 505, 190);
    for (int I = 0; I < 20; ++I) Pdf.AddLine(Y, 60, "Zeile " + std::to_string(I) + " mit Größe und \\ und €", 10);
  });

  const std::string Tail = "\r\n%%EOF";
  // Searches from the end, as a PDF reader does, because the offset of the table is found through
  // the last lines of the file.
  const std::size_t Start = Bytes.rfind("startxref\r\n");
  ASSERT_NE(Start, std::string::npos);
  ASSERT_EQ(Bytes.substr(Bytes.size() - Tail.size()), Tail);
  const std::string XrefText = Bytes.substr(Start + 11, Bytes.size() - Tail.size() - Start - 11);
  // std::stoul stops quietly at the first character that is no digit, so stray characters have to
  // be ruled out before the conversion.
  ASSERT_EQ(XrefText.find_first_not_of("0123456789"), std::string::npos) << XrefText;
  const std::size_t Xref = std::stoul(XrefText);
  // The 31 bytes are the 11 of the table's head and the 20 of entry 0, the free entry that belongs
  // to no object.
  ASSERT_EQ(Bytes.compare(Xref, 31, "xref\r\n0 7\r\n0000000000 65535 f\r\n"), 0);
  std::vector<std::size_t> Offsets;
  for (int K = 1; K <= 6; ++K) {
    // Entries have a fixed width of 20 bytes including CR LF, so entry K is found by arithmetic
    // alone: object 1 starts 31 bytes after the table's start, object 6 at 131.
    const std::string Entry = Bytes.substr(Xref + 11 + 20 * K, 20);
    ASSERT_EQ(Entry.substr(0, 10).find_first_not_of("0123456789"), std::string::npos) << Entry;
    ASSERT_EQ(Entry.substr(10), " 00000 n\r\n") << Entry;
    const std::size_t Offset = std::stoul(Entry.substr(0, 10));
    const std::string Head = std::to_string(K) + " 0 obj\r\n";
    EXPECT_EQ(Bytes.compare(Offset, Head.size(), Head), 0) << "object " << K << " at " << Offset;
    Offsets.push_back(Offset);
  }
  // These three offsets equal the golden file's because the header and both fonts come before the
  // first drawn byte; object 4 is the first that drawing moves.
  EXPECT_EQ(Offsets[0], 10u);
  EXPECT_EQ(Offsets[1], 110u);
  EXPECT_EQ(Offsets[2], 215u);
  EXPECT_THAT(Bytes.substr(Xref + 11 + 140), ::testing::StartsWith("trailer\r\n<< /Size 7 /Root 6 0 R >>\r\n"));

  // /Length is the exact byte count between "stream" CR LF and "endstream".
  const std::string Content = ContentStream(Bytes);
  // The 8 bytes skipped are "stream" CR LF. "endstream" must follow the content directly, so the
  // CR LF that ends the last operator line counts as content.
  EXPECT_EQ(Bytes.compare(Bytes.find("stream\r\n") + 8 + Content.size(), 9, "endstream"), 0);
  // One heading, one box and twenty text lines, each an operator line of its own.
  EXPECT_EQ(ContentLines(Bytes).size(), 22u);

  EXPECT_TRUE(PassesQpdfCheck(Path("out.pdf")));
  const std::string Text = PdfToText(Path("out.pdf"));
  EXPECT_THAT(Text, HasSubstr("Überschrift (fett)"));
  EXPECT_THAT(Text, HasSubstr("Zeile 19 mit Größe und \\ und €"));
}

// Fonts first, then content and page of each page in turn, then page tree and catalog.
TEST_F(SimplePdfTest, FurtherPagesFollowTheFontsAsContentAndPagePairs) {
  // Copies of the position taken right after each page change. Y belongs to the caller and each
  // text line lowers it by 15 at size 10, so 785 and 770 show that only the two lines drawn so far
  // have moved it.
  double Y1 = 0, Y2 = 0;
  const std::string Bytes = Save([&](TSimplePdf& Pdf) {
    double Y = 800;
    Pdf.AddLine(Y, 60, "Seite eins", 10);
    Pdf.NewPage();
    Y1 = Y;
    Pdf.AddBoldLine(Y, 60, "Seite zwei", 10);
    Pdf.AddBox(45, 165, 505, 600);
    Pdf.NewPage();
    Y2 = Y;
    Pdf.AddLine(Y, 60, "Seite drei", 10);
  });
  EXPECT_EQ(Y1, 785);  // a new page leaves the position alone
  EXPECT_EQ(Y2, 770);

  // The parent number depends on the page count: two fonts and three pairs of content and page
  // take numbers 1 to 8, so the page tree is 9 and the catalog 10. Another page would move both by
  // two.
  const std::string Page =
      " 0 obj\r\n<< /Type /Page /Parent 9 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 1 0 R "
      "/F2 2 0 R >> >> /Contents ";
  // The lengths count the CR LF after each operator line: a size 10 line with ten characters of
  // text takes 49 bytes, and the box line adds 33, which makes 82 on the second page.
  const std::vector<std::string> Objects = {
      "1 0 obj\r\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>\r\nendobj\r\n",
      "2 0 obj\r\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>\r\nendobj\r\n",
      "3 0 obj\r\n<< /Length 49 >>\r\nstream\r\nBT /F1 10 Tf 60.00 800.00 Td (Seite eins) Tj "
      "ET\r\nendstream\r\nendobj\r\n",
      "4" + Page + "3 0 R >>\r\nendobj\r\n",
      "5 0 obj\r\n<< /Length 82 >>\r\nstream\r\nBT /F2 10 Tf 60.00 785.00 Td (Seite zwei) Tj ET\r\n"
      "45.00 165.00 505.00 600.00 re S\r\nendstream\r\nendobj\r\n",
      "6" + Page + "5 0 R >>\r\nendobj\r\n",
      "7 0 obj\r\n<< /Length 49 >>\r\nstream\r\nBT /F1 10 Tf 60.00 770.00 Td (Seite drei) Tj "
      "ET\r\nendstream\r\nendobj\r\n",
      "8" + Page + "7 0 R >>\r\nendobj\r\n",
      "9 0 obj\r\n<< /Type /Pages /Kids [4 0 R 6 0 R 8 0 R] /Count 3 >>\r\nendobj\r\n",
      "10 0 obj\r\n<< /Type /Catalog /Pages 9 0 R >>\r\nendobj\r\n"};
  std::string Expected = "%PDF-1.4\r\n";
  std::string Xref = "xref\r\n0 11\r\n0000000000 65535 f\r\n";
  for (const std::string& Object : Objects) {
    char Entry[32];
    // Must run before the object is appended, since the size reached so far is the offset at which
    // the object starts. The first entry is therefore 10, the length of the header line.
    std::snprintf(Entry, sizeof Entry, "%010zu 00000 n\r\n", Expected.size());
    Xref += Entry;
    Expected += Object;
  }
  const std::size_t XrefOffset = Expected.size();
  Expected +=
      Xref + "trailer\r\n<< /Size 11 /Root 10 0 R >>\r\nstartxref\r\n" + std::to_string(XrefOffset) + "\r\n%%EOF";
  EXPECT_EQ(Bytes, Expected);

  EXPECT_TRUE(PassesQpdfCheck(Path("out.pdf")));
  // The form feed marks the page break in the extracted text, so this shows that the three texts
  // are on separate pages and in order, not merely present.
  EXPECT_THAT(PdfToText(Path("out.pdf")),
              ::testing::ContainsRegex("Seite eins\\s*\f\\s*Seite zwei\\s*\f\\s*Seite drei"));
}

// One drawing call, the operator line it must write and the position it must leave. Y stands
// before X here, while the written line has X first: 719, 60 becomes "60.00 719.00". Size has no
// effect on a box.
struct TDrawCase {
  const char* Name;
  enum { Line, Bold, Box } Kind;
  double Y, X;
  int Size;
  const char* Expected;
  double YAfter;
};

// GoogleTest finds this function through the type's namespace and uses it to name the parameter in
// its messages; without it the struct would be printed as raw bytes.
void PrintTo(const TDrawCase& C, std::ostream* AOut) { *AOut << C.Name; }

class SimplePdfDrawTest : public SimplePdfTest, public ::testing::WithParamInterface<TDrawCase> {};

TEST_P(SimplePdfDrawTest, WritesTheOperatorLineAndMovesY) {
  const TDrawCase& C = GetParam();
  double Y = C.Y;
  const std::string Bytes = Save([&](TSimplePdf& Pdf) {
    if (C.Kind == TDrawCase::Line) Pdf.AddLine(Y, C.X, "x", C.Size);
    if (C.Kind == TDrawCase::Bold) Pdf.AddBoldLine(Y, C.X, "x", C.Size);
    // Width and height are fixed for the box case and appear in its expected line as 505.00 and
    // 190.50.
    if (C.Kind == TDrawCase::Box) Pdf.AddBox(C.X, C.Y, 505, 190.5);
  });
  EXPECT_THAT(ContentLines(Bytes), ::testing::ElementsAre(C.Expected));
  // An exact comparison of doubles works because the positions used are exact in binary, including
  // 100.125 and -3.5. The step down is the font size plus 5: size 10 goes from 719 to 704, size 16
  // from 800 to 779.
  EXPECT_EQ(Y, C.YAfter);
  EXPECT_TRUE(PassesQpdfCheck(Path("out.pdf")));
}

// The last argument turns Name into part of the test's name, so names must be unique and consist
// of letters, digits and underscores. In FractionsRounded, 100.125 lies exactly between two
// results and comes out as 100.12, the even one, while 12.3456 is rounded up to 12.35.
INSTANTIATE_TEST_SUITE_P(
    Lines, SimplePdfDrawTest,
    ::testing::Values(TDrawCase{"Regular10", TDrawCase::Line, 719, 60, 10, "BT /F1 10 Tf 60.00 719.00 Td (x) Tj ET",
                                704},
                      TDrawCase{"Bold11", TDrawCase::Bold, 735, 60, 11, "BT /F2 11 Tf 60.00 735.00 Td (x) Tj ET", 719},
                      TDrawCase{"Title16", TDrawCase::Bold, 800, 50, 16, "BT /F2 16 Tf 50.00 800.00 Td (x) Tj ET", 779},
                      TDrawCase{"FractionsRounded", TDrawCase::Line, 100.125, 12.3456, 8,
                                "BT /F1 8 Tf 12.35 100.12 Td (x) Tj ET", 87.125},
                      TDrawCase{"NegativeAndOffPage", TDrawCase::Line, -3.5, 700, 10,
                                "BT /F1 10 Tf 700.00 -3.50 Td (x) Tj ET", -18.5},
                      TDrawCase{"BoxLeavesYAlone", TDrawCase::Box, 575, 45, 0, "45.00 575.00 505.00 190.50 re S", 575}),
    [](const auto& I) { return std::string(I.param.Name); });

// A tab is written as a space, so that the words beside it stay apart.
TEST_F(SimplePdfTest, EscapesBackslashAndBracketsOnlyAndKeepsControlCharacters) {
  const std::string Bytes = Save([](TSimplePdf& Pdf) {
    double Y = 700;
    Pdf.AddLine(Y, 60, "\\()", 10);
    Pdf.AddLine(Y, 60, "a(b)c\\)d", 10);
    // The zero byte is added as a single character because a C string literal would end there. It
    // must reach the file with the text behind it, and the CR LF stays inside the brackets
    // unescaped.
    Pdf.AddLine(Y, 60, std::string("Zeile\r\neins\tzwei\x01") + '\0' + "drei", 10);
  });
  const std::string Stream = ContentStream(Bytes);
  EXPECT_EQ(Stream,
            "BT /F1 10 Tf 60.00 700.00 Td (\\\\\\(\\)) Tj ET\r\n"
            "BT /F1 10 Tf 60.00 685.00 Td (a\\(b\\)c\\\\\\)d) Tj ET\r\n"
            "BT /F1 10 Tf 60.00 670.00 Td (Zeile\r\neins zwei\x01" +
                std::string(1, '\0') + "drei) Tj ET\r\n");
  EXPECT_TRUE(PassesQpdfCheck(Path("out.pdf")));
  const std::string Text = PdfToText(Path("out.pdf"));
  EXPECT_THAT(Text, HasSubstr("a(b)c\\)d"));
  EXPECT_THAT(Text, HasSubstr("eins zwei"));
}

// Restores the C locale however the test ends.
struct TLocaleGuard {
  ~TLocaleGuard() { std::setlocale(LC_ALL, "C"); }
};

TEST_F(SimplePdfTest, CoordinatesKeepThePointUnderAGermanLocale) {
  // Declared before the first setlocale call so that it also runs when GTEST_SKIP leaves the test
  // early. The locale belongs to the whole process, and later tests would otherwise run under the
  // German one.
  TLocaleGuard Guard;
  bool Found = false;
  // Systems spell the locale differently. setlocale returns null for a name it does not know and
  // changes nothing, so the next one can be tried.
  for (const char* Name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
    if (std::setlocale(LC_ALL, Name)) {
      Found = true;
      break;
    }
  // Without a decimal comma in force the test would pass without showing anything, so it is
  // skipped instead.
  if (!Found || std::localeconv()->decimal_point[0] != ',') GTEST_SKIP() << "no German locale installed";

  const std::string Bytes = Save([](TSimplePdf& Pdf) {
    double Y = 719;
    Pdf.AddLine(Y, 60, "Datum", 10);
    Pdf.AddBox(45.5, 430, 505, 130);
  });
  EXPECT_THAT(ContentLines(Bytes),
              ::testing::ElementsAre("BT /F1 10 Tf 60.00 719.00 Td (Datum) Tj ET", "45.50 430.00 505.00 130.00 re S"));
}

// Both texts end at their first zero byte, so a case cannot contain one.
struct TWin1252Case {
  const char* Utf8;
  const char* Expected;
};

TEST(Win1252, ConvertsEachCharacterToOneByte) {
  // Some literals are split in two because a hex escape takes in every hex digit after it: "\xF3"
  // followed directly by "dz" would be read as one longer escape.
  const TWin1252Case Cases[] = {
      {"Empfänger", "Empf\xE4nger"},
      {"äöüÄÖÜß", "\xE4\xF6\xFC\xC4\xD6\xDC\xDF"},
      {"€ „Zitat“ – ‚x‘ … ™ Œœ Šš Žž Ÿ ƒ",
       "\x80 \x84Zitat\x93 \x96 \x82x\x91 \x85 \x99 \x8C\x9C \x8A\x9A \x8E\x9E \x9F \x83"},
      {"\u00A0©°±µ¿ÿ", "\xA0\xA9\xB0\xB1\xB5\xBF\xFF"},
      {"Łódź Čapek Ő İ ſ",
       "L\xF3"
       "dz Capek O I s"},             // base letters for Latin Extended-A
      {"中文 😀 Ŋ ĳ ̈", "?? ? ? ? ?"},  // no similar letter: one "?" each
      {"\u0081\u009D", "??"},         // C1 controls are not the code page's 0x80-0x9F
      {"a\x01\r\n\x7F", "a\x01\r\n\x7F"},
      // Blanks are spaces on the page; the no-break space is the code page's own.
      {"a\tb\vc\fd\u0085e\u2003f\u200Ag\u202Fh\u3000i\u00A0j", "a b c d e f g h i\xA0j"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Utf8ToWin1252(C.Utf8), C.Expected) << C.Utf8;
}

TEST(Win1252, BrokenUtf8BecomesOneQuestionMarkPerBrokenSequence) {
  // A sequence that starts correctly and breaks off counts once: E2 82 before "x" gives a single
  // "?". Where the second byte cannot follow the first, each byte counts alone: ED A0 80 gives
  // three and F4 90 80 80 four. The complete emoji in the seventh case is no broken text and gives
  // one "?" for the whole character.
  const TWin1252Case Cases[] = {
      {"a\xC3", "a?"},               // cut off at the end
      {"\xE2\x82x", "?x"},           // cut off before an ASCII letter
      {"\x80\xBF", "??"},            // stray continuation bytes
      {"\xC0\xAF\xC1\xBF", "????"},  // overlong forms
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80\xC3\xA4", "?\xE4"},
      {"\xFF\xFE", "??"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Utf8ToWin1252(C.Utf8), C.Expected) << ::testing::PrintToString(C.Utf8);
}

// Where each written byte comes from, so that a line can be cut between two characters.
TEST(Win1252, ReportsTheSourceOffsetOfEachByte) {
  // The 99 is there to show that the call replaces the vector's old content and does not append to
  // it.
  std::vector<std::size_t> Offsets = {99};
  EXPECT_EQ(Utf8ToWin1252("aä中😀\xC3"
                          "b\xE2\x82",
                          Offsets),
            "a\xE4??"
            "?b?");
  // One offset per written byte, each pointing at the first source byte of its character. The
  // characters take 1, 2, 3 and 4 bytes, hence 0, 1, 3 and 6; the lone C3 is at 10, "b" at 11 and
  // the cut-off sequence at 12.
  EXPECT_THAT(Offsets, ::testing::ElementsAre(0, 1, 3, 6, 10, 11, 12));
  EXPECT_EQ(Utf8ToWin1252("", Offsets), "");
  EXPECT_TRUE(Offsets.empty());
}

// Whether a text is shown in another form than written: a character the code page lacks or a broken
// sequence is; a blank that becomes a space is not, nor is any character the code page has.
TEST(Win1252, TellsWhetherATextIsShownSimplified) {
  // Comparing the text before and after conversion would not answer this: the tab and the wide
  // blanks change but count as unchanged. One letter is enough for true, as in "Győző", where "ő"
  // loses its accent.
  const std::pair<const char*, bool> Cases[] = {
      {"", false},
      {"Empfänger Müller & Söhne", false},
      {"€ „Zitat“ – ‚x‘ … ™ Œœ Šš Žž Ÿ ƒ \u00A0©ÿ", false},
      {"Seite 2\tleer\u2003x\u202F\r\n", false},
      {"a\x01\x7F", false},
      {"Łukasz Wałęsa", true},
      {"Ödön Győző", true},
      {"中", true},
      {"\u0081", true},
      {"a\xC3", true},
  };
  for (const auto& [Text, Simplified] : Cases)
    EXPECT_EQ(HasSimplifiedCharacters(Text), Simplified) << ::testing::PrintToString(std::string(Text));
}

TEST_F(SimplePdfTest, StreamLengthCountsWindows1252Bytes) {
  const std::string Bytes = Save([](TSimplePdf& Pdf) {
    double Y = 719;
    Pdf.AddLine(Y, 60, "Empfänger 中", 10);
  });
  const std::string Line = "BT /F1 10 Tf 60.00 719.00 Td (Empf\xE4nger ?) Tj ET\r\n";
  EXPECT_EQ(ContentStream(Bytes), Line);
  // The length is 50, counted after conversion. In UTF-8 the same line would take 53 bytes, as "ä"
  // has two and the Chinese character three, and a reader would then look for the stream's end in
  // the wrong place.
  EXPECT_THAT(Bytes, HasSubstr("<< /Length " + std::to_string(Line.size()) + " >>"));
  EXPECT_TRUE(PassesQpdfCheck(Path("out.pdf")));
  EXPECT_THAT(PdfToText(Path("out.pdf")), HasSubstr("Empfänger ?"));
}

TEST_F(SimplePdfTest, ReplacesAnOldFileCompletelyAndCreatesMissingFolders) {
  // Far longer than the 727 bytes that replace it, so writing over the start of the old file
  // without shortening it would leave a visible rest.
  WriteBytes(Path("a/old.pdf"), std::string(5000, 'x'));
  EXPECT_EQ(Save([](TSimplePdf&) {}, "a/old.pdf"), EmptyPdf);
  EXPECT_EQ(Save([](TSimplePdf&) {}, "b/c/d/new.pdf"), EmptyPdf);
  // The full listing also shows that saving leaves no helper file beside the result.
  EXPECT_EQ(Listing(), "a\na/old.pdf\nb\nb/c\nb/c/d\nb/c/d/new.pdf\n");
}

TEST_F(SimplePdfTest, FailuresRaiseAndLeaveNoFileBehind) {
  struct TCase {
    std::string Target;
    std::string Message;
  };
  WriteBytes(Path("plain"), "keep");
  // The folder in the target's place is not empty, so replacing or clearing it would show up in
  // the listing.
  std::filesystem::create_directories(Path("taken.pdf/inside"));
  const TCase Cases[] = {
      {"x.pdf", NoFolderGiven("x.pdf")},
      // A folder that cannot exist because a file stands in its way.
      {Path("plain/sub/x.pdf"), NotCreated(Path("plain/sub/x.pdf")) + NotAFolderEnding},
      // A folder is no file to replace; nothing is written.
      {Path("taken.pdf"), NotRegular(Path("taken.pdf"))},
  };
  // Taken after the preparations and before the first attempt, so one comparison at the end covers
  // all the cases.
  const auto Before = Listing();
  for (const auto& C : Cases) {
    TSimplePdf Pdf;
    double Y = 700;
    Pdf.AddLine(Y, 60, "Text", 10);
    try {
      Pdf.SaveToFile(C.Target);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << C.Target;
    } catch (const Exception& E) {
      EXPECT_EQ(std::string(E.what()), C.Message);
    }
  }
  EXPECT_EQ(Listing(), Before);
  EXPECT_EQ(ReadBytes(Path("plain")), "keep");
  // A bare name would land in the working directory, which the listing of the test's folder does
  // not cover.
  EXPECT_FALSE(std::filesystem::exists("x.pdf"));
}

// A full disk: the write fails, nothing half-written stays, the earlier report is untouched.
TEST_F(SimplePdfTest, FullFileSystemKeepsTheEarlierFile) {
  if (!MountSmallFileSystem("full")) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string Mount = Path("full");
  // The earlier report has to be written before FillUp takes the remaining space.
  WriteBytes(Mount + "/report.pdf", EmptyPdf);
  FillUp("full");
  TSimplePdf Pdf;
  double Y = 800;
  // At least 160,000 bytes of text, far more than the old report. The position runs below the
  // page's edge, which does not matter, because lines off the page are written too.
  for (int I = 0; I < 2000; ++I) Pdf.AddLine(Y, 60, std::string(80, 'y'), 10);
  try {
    Pdf.SaveToFile(Mount + "/report.pdf");
    // FAIL leaves the test at once, so the checks on the remaining files run only after the
    // expected exception.
    FAIL() << "saving onto a full file system succeeded";
  } catch (const Exception& E) {
    EXPECT_EQ(std::string(E.what()), NotWritten(Mount + "/report.pdf") + DiskFullEnding);
  }
  EXPECT_EQ(ReadBytes(Mount + "/report.pdf"), EmptyPdf);
  // Only the filler and the old report may remain; a partly written file under another name would
  // appear here.
  EXPECT_EQ(Listing(), "full\nfull/filler\nfull/report.pdf\n");
}

}  // namespace
}  // namespace eeb::test
