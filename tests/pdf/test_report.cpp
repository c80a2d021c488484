#include <filesystem>
#include <string_view>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "pdf/uEEBPdfBuilder.h"
#include "tests/pdf/PdfTestSupport.h"

namespace eeb::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// Reads our content stream operator by operator; any byte out of place stops it.
class TOperatorReader {
public:
  explicit TOperatorReader(std::string AContent) : C(std::move(AContent)) {}
  bool AtEnd() const { return Pos >= C.size(); }
  bool Take(std::string_view ALiteral) {
    if (C.compare(Pos, ALiteral.size(), ALiteral) != 0) return false;
    Pos += ALiteral.size();
    return true;
  }
  // An integer, or a number with exactly two decimals when ADecimals is set.
  bool Number(std::string& AOut, bool ADecimals) {
    const std::size_t Start = Pos;
    if (Pos < C.size() && C[Pos] == '-') ++Pos;
    const auto Digits = [&] {
      const std::size_t From = Pos;
      while (Pos < C.size() && C[Pos] >= '0' && C[Pos] <= '9') ++Pos;
      return Pos - From;
    };
    bool Ok = Digits() > 0;
    if (ADecimals) Ok = Ok && Take(".") && Digits() == 2;
    AOut = C.substr(Start, Pos - Start);
    return Ok;
  }
  // The string up to the unescaped ")"; our strings escape only \, ( and ).
  std::string Text() {
    std::string S;
    while (Pos < C.size() && C[Pos] != ')') {
      if (C[Pos] == '\\') ++Pos;
      if (Pos < C.size()) S += C[Pos++];
    }
    return S;
  }
  std::size_t Position() const { return Pos; }

private:
  std::string C;
  std::size_t Pos = 0;
};

// One painting operator of the page: "F1 10 60.00 719.00 text" or "box 45.00 575.00 505.00 190.00".
// Text is unescaped and read back from Latin-1; a line that is not well-formed fails the test.
std::vector<std::string> PageOperators(const std::string& APdfBytes) {
  TOperatorReader R(ContentStream(APdfBytes));
  std::vector<std::string> Ops;
  while (!R.AtEnd()) {
    std::string Font, Size, X, Y, W, H;
    if (R.Take("BT /")) {
      if ((R.Take("F1")   ? (Font = "F1", true)
           : R.Take("F2") ? (Font = "F2", true)
                          : false) &&
          R.Take(" ") && R.Number(Size, false) && R.Take(" Tf ") && R.Number(X, true) && R.Take(" ") &&
          R.Number(Y, true) && R.Take(" Td (")) {
        const std::string S = R.Text();
        if (R.Take(") Tj ET\r\n")) {
          Ops.push_back(Font + " " + Size + " " + X + " " + Y + " " + Latin1ToUtf8(S));
          continue;
        }
      }
    } else if (R.Number(X, true) && R.Take(" ") && R.Number(Y, true) && R.Take(" ") && R.Number(W, true) &&
               R.Take(" ") && R.Number(H, true) && R.Take(" re S\r\n")) {
      Ops.push_back("box " + X + " " + Y + " " + W + " " + H);
      continue;
    }
    ADD_FAILURE() << "not an operator line at byte " << R.Position() << " of the content";
    break;
  }
  return Ops;
}

TEEBRequestData TypicalRequest() {
  TEEBRequestData D;
  D.OriginalOwnMessageID = "6f1d2a7e-5c3b-4a9e-8f00-1234567890ab";
  D.AktenzeichenAbsenderHin = "12 C 345/24";
  D.AktenzeichenEmpfaengerHin = "M-2024/17 (Müller)";
  D.AbsenderHin = {TEEBPartnerKind::epGericht, "K1101", "3.6"};
  D.EmpfaengerHin = {TEEBPartnerKind::epSonstige, "Kanzlei Müller & Söhne", ""};
  D.Kurzrubrum = "Meier ./. Schulze";
  D.ErstellungszeitpunktHin = "2024-03-15T10:30:00.000+01:00";
  D.ReportItems = {{"1", "dokument", "2024-03-14", "Klageschrift"}, {"7", "", "", ""}};
  return D;
}

TEEBCreateOptions Accepted() {
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.ReceiptDate = EncodeDateTime({2024, 3, 18, 14, 45});
  return O;
}

std::string Line(double AY, const std::string& AText) {
  char Y[32];
  std::snprintf(Y, sizeof Y, "%.2f", AY);
  return std::string("F1 10 60.00 ") + Y + " " + AText;
}

class ReportTest : public TTempDirTest {
protected:
  // Builds the report, lets qpdf judge it and returns its painting operators.
  std::vector<std::string> Build(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions) {
    TEEBPdfBuilder::BuildPdf(AData, AOptions, Path("bericht.pdf"));
    EXPECT_TRUE(PassesQpdfCheck(Path("bericht.pdf")));
    return PageOperators(ReadBytes(Path("bericht.pdf")));
  }
  // The operators from the one starting with AFirst up to, not including, the one starting with AEnd.
  static std::vector<std::string> Slice(const std::vector<std::string>& AOps, const std::string& AFirst,
                                        const std::string& AEnd) {
    std::vector<std::string> R;
    bool In = false;
    for (const auto& Op : AOps) {
      if (Op.rfind(AEnd, 0) == 0 && In) break;
      if (Op.find(AFirst) != std::string::npos) In = true;
      if (In) R.push_back(Op);
    }
    return R;
  }
};

TEST_F(ReportTest, DrawsTheWholePageOfATypicalAcceptance) {
  const std::string Before = FormatGermanDate(NowLocal());
  const auto Ops = Build(TypicalRequest(), Accepted());
  ASSERT_EQ(Ops.size(), 21u);
  const std::vector<std::string> Expected = {
      "F2 16 50.00 800.00 Elektronisches Empfangsbekenntnis",
      "box 45.00 575.00 505.00 190.00",
      "F2 11 60.00 735.00 Nachricht",
      Line(719, "Absender: Amtsgericht Hamburg (K1101)"),
      Line(704, "Empfänger: Kanzlei Müller & Söhne"),
      Line(689, "Aktenzeichen Absender: 12 C 345/24"),
      Line(674, "Aktenzeichen Empfänger: M-2024/17 (Müller)"),
      Line(659, "Fremde Nachrichten-ID: 6f1d2a7e-5c3b-4a9e-8f00-1234567890ab"),
      Line(644, "Kurzrubrum: Meier ./. Schulze"),
      Line(629, "Erstellungszeitpunkt der Nachricht: 15.03.2024, 10:30 Uhr"),
      "box 45.00 430.00 505.00 130.00",
      "F2 11 60.00 525.00 Erklärung",
      Line(509, "Der Empfang wird bestätigt."),
      Line(494, "Datum: 18.03.2024"),
      Line(479, "Abweichender Zustellungsempfänger: nein"),
      "box 45.00 165.00 505.00 250.00",
      "F2 11 60.00 384.00 Vom eEB betroffene Schriftgutobjekte",
      Line(368, "1. Klageschrift | Typ: dokument | Datum: 14.03.2024"),
      Line(353, "2.  | Typ:  | Datum: "),
      "F1 10 50.00 120.00 Erstellt mit Tandor eEB",
  };
  EXPECT_THAT(std::vector<std::string>(Ops.begin(), Ops.end() - 1), ElementsAreArray(Expected));

  // The moment of drawing, to the minute, with a colon.
  const std::string Prefix = "F1 10 50.00 105.00 Erstellt am: ";
  ASSERT_EQ(Ops.back().substr(0, Prefix.size()), Prefix);
  const std::string Stamp = Ops.back().substr(Prefix.size());  // dd.mm.yyyy hh:mm
  ASSERT_EQ(Stamp.size(), 16u) << Stamp;
  EXPECT_THAT(Stamp.substr(0, 10), ::testing::AnyOf(Before, FormatGermanDate(NowLocal())));
  EXPECT_EQ(Stamp.substr(10, 1) + Stamp.substr(13, 1), " :") << Stamp;
  const TDateTimeParts Now = DecodeDateTime(NowLocal());
  const int Printed = std::stoi(Stamp.substr(11, 2)) * 60 + std::stoi(Stamp.substr(14, 2));
  const int Current = Now.Hour * 60 + Now.Minute;
  EXPECT_TRUE(Printed == Current || (Printed + 1) % 1440 == Current) << Stamp;

  const std::string Text = PdfToText(Path("bericht.pdf"));
  for (const char* S : {"Elektronisches Empfangsbekenntnis", "Empfänger: Kanzlei Müller & Söhne", "Erklärung",
                        "Der Empfang wird bestätigt.", "Abweichender Zustellungsempfänger: nein",
                        "1. Klageschrift | Typ: dokument | Datum: 14.03.2024", "Erstellt mit Tandor eEB"})
    EXPECT_THAT(Text, HasSubstr(S));
}

struct TShapeCase {
  const char* Name;
  bool Accepted, Deviating;
  const char* Code;
  const char* Reason;
  std::vector<std::string> Declaration;  // the lines below "Erklärung"
  double HeadingY;
  std::size_t MaxItems;
};

void PrintTo(const TShapeCase& C, std::ostream* AOut) { *AOut << C.Name; }

class ReportShapeTest : public ReportTest, public ::testing::WithParamInterface<TShapeCase> {};

// The declaration has three heights; the documents follow 80 points lower and stop above y 200.
TEST_P(ReportShapeTest, PlacesDeclarationAndDocumentsBelowIt) {
  const TShapeCase& C = GetParam();
  TEEBCreateOptions O = Accepted();
  O.Accepted = C.Accepted;
  O.DeviatingRecipient = C.Deviating;
  O.RejectionCode = C.Code;
  O.RejectionText = C.Reason;
  for (const std::size_t Count : {std::size_t{0}, std::size_t{15}}) {
    SCOPED_TRACE(Count);
    TEEBRequestData D = TypicalRequest();
    D.ReportItems.clear();
    for (std::size_t I = 1; I <= Count; ++I)  // Nr is not what is counted
      D.ReportItems.push_back({"99", "dokument", "2024-02-01", "Dokument " + std::to_string(I)});
    const auto Ops = Build(D, O);

    std::vector<std::string> Declaration;
    for (std::size_t I = 0; I < C.Declaration.size(); ++I)
      Declaration.push_back(Line(509 - 15.0 * I, C.Declaration[I]));
    const auto Section = Slice(Ops, "Erklärung", "box");
    ASSERT_FALSE(Section.empty());
    EXPECT_THAT(std::vector<std::string>(Section.begin() + 1, Section.end()), ElementsAreArray(Declaration));

    std::vector<std::string> Documents = {"F2 11 60.00 " + std::string(Line(C.HeadingY, "").substr(12)) +
                                          "Vom eEB betroffene Schriftgutobjekte"};
    if (Count == 0) Documents.push_back(Line(C.HeadingY - 16, "Keine Detaildaten gefunden."));
    for (std::size_t I = 1; I <= std::min(Count, C.MaxItems); ++I)
      Documents.push_back(Line(C.HeadingY - 16 - 15.0 * (I - 1), std::to_string(I) + ". Dokument " + std::to_string(I) +
                                                                     " | Typ: dokument | Datum: 01.02.2024"));
    EXPECT_THAT(Slice(Ops, "Vom eEB", "F1 10 50.00"), ElementsAreArray(Documents));
    const std::string Text = PdfToText(Path("bericht.pdf"));
    if (Count == 0) {
      EXPECT_THAT(Text, HasSubstr("Keine Detaildaten gefunden."));
    } else {
      EXPECT_EQ(Documents.back().substr(0, 19), "F1 10 60.00 203.00 ");
      EXPECT_THAT(Text, HasSubstr(std::to_string(C.MaxItems) + ". Dokument " + std::to_string(C.MaxItems) + " |"));
      EXPECT_THAT(Text, Not(HasSubstr("Dokument " + std::to_string(C.MaxItems + 1) + " ")));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ReportShapeTest,
    ::testing::Values(
        // Left-over refusal data of an acceptance is not shown.
        TShapeCase{"Accepted",
                   true,
                   false,
                   "4",
                   "alter Grund",
                   {"Der Empfang wird bestätigt.", "Datum: 18.03.2024", "Abweichender Zustellungsempfänger: nein"},
                   384,
                   12},
        TShapeCase{"AcceptedDeviating",
                   true,
                   true,
                   "1",
                   "",
                   {"Der Empfang wird bestätigt.", "Datum: 18.03.2024", "Abweichender Zustellungsempfänger: ja"},
                   384,
                   12},
        TShapeCase{"RejectedWithoutReason",
                   false,
                   false,
                   "2",
                   "",
                   {"Der Empfang wird abgelehnt.", "Datum: 18.03.2024", "Abweichender Zustellungsempfänger: nein",
                    "Ablehnungscode: 2"},
                   369,
                   11},
        TShapeCase{"RejectedBlankReason",
                   false,
                   true,
                   "4",
                   " \t\r\n ",
                   {"Der Empfang wird abgelehnt.", "Datum: 18.03.2024", "Abweichender Zustellungsempfänger: ja",
                    "Ablehnungscode: 4"},
                   369,
                   11},
        TShapeCase{"RejectedWithReason",
                   false,
                   false,
                   "4",
                   " Sendung an falsche Kanzlei",
                   {"Der Empfang wird abgelehnt.", "Datum: 18.03.2024", "Abweichender Zustellungsempfänger: nein",
                    "Ablehnungscode: 4", "Begründung:  Sendung an falsche Kanzlei"},
                   354,
                   10}),
    [](const auto& I) { return std::string(I.param.Name); });

struct TMessageCase {
  const char* Name;
  std::string Kurzrubrum, Erstellt;
  std::vector<std::string> Tail;  // the lines after "Fremde Nachrichten-ID"
};

TEST_F(ReportTest, LeavesOutBlankShortTitleAndCreationTime) {
  const TMessageCase Cases[] = {
      {"both",
       "  Meier ./. Schulze",
       "2024-03-15",
       {Line(644, "Kurzrubrum:   Meier ./. Schulze"), Line(629, "Erstellungszeitpunkt der Nachricht: 15.03.2024")}},
      {"blank title",
       " \t ",
       "15.03.2024 10:30",
       {Line(644, "Erstellungszeitpunkt der Nachricht: 15.03.2024, 10:30 Uhr")}},
      {"blank time", "Meier", "\r\n", {Line(644, "Kurzrubrum: Meier")}},
      {"neither", "", "", {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TEEBRequestData D = TypicalRequest();
    D.Kurzrubrum = C.Kurzrubrum;
    D.ErstellungszeitpunktHin = C.Erstellt;
    D.OriginalOwnMessageID.clear();
    D.AktenzeichenAbsenderHin.clear();
    const auto Section = Slice(Build(D, Accepted()), "Fremde Nachrichten-ID", "box");
    ASSERT_FALSE(Section.empty());
    EXPECT_EQ(Section.front(), Line(659, "Fremde Nachrichten-ID: "));
    EXPECT_THAT(std::vector<std::string>(Section.begin() + 1, Section.end()), ElementsAreArray(C.Tail));
  }
}

TEST_F(ReportTest, BlankPathIsRefusedBeforeAnything) {
  for (const std::string P : {"", "   ", "\t\r\n"}) {
    try {
      TEEBPdfBuilder::BuildPdf(TypicalRequest(), Accepted(), P);
      ADD_FAILURE() << "no error";
    } catch (const EEEBServiceError&) {
      ADD_FAILURE() << "the path check raises the general error type";
    } catch (const Exception& E) {
      EXPECT_STREQ(E.what(), "Keine PDF-Ausgabedatei übergeben.");
    }
  }
}

TEST_F(ReportTest, WriterErrorsReachTheCallerAndLeaveNoFile) {
  WriteBytes(Path("plain"), "x");
  EXPECT_THROW(
      {
        try {
          TEEBPdfBuilder::BuildPdf(TypicalRequest(), Accepted(), Path("plain/bericht.pdf"));
        } catch (const Exception& E) {
          EXPECT_THAT(E.what(), ::testing::StartsWith("Cannot create file \"" + Path("plain/bericht.pdf") + "\". "));
          throw;
        }
      },
      Exception);
  EXPECT_EQ(Listing(), "plain\n");
}

// Long, multi-line and foreign texts in every printed field still give a sound page.
TEST_F(ReportTest, HostileTextsInEveryFieldStayOneLineEach) {
  const std::string Nasty = std::string("A\x01\x1F\t\r\nB") + '\0' + "(x)\\y) 中文 😀 Łódź ä€\x7F";
  const std::string Long = Nasty + std::string(5000 - 40, 'w') + "Ende";
  TEEBRequestData D;
  D.OriginalOwnMessageID = Long;
  D.AktenzeichenAbsenderHin = Long;
  D.AktenzeichenEmpfaengerHin = Nasty;
  D.AbsenderHin = {TEEBPartnerKind::epRvTraeger, Long, ""};
  D.EmpfaengerHin = {TEEBPartnerKind::epGericht, Nasty, ""};
  D.Kurzrubrum = Long;
  D.ErstellungszeitpunktHin = Nasty;
  for (int I = 0; I < 15; ++I) D.ReportItems.push_back({Nasty, Long, Nasty, Long});
  TEEBCreateOptions O = Accepted();
  O.Accepted = false;
  O.RejectionCode = Nasty;
  O.RejectionText = Long;

  const auto Ops = Build(D, O);
  // Every row of a refusal with reason; of the 15 items only 10 fit.
  ASSERT_EQ(Ops.size(), 19u + 10 + 2);
  // As the page holds them, read back as Latin-1: one "?" or base letter per foreign character,
  // the euro sign as byte 0x80 (U+0080 here), control characters and brackets unchanged.
  const std::string ShownNasty = std::string("A\x01\x1F\t\r\nB") + '\0' + "(x)\\y) ?? ? Lódz ä\u0080\x7F";
  const std::string ShownLong = ShownNasty + std::string(5000 - 40, 'w') + "Ende";
  const std::string ShownDate = std::string("A\x01\x1F\t\r\nB") + '\0' + "(x, \\y) ? Uhr";
  const std::pair<std::size_t, std::string> Rows[] = {
      {3, Line(719, "Absender: RV-Träger: " + ShownLong)},
      {4, Line(704, "Empfänger: Gerichtscode: " + ShownNasty)},
      {5, Line(689, "Aktenzeichen Absender: " + ShownLong)},
      {6, Line(674, "Aktenzeichen Empfänger: " + ShownNasty)},
      {7, Line(659, "Fremde Nachrichten-ID: " + ShownLong)},
      {8, Line(644, "Kurzrubrum: " + ShownLong)},
      {9, Line(629, "Erstellungszeitpunkt der Nachricht: " + ShownDate)},
      {15, Line(464, "Ablehnungscode: " + ShownNasty)},
      {16, Line(449, "Begründung: " + ShownLong)},
      {19, Line(338, "1. " + ShownLong + " | Typ: " + ShownLong + " | Datum: " + ShownNasty)},
      {28, Line(203, "10. " + ShownLong + " | Typ: " + ShownLong + " | Datum: " + ShownNasty)},
  };
  for (const auto& [Index, Expected] : Rows) EXPECT_EQ(Ops[Index], Expected) << Index;

  const std::string Text = PdfToText(Path("bericht.pdf"));
  EXPECT_THAT(Text, HasSubstr("Erklärung"));
  EXPECT_THAT(Text, HasSubstr("Der Empfang wird abgelehnt."));
  EXPECT_THAT(Text, HasSubstr("Vom eEB betroffene Schriftgutobjekte"));
  EXPECT_THAT(Text, HasSubstr("Erstellt mit Tandor eEB"));
}

}  // namespace
}  // namespace eeb::test
