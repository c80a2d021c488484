#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uVersion.h"
#include "pdf/uEEBPdfBuilder.h"
#include "eeb/uEEBResponseService.h"
#include "tests/pdf/PdfTestSupport.h"
#include "tests/support/Golden.h"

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
// Text is unescaped and read back from Windows-1252; a line that is not well-formed fails the test.
std::vector<std::string> Operators(const std::string& AContent) {
  TOperatorReader R(AContent);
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
          Ops.push_back(Font + " " + Size + " " + X + " " + Y + " " + Win1252ToUtf8(S));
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

// The first page's operators.
std::vector<std::string> PageOperators(const std::string& APdfBytes) { return Operators(ContentStream(APdfBytes)); }

std::vector<std::vector<std::string>> PagesOperators(const std::string& APdfBytes) {
  std::vector<std::vector<std::string>> R;
  for (const std::string& Content : ContentStreams(APdfBytes)) R.push_back(Operators(Content));
  return R;
}

// The operators of all pages, each page after a line naming it, as a golden file holds them.
std::vector<std::string> JoinedPages(const std::vector<std::vector<std::string>>& APages) {
  std::vector<std::string> R;
  for (std::size_t P = 0; P < APages.size(); ++P) {
    R.push_back("=== page " + std::to_string(P + 1));
    R.insert(R.end(), APages[P].begin(), APages[P].end());
  }
  return R;
}

// pdftotext's word boxes all lie between the boxes' left edge and the text's right margin.
::testing::AssertionResult WordsWithinMargins(const std::string& APdf) {
  if (!LinuxToolsReachable()) {
    SkipTheLinuxTool("pdftotext");
    return ::testing::AssertionSuccess();
  }
  const TCommandResult R = RunCommand("pdftotext -bbox " + Quoted(APdf) + " -");
  if (R.ExitCode != 0) return ::testing::AssertionFailure() << R.Output;
  std::size_t Count = 0;
  for (std::size_t At = R.Output.find("<word "); At != std::string::npos; At = R.Output.find("<word ", At + 1)) {
    ++Count;
    const auto Coordinate = [&](const std::string& AName) {
      return std::stod(R.Output.substr(R.Output.find(AName + "=\"", At) + AName.size() + 2));
    };
    if (Coordinate("xMin") < 45 || Coordinate("xMax") > 540)
      return ::testing::AssertionFailure() << "beyond the margins: " << R.Output.substr(At, 200);
  }
  if (Count == 0) return ::testing::AssertionFailure() << "no words";
  return ::testing::AssertionSuccess() << Count << " words";
}

std::vector<std::string> Words(const std::string& S) {
  std::istringstream In(S);
  return {std::istream_iterator<std::string>(In), std::istream_iterator<std::string>()};
}

struct TWordBox {
  std::string Text;
  double YMin, YMax;  // from the top of the page
};

// pdftotext's words of each page with their heights.
std::vector<std::vector<TWordBox>> PageWords(const std::string& APdf) {
  const TCommandResult R = RunCommand("pdftotext -bbox " + Quoted(APdf) + " -");
  EXPECT_EQ(R.ExitCode, 0) << R.Output;
  std::vector<std::vector<TWordBox>> Pages;
  const std::string& O = R.Output;
  for (std::size_t At = O.find('<'); At != std::string::npos; At = O.find('<', At + 1)) {
    if (O.compare(At, 6, "<page ") == 0) Pages.emplace_back();
    if (O.compare(At, 6, "<word ") != 0 || Pages.empty()) continue;
    const auto Coordinate = [&](const std::string& AName) {
      return std::stod(O.substr(O.find(AName + "=\"", At) + AName.size() + 2));
    };
    const std::size_t Start = O.find('>', At) + 1;
    std::string Text = O.substr(Start, O.find("</word>", Start) - Start);
    for (std::size_t Amp = Text.find("&amp;"); Amp != std::string::npos; Amp = Text.find("&amp;", Amp + 1))
      Text.replace(Amp, 5, "&");
    Pages.back().push_back({Text, Coordinate("yMin"), Coordinate("yMax")});
  }
  return Pages;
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

// A creation's run: its moment (local, and UTC one hour earlier) and the id of the answer written in it.
TEEBRun TestRun() {
  TEEBRun Run;
  Run.CreatedAt = EncodeDateTime({2024, 3, 19, 9, 5, 30});
  Run.CreatedAtUtc = EncodeDateTime({2024, 3, 19, 8, 5, 30});
  Run.MessageID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  return Run;
}

const char* const RunFooter[] = {
    "F1 10 50.00 120.00 Erstellt mit Tandor eEB", "F1 10 50.00 105.00 Erstellt am: 19.03.2024 09:05",
    "F1 10 50.00 90.00 Nachrichten-ID dieser Antwort: 3f2504e0-4f89-41d3-9a0c-0305e82c3301"};

std::string Line(double AY, const std::string& AText) {
  char Y[32];
  std::snprintf(Y, sizeof Y, "%.2f", AY);
  return std::string("F1 10 60.00 ") + Y + " " + AText;
}

class ReportTest : public TTempDirTest {
protected:
  // Builds the report in the test's run, courts named from the list, lets qpdf judge it and returns
  // its first page's painting operators.
  std::vector<std::string> Build(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions) {
    TEEBRun Run = TestRun();
    Run.AbsenderHinName = CourtNameOf(AData.AbsenderHin);
    Run.EmpfaengerHinName = CourtNameOf(AData.EmpfaengerHin);
    WriteBytes(Path("bericht.pdf"), TEEBPdfBuilder::BuildPdfBytes(AData, AOptions, Run));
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
  const auto Ops = Build(TypicalRequest(), Accepted());
  EXPECT_TRUE(MatchesGolden(Ops, "pdf/golden/typical_acceptance.txt"));

  const std::string Text = PdfToText(Path("bericht.pdf"));
  for (const char* S : {"Elektronisches Empfangsbekenntnis", "Empfänger: Kanzlei Müller & Söhne", "Erklärung",
                        "Der Empfang wird bestätigt.", "Abweichender Zustellungsempfänger: nein",
                        "1. Klageschrift | Typ: dokument | Datum: 14.03.2024", "Erstellt mit Tandor eEB",
                        "Fremde Nachrichten-ID: 6f1d2a7e-5c3b-4a9e-8f00-1234567890ab",
                        "Nachrichten-ID dieser Antwort: 3f2504e0-4f89-41d3-9a0c-0305e82c3301"})
    EXPECT_THAT(Text, HasSubstr(S));
}

// Made now, the report names the moment of drawing; no answer is written with it, so it names none.
TEST_F(ReportTest, TheFormWithoutARunNamesNowAndNoAnswer) {
  const std::string Before = FormatGermanDate(NowLocal());
  TEEBPdfBuilder::BuildPdf(TypicalRequest(), Accepted(), Path("bericht.pdf"));
  const auto Ops = PageOperators(ReadBytes(Path("bericht.pdf")));
  ASSERT_EQ(Ops.size(), 21u);
  EXPECT_EQ(Ops[Ops.size() - 2], "F1 10 50.00 120.00 Erstellt mit Tandor eEB");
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
  EXPECT_THAT(PdfToText(Path("bericht.pdf")), Not(HasSubstr("dieser Antwort")));
}

// With a run the report reads neither clock nor court list: its moment, the answer's id and the court
// names are the run's, and the same run gives the same bytes.
TEST_F(ReportTest, ARunGivesTheMomentTheAnswerAndTheCourtNames) {
  TEEBRequestData D = TypicalRequest();
  D.EmpfaengerHin = {TEEBPartnerKind::epGericht, "X9", ""};
  TEEBRun Run = TestRun();
  Run.CreatedAt = EncodeDateTime({2024, 3, 18, 9, 5, 59, 999});
  Run.AbsenderHinName = "Testgericht";
  Run.MessageID = "id-des-laufs";
  const std::string Bytes = TEEBPdfBuilder::BuildPdfBytes(D, Accepted(), Run);
  EXPECT_EQ(Bytes, TEEBPdfBuilder::BuildPdfBytes(D, Accepted(), Run));
  WriteBytes(Path("lauf.pdf"), Bytes);
  EXPECT_TRUE(PassesQpdfCheck(Path("lauf.pdf")));
  const auto Ops = PageOperators(Bytes);
  ASSERT_EQ(Ops.size(), 22u);
  EXPECT_EQ(Ops[3], Line(719, "Absender: Testgericht (K1101)"));
  EXPECT_EQ(Ops[4], Line(704, "Empfänger: Gerichtscode: X9"));
  EXPECT_EQ(Ops[20], "F1 10 50.00 105.00 Erstellt am: 18.03.2024 09:05");
  EXPECT_EQ(Ops[21], "F1 10 50.00 90.00 Nachrichten-ID dieser Antwort: id-des-laufs");
}

// The file form names courts from the list beside the program, no answer, and writes what the run form
// returns.
TEST_F(ReportTest, TheFileFormWritesTheBytesOfTheRunForm) {
  TEEBRun Run;
  Run.CreatedAt = EncodeDateTime({2024, 3, 18, 23, 59});
  Run.CreatedAtUtc = LocalToUtc(Run.CreatedAt);
  Run.AbsenderHinName = "Amtsgericht Hamburg";
  TEEBPdfBuilder::BuildPdf(TypicalRequest(), Accepted(), Path("neu/bericht.pdf"), Run.CreatedAt);
  EXPECT_EQ(ReadBytes(Path("neu/bericht.pdf")), TEEBPdfBuilder::BuildPdfBytes(TypicalRequest(), Accepted(), Run));
}

// The refusal-code line says what the code means, by the one table of refusal reasons; a code the
// table lacks is shown as it stands.
TEST_F(ReportTest, NamesTheRefusalReasonInWords) {
  const std::pair<const char*, const char*> Cases[] = {
      {"1", "Ablehnungscode: 1 – Zustellungsempfänger nicht am Verfahren beteiligt"},
      {"2", "Ablehnungscode: 2 – Inhalt der Sendung unklar oder unvollständig"},
      {"3", "Ablehnungscode: 3 – Zertifikatsprüfung fehlgeschlagen"},
      {"4", "Ablehnungscode: 4 – Sonstige"},
      {"9", "Ablehnungscode: 9"},
  };
  for (const auto& [Code, Shown] : Cases) {
    SCOPED_TRACE(Code);
    const auto Ops = Build(TypicalRequest(), Refusal(Code, ""));
    EXPECT_THAT(Slice(Ops, "Erklärung", "box"), ::testing::Contains(Line(464, Shown)));
    EXPECT_THAT(PdfToText(Path("bericht.pdf")), HasSubstr(Shown));
  }
}

// Words beside a tab or a wide space stay apart in every value, wherever a line wraps.
TEST_F(ReportTest, PrintsTabsAndOtherBlanksAsSpaces) {
  TEEBRequestData D = TypicalRequest();
  D.Kurzrubrum = "Meier\t./.\u2003Schulze";
  D.ReportItems = {{"1", "dokument", "2024-03-14", "Anlage\tK1"}};
  std::string Reason = "Seite 2 ist leer.\tBitte erneut senden.";
  std::vector<std::string> Expected = {"Seite",   "2",     "ist", "leer.",   "Bitte",  "erneut",
                                       "senden.", "Meier", "./.", "Schulze", "Anlage", "K1"};
  for (int I = 0; I < 20; ++I) {
    Reason += "\tWort" + std::to_string(I) + "\u3000Ende" + std::to_string(I);
    Expected.push_back("Wort" + std::to_string(I));
    Expected.push_back("Ende" + std::to_string(I));
  }
  const auto Ops = Build(D, Refusal("2", Reason));
  EXPECT_THAT(Ops, ::testing::Contains(Line(644, "Kurzrubrum: Meier ./. Schulze")));
  // The line wraps at a tab like at a space.
  EXPECT_THAT(
      Ops, ::testing::Contains(Line(449,
                                    "Begründung: Seite 2 ist leer. Bitte erneut senden. Wort0 Ende0 Wort1 Ende1 Wort2 "
                                    "Ende2 Wort3 Ende3")));
  EXPECT_THAT(
      Ops, ::testing::Contains(Line(
               434, "Wort4 Ende4 Wort5 Ende5 Wort6 Ende6 Wort7 Ende7 Wort8 Ende8 Wort9 Ende9 Wort10 Ende10 Wort11")));
  const std::string Text = PdfToText(Path("bericht.pdf"));
  const auto Shown = Words(Text);
  for (const std::string& W : Expected) EXPECT_THAT(Shown, ::testing::Contains(W));
  EXPECT_THAT(Text, HasSubstr("Seite 2 ist leer. Bitte erneut"));
  EXPECT_TRUE(WordsWithinMargins(Path("bericht.pdf")));
}

// The properties a document management system lists: the decision with the court's file number, the
// program with its version, the run's moment with its offset from UTC.
TEST_F(ReportTest, CarriesTitleCreatorAndCreationDate) {
  struct TCase {
    const char* Name;
    bool Accepted;
    std::string FileNumber;
    TDateTimeParts Utc;  // the run's local time is 19.03.2024 09:05:30
    const char* Title;
    const char* CreationDate;  // as the file holds it
  };
  const TCase Cases[] = {
      {"confirmation",
       true,
       "12 C 345/24",
       {2024, 3, 19, 8, 5, 30},
       "Empfangsbekenntnis – 12 C 345/24",
       "D:20240319090530+01'00'"},
      {"refusal",
       false,
       "M-2024/17 (Müller)",
       {2024, 3, 19, 7, 5, 30},
       "Ablehnung des Empfangsbekenntnisses – M-2024/17 (Müller)",
       "D:20240319090530+02'00'"},
      {"no file number", true, " ", {2024, 3, 19, 9, 5, 30}, "Empfangsbekenntnis", "D:20240319090530+00'00'"},
      {"west of UTC",
       false,
       "",
       {2024, 3, 19, 12, 35, 30},
       "Ablehnung des Empfangsbekenntnisses",
       "D:20240319090530-03'30'"},
      {"quarter hours", true, "1", {2024, 3, 19, 3, 20, 30}, "Empfangsbekenntnis – 1", "D:20240319090530+05'45'"},
      // An offset a PDF date cannot hold is left out rather than written wrong.
      {"offset of days", true, "1", {1999, 1, 1}, "Empfangsbekenntnis – 1", "D:20240319090530"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TEEBRequestData D = TypicalRequest();
    D.AktenzeichenAbsenderHin = C.FileNumber;
    TEEBRun Run = TestRun();
    Run.CreatedAtUtc = EncodeDateTime(C.Utc);
    TEEBCreateOptions O = C.Accepted ? Accepted() : Refusal("1", "");
    const std::string Bytes = TEEBPdfBuilder::BuildPdfBytes(D, O, Run);
    EXPECT_THAT(Bytes, HasSubstr(std::string("/CreationDate (") + C.CreationDate + ") >>\r\nendobj\r\nxref"));
    WriteBytes(Path("bericht.pdf"), Bytes);
    EXPECT_TRUE(PassesQpdfCheck(Path("bericht.pdf")));
    auto Info = PdfInfo(Path("bericht.pdf"));
    EXPECT_EQ(Info["Title"], C.Title);
    EXPECT_EQ(Info["Creator"], std::string("Tandor eEB ") + ProgramVersion);
    EXPECT_EQ(Info["Producer"], std::string("Tandor eEB ") + ProgramVersion);
    EXPECT_THAT(Info["CreationDate"], ::testing::StartsWith("2024-03-19T09:05:30"));
  }
}

// Written by the service in one run, the report names the answer written beside it, the request it
// answers, the day of the refusal and every word of the reason.
TEST_F(ReportTest, TheServiceReportNamesTheAnswerWrittenWithIt) {
  const std::string Request = TestDataPath("samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
  const std::string Before = FormatGermanDate(NowLocal());
  TEEBCreateOptions O = Refusal("2", "Seite 2 ist leer.\tBitte erneut senden.");
  O.CreatePdf = true;
  TEEBService::CreateResponseFile(Request, Path("xjustiz_nachricht.xml"), Path("xjustiz_nachricht.pdf"), O);
  const std::string Xml = ReadBytes(Path("xjustiz_nachricht.xml"));
  const std::string Tag = "<tns:eigeneNachrichtenID>";
  const auto At = Xml.find(Tag);
  ASSERT_NE(At, std::string::npos);
  const std::string Id = Xml.substr(At + Tag.size(), Xml.find('<', At + Tag.size()) - At - Tag.size());
  ASSERT_EQ(Id.size(), 36u) << Id;

  const std::string Pdf = Path("xjustiz_nachricht.pdf");
  EXPECT_TRUE(PassesQpdfCheck(Pdf));
  const std::string Text = PdfToText(Pdf);
  EXPECT_THAT(Text, HasSubstr("Nachrichten-ID dieser Antwort: " + Id));
  EXPECT_THAT(Text, HasSubstr("Fremde Nachrichten-ID: a0512833-9ead-42ff-849b-e26839529acb"));
  EXPECT_THAT(Text, HasSubstr("Ablehnungscode: 2 – Inhalt der Sendung unklar oder unvollständig"));
  EXPECT_THAT(Text, HasSubstr("Begründung: Seite 2 ist leer. Bitte erneut senden."));
  EXPECT_THAT(Text, ::testing::AnyOf(HasSubstr("Datum der Ablehnung: " + Before),
                                     HasSubstr("Datum der Ablehnung: " + FormatGermanDate(NowLocal()))));
  auto Info = PdfInfo(Pdf);
  EXPECT_EQ(Info["Title"], "Ablehnung des Empfangsbekenntnisses – 1 C 23/24");
  EXPECT_EQ(Info["Creator"], std::string("Tandor eEB ") + ProgramVersion);
  EXPECT_FALSE(Info["CreationDate"].empty());
}

struct TShapeCase {
  const char* Name;
  bool Accepted, Deviating;
  const char* Code;
  const char* Reason;
  std::vector<std::string> Declaration;  // the lines below "Erklärung"
};

void PrintTo(const TShapeCase& C, std::ostream* AOut) { *AOut << C.Name; }

class ReportShapeTest : public ReportTest, public ::testing::WithParamInterface<TShapeCase> {};

// Three to five declaration lines fit its box; the documents heading stands 31 points below the top of
// the box that follows, whatever the declaration holds, and the documents stop above y 200.
TEST_P(ReportShapeTest, PlacesDeclarationAndDocumentsBelowIt) {
  constexpr double HeadingY = 384;
  constexpr std::size_t MaxItems = 12;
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

    std::vector<std::string> Documents = {"F2 11 60.00 " + std::string(Line(HeadingY, "").substr(12)) +
                                          "Vom eEB betroffene Schriftgutobjekte"};
    if (Count == 0) Documents.push_back(Line(HeadingY - 16, "Keine Detaildaten gefunden."));
    for (std::size_t I = 1; I <= std::min(Count, MaxItems); ++I)
      Documents.push_back(Line(HeadingY - 16 - 15.0 * (I - 1), std::to_string(I) + ". Dokument " + std::to_string(I) +
                                                                   " | Typ: dokument | Datum: 01.02.2024"));
    EXPECT_THAT(Slice(Ops, "Vom eEB", "F1 10 50.00"), ElementsAreArray(Documents));
    const std::string Text = PdfToText(Path("bericht.pdf"));
    if (Count == 0) {
      EXPECT_THAT(Text, HasSubstr("Keine Detaildaten gefunden."));
    } else {
      EXPECT_EQ(Documents.back().substr(0, 19), "F1 10 60.00 203.00 ");
      EXPECT_THAT(Text, HasSubstr(std::to_string(MaxItems) + ". Dokument " + std::to_string(MaxItems) + " |"));
      // The rest go on at the top of a second page, under the heading again; both pages are numbered.
      const auto Pages = PagesOperators(ReadBytes(Path("bericht.pdf")));
      ASSERT_EQ(Pages.size(), 2u);
      std::vector<std::string> Rest = {"box 45.00 165.00 505.00 600.00",
                                       "F2 11 60.00 735.00 Vom eEB betroffene Schriftgutobjekte (Fortsetzung)"};
      for (std::size_t I = MaxItems + 1; I <= Count; ++I)
        Rest.push_back(Line(719 - 15.0 * (I - MaxItems - 1), std::to_string(I) + ". Dokument " + std::to_string(I) +
                                                                 " | Typ: dokument | Datum: 01.02.2024"));
      Rest.insert(Rest.end(), std::begin(RunFooter), std::end(RunFooter));
      ASSERT_EQ(Pages[1].size(), Rest.size() + 1);
      EXPECT_THAT(std::vector<std::string>(Pages[1].begin(), Pages[1].end() - 1), ElementsAreArray(Rest));
      EXPECT_THAT(Pages[0].back(), ::testing::EndsWith(" 105.00 Seite 1 von 2"));
      EXPECT_THAT(Pages[1].back(), ::testing::EndsWith(" 105.00 Seite 2 von 2"));
      EXPECT_THAT(Text, HasSubstr("15. Dokument 15 |"));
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
                   {"Der Empfang wird bestätigt.", "Datum: 18.03.2024", "Abweichender Zustellungsempfänger: nein"}},
        TShapeCase{"AcceptedDeviating",
                   true,
                   true,
                   "1",
                   "",
                   {"Der Empfang wird bestätigt.", "Datum: 18.03.2024", "Abweichender Zustellungsempfänger: ja"}},
        TShapeCase{"RejectedWithoutReason",
                   false,
                   false,
                   "2",
                   "",
                   {"Der Empfang wird abgelehnt.", "Datum der Ablehnung: 19.03.2024",
                    "Abweichender Zustellungsempfänger: nein",
                    "Ablehnungscode: 2 – Inhalt der Sendung unklar oder unvollständig"}},
        TShapeCase{"RejectedBlankReason",
                   false,
                   true,
                   "4",
                   " \t\r\n ",
                   {"Der Empfang wird abgelehnt.", "Datum der Ablehnung: 19.03.2024",
                    "Abweichender Zustellungsempfänger: ja", "Ablehnungscode: 4 – Sonstige"}},
        TShapeCase{"RejectedWithReason",
                   false,
                   false,
                   "4",
                   " Sendung an falsche Kanzlei",
                   {"Der Empfang wird abgelehnt.", "Datum der Ablehnung: 19.03.2024",
                    "Abweichender Zustellungsempfänger: nein", "Ablehnungscode: 4 – Sonstige",
                    "Begründung:  Sendung an falsche Kanzlei"}}),
    [](const auto& I) { return std::string(I.param.Name); });

// A line break in a value starts a line; a box that its lines overfill grows downwards and moves
// what follows, on the one page.
TEST_F(ReportTest, LineBreaksStartLinesAndBoxesGrowDownwards) {
  const struct {
    const char* Golden;
    std::string Kurzrubrum, Reason;
  } Cases[] = {
      {"pdf/golden/reason_of_four_lines.txt", "Meier ./. Schulze",
       "Erste Zeile\r\nZweite Zeile\nDritte Zeile\rVierte Zeile"},
      {"pdf/golden/short_title_of_four_lines.txt", "Meier\nSchulze\n\nSohn", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Golden);
    TEEBRequestData D = TypicalRequest();
    D.Kurzrubrum = C.Kurzrubrum;
    TEEBCreateOptions O = C.Reason.empty() ? Accepted() : Refusal("4", C.Reason);
    O.ReceiptDate = Accepted().ReceiptDate;
    const auto Ops = Build(D, O);
    ASSERT_FALSE(Ops.empty());
    EXPECT_TRUE(MatchesGolden(Ops, C.Golden));
  }
}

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
          EXPECT_EQ(E.what(), NotCreated(Path("plain/bericht.pdf")) + NotAFolderEnding);
          throw;
        }
      },
      Exception);
  EXPECT_EQ(Listing(), "plain\n");
}

// German words of all widths, umlauts, brackets, a backslash and a word wider than a line; ASeed
// picks the words, so that each value differs.
std::string LongText(unsigned ASeed, std::size_t ALength = 600) {
  static const char* const Words[] = {"Schriftsatz", "der",   "Klägerin",  "vom",    "über",      "Größe", "Maßnahmen",
                                      "Zustellung",  "an",    "die",       "Anlage", "K",         "1",     "§",
                                      "Abs.",        "ZPO",   "(Kopie)",   "\\Pfad", "Äußerung",  "€",     "iii",
                                      "WWWWWW",      "Mmmm,", "Beschluss", "v.",     "12.03.2024"};
  const std::string TooWide =
      "Donaudampfschifffahrtsgesellschaftskapitänswitwenrentenversicherungsanstaltsbezirks"
      "verwaltungsgebäudeeingangstürschlüssel";
  std::string S = "Wert" + std::to_string(ASeed);
  unsigned X = ASeed * 2654435761u + 1;
  while (S.size() < ALength) {
    X = X * 1103515245u + 12345u;
    const unsigned Pick = (X >> 16) % (std::size(Words) + 1);
    S += ' ';
    S += Pick == std::size(Words) ? TooWide : Words[Pick];
  }
  return S;
}

// pdftotext's text without the lines a page adds around the values: footers, continued headings.
std::string WithoutPageFurniture(const std::string& AText) {
  std::istringstream In(AText);
  std::string R;
  for (std::string Line; std::getline(In, Line);) {
    bool Furniture = false;
    for (const char* Mark : {"Erstellt mit Tandor eEB", "Erstellt am: ", "dieser Antwort: ", " (Fortsetzung)"})
      Furniture = Furniture || Line.find(Mark) != std::string::npos;
    if (!Furniture) R += Line + "\n";
  }
  return R;
}

std::string Stripped(const std::string& S) {
  std::string R;
  for (const char C : S)
    if (C != ' ' && C != '\n' && C != '\f') R += C;
  return R;
}

// The boxes of a page stand one below the other above the footer, and every line between title and
// footer stands inside one of them, above the lowest baseline and on a height of its own.
void ExpectBoxesStackAndHoldTheirLines(const std::vector<std::string>& AOps) {
  std::vector<std::pair<double, double>> Spans;  // bottom and top of each box
  std::vector<double> Baselines;
  for (const std::string& Op : AOps) {
    std::istringstream In(Op);
    std::string Kind;
    double X, Y, W, H;
    if (Op.rfind("box ", 0) == 0) {
      In >> Kind >> X >> Y >> W >> H;
      EXPECT_EQ(X, 45);
      EXPECT_EQ(W, 505);
      EXPECT_GE(Y, 165) << Op;
      Spans.push_back({Y, Y + H});
    } else if (In >> Kind >> W >> X >> Y && Y > 165 && Y < 800) {
      Baselines.push_back(Y);
      EXPECT_GE(Y, 200) << Op;
      EXPECT_TRUE(std::any_of(Spans.begin(), Spans.end(), [&](auto S) { return S.first < Y && Y < S.second; })) << Op;
    }
  }
  for (std::size_t K = 1; K < Spans.size(); ++K) EXPECT_LE(Spans[K].second, Spans[K - 1].first);
  std::sort(Baselines.begin(), Baselines.end());
  EXPECT_EQ(std::adjacent_find(Baselines.begin(), Baselines.end()), Baselines.end());
}

// Every value of a request and refusal that cannot fit one page: 40 documents, 600-character names,
// file numbers and reason.
TEST_F(ReportTest, LongContentWrapsInsideTheBoxesAndContinuesOnNumberedPages) {
  TEEBRequestData D = TypicalRequest();
  D.AbsenderHin = {TEEBPartnerKind::epSonstige, LongText(1), ""};
  D.EmpfaengerHin = {TEEBPartnerKind::epSonstige, LongText(2), ""};
  D.AktenzeichenAbsenderHin = LongText(3);
  D.AktenzeichenEmpfaengerHin = LongText(4);
  D.Kurzrubrum = LongText(5);
  D.ReportItems.clear();
  for (unsigned I = 1; I <= 40; ++I) D.ReportItems.push_back({"1", "dokument", "2024-03-14", LongText(100 + I)});
  const TEEBCreateOptions O = Refusal("4", LongText(6));
  const std::string Pdf = Path("bericht.pdf");
  WriteBytes(Pdf, TEEBPdfBuilder::BuildPdfBytes(D, O, TestRun()));
  ASSERT_TRUE(PassesQpdfCheck(Pdf));

  // Every value whole and in order, whatever the lines were cut into (the footers and continued
  // headings between them left aside); every ordinary word whole.
  const std::string Text = PdfToText(Pdf);
  std::vector<std::string> Values = {"Absender: " + LongText(1),
                                     "Empfänger: " + LongText(2),
                                     "Aktenzeichen Absender: " + LongText(3),
                                     "Aktenzeichen Empfänger: " + LongText(4),
                                     "Kurzrubrum: " + LongText(5),
                                     "Begründung: " + LongText(6)};
  for (unsigned I = 1; I <= 40; ++I)
    Values.push_back(std::to_string(I) + ". " + LongText(100 + I) + " | Typ: dokument | Datum: 14.03.2024");
  const std::string All = Stripped(WithoutPageFurniture(Text));
  std::size_t From = 0;
  for (const std::string& V : Values) {
    const std::size_t At = All.find(Stripped(V), From);
    ASSERT_NE(At, std::string::npos) << V;
    From = At;
  }
  std::vector<std::string> Shown = Words(Text);
  std::sort(Shown.begin(), Shown.end());
  for (const std::string& V : Values)
    for (const std::string& W : Words(V))
      if (W.size() < 60) {
        EXPECT_TRUE(std::binary_search(Shown.begin(), Shown.end(), W)) << W;
      }

  // Each page numbered; nothing beyond the margins.
  const auto Pages = PagesOperators(ReadBytes(Pdf));
  ASSERT_GE(Pages.size(), 3u);
  for (std::size_t P = 1; P <= Pages.size(); ++P)
    EXPECT_THAT(Text, HasSubstr("Seite " + std::to_string(P) + " von " + std::to_string(Pages.size())));
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\f'), static_cast<long>(Pages.size()));
  // The footer on every page, with the run's moment and the answer's id.
  for (const char* Footer :
       {"Erstellt am: 19.03.2024 09:05", "Nachrichten-ID dieser Antwort: 3f2504e0-4f89-41d3-9a0c-0305e82c3301"}) {
    std::size_t Footers = 0;
    for (std::size_t At = Text.find(Footer); At != std::string::npos; At = Text.find(Footer, At + 1)) ++Footers;
    EXPECT_EQ(Footers, Pages.size()) << Footer;
  }
  EXPECT_TRUE(WordsWithinMargins(Pdf));

  for (std::size_t P = 0; P < Pages.size(); ++P) {
    SCOPED_TRACE("page " + std::to_string(P + 1));
    ExpectBoxesStackAndHoldTheirLines(Pages[P]);
  }
}

// A section that does not fit the rest of a page starts there and goes on line by line under its
// continued heading; a heading that would have no line of its own below it moves to the next page.
TEST_F(ReportTest, ASectionStartsWhereItStandsAndContinuesLineByLine) {
  const struct {
    const char* Golden;
    int TitleLines;  // of the short title, which pushes the declaration down
  } Cases[] = {
      {"pdf/golden/break_room_for_one_line.txt", 23},
      {"pdf/golden/break_room_for_the_heading_alone.txt", 25},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Golden);
    TEEBRequestData D = TypicalRequest();
    D.Kurzrubrum = "1";
    for (int I = 2; I <= C.TitleLines; ++I) D.Kurzrubrum += "\n" + std::to_string(I);
    Build(D, Accepted());
    const auto Pages = PagesOperators(ReadBytes(Path("bericht.pdf")));
    ASSERT_EQ(Pages.size(), 2u);
    EXPECT_TRUE(MatchesGolden(JoinedPages(Pages), C.Golden));
    for (const auto& Page : Pages) ExpectBoxesStackAndHoldTheirLines(Page);
  }
}

// A reason too long for the rest of page 1 begins in page 1's declaration box, as a reader finds it,
// whether or not a page of its own could hold it.
TEST_F(ReportTest, ALongReasonBeginsInTheDeclarationBoxOfPageOne) {
  for (const std::size_t Length : {std::size_t{2000}, std::size_t{3000}}) {
    SCOPED_TRACE(Length);
    const std::string Reason = LongText(7, Length);
    Build(TypicalRequest(), Refusal("4", Reason));
    const std::string Pdf = Path("bericht.pdf");
    const auto Pages = PagesOperators(ReadBytes(Pdf));
    ASSERT_EQ(Pages.size(), 2u);
    // The declaration's box on page 1, in pdftotext's coordinates (from the top of the page).
    const auto Box = Slice(Pages[0], "box 45.00 165.00", "F2");
    ASSERT_EQ(Box.size(), 1u);
    std::istringstream In(Box[0].substr(4));
    double X, Bottom, W, H;
    In >> X >> Bottom >> W >> H;
    const double PageHeight = 842, Top = PageHeight - (Bottom + H), Foot = PageHeight - Bottom;

    const auto Shown = PageWords(Pdf);
    ASSERT_EQ(Shown.size(), 2u);
    const auto Inside = [&](const TWordBox& B) { return B.YMin > Top && B.YMax < Foot; };
    const auto Find = [](const std::vector<TWordBox>& APage, const std::string& AWord) {
      return std::find_if(APage.begin(), APage.end(), [&](const TWordBox& B) { return B.Text == AWord; });
    };
    const auto Label = Find(Shown[0], "Begründung:");
    ASSERT_NE(Label, Shown[0].end());
    EXPECT_TRUE(Inside(*Label));
    // The reason's first words follow it on page 1, its last word is on page 2 under the continued heading.
    const auto First = Label + 1;
    ASSERT_NE(First, Shown[0].end());
    EXPECT_EQ(First->Text, "Wert7");
    EXPECT_TRUE(Inside(*First));
    const auto Continued = Slice(Pages[1], "box", "F1");
    ASSERT_EQ(Continued.size(), 2u);
    EXPECT_EQ(Continued[1], "F2 11 60.00 735.00 Erklärung (Fortsetzung)");
    auto ReasonWords = Words(Reason);
    while (ReasonWords.back().size() >= 60) ReasonWords.pop_back();  // a word cut at the margin
    EXPECT_NE(Find(Shown[1], ReasonWords.back()), Shown[1].end()) << ReasonWords.back();
    // Page 1 is filled down to its lowest line.
    EXPECT_THAT(Pages[0], ::testing::Contains(::testing::StartsWith("F1 10 60.00 209.00 ")));
  }
}

// The report's fonts lack some letters of names (Ł, ę, ő): shown simplified, they make the report say
// so in the footer's fourth line, on every page. Characters the code page has and blanks shown as spaces
// need no note, and a report without it keeps every operator (and so every byte) it had.
TEST_F(ReportTest, SaysSoWhereItShowsCharactersSimplified) {
  const std::string Note =
      "F1 10 50.00 75.00 Hinweis: Einige Zeichen sind hier vereinfacht dargestellt; die Antwort an das Gericht "
      "enthält sie unverändert.";
  const struct {
    const char* Recipient;
    const char* Shown;
    bool Noted;
  } Cases[] = {
      {"Łukasz Wałęsa", "Lukasz Walesa", true},
      {"Ödön Győző", "Ödön Gyozo", true},
      {"Müller & Söhne „Zitat“ – € …", "Müller & Söhne „Zitat“ – € …", false},
      {"Seite\t2\u2003leer", "Seite 2 leer", false},
  };
  const std::vector<std::string> Plain = Build(TypicalRequest(), Accepted());
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Recipient);
    TEEBRequestData D = TypicalRequest();
    D.EmpfaengerHin = {TEEBPartnerKind::epSonstige, C.Recipient, ""};
    const auto Ops = Build(D, Accepted());
    EXPECT_EQ(Ops[4], Line(704, std::string("Empfänger: ") + C.Shown));
    ASSERT_EQ(Ops.size(), Plain.size() + (C.Noted ? 1 : 0));
    EXPECT_EQ(Ops.back(), C.Noted ? Note : Plain.back());
    EXPECT_EQ(PdfToText(Path("bericht.pdf")).find("Hinweis:") != std::string::npos, C.Noted);
  }

  // On every page of a long report, wherever the character stands.
  TEEBRequestData D = TypicalRequest();
  D.ReportItems.assign(60, {"1", "dokument", "2024-03-14", "Schreiben"});
  D.ReportItems.back().Anzeigename = "Schreiben von Zofia Łęcka";
  Build(D, Accepted());
  const auto Pages = PagesOperators(ReadBytes(Path("bericht.pdf")));
  ASSERT_GE(Pages.size(), 2u);
  for (const auto& Page : Pages) EXPECT_EQ(Page.back(), Note);
}

// Long, multi-line and foreign texts in every printed field still give a sound report: each line
// break starts a line, each overlong word is cut at the margin, every value is there to its end.
TEST_F(ReportTest, HostileTextsInEveryFieldGiveASoundReport) {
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
  // As the page holds them: one "?" or base letter per foreign character, a tab as a space, control
  // characters and brackets unchanged.
  ASSERT_GE(Ops.size(), 7u);
  EXPECT_EQ(Ops[3], Line(719, "Absender: RV-Träger: A\x01\x1F "));
  EXPECT_EQ(Ops[4], Line(704, std::string("B") + '\0' + "(x)\\y) ?? ? Lódz"));
  EXPECT_THAT(Ops[5], ::testing::StartsWith(Line(689, "ä€\x7Fwwwww")));
  EXPECT_THAT(Ops[6], ::testing::StartsWith(Line(674, "wwwww")));

  const std::string Pdf = Path("bericht.pdf");
  EXPECT_TRUE(WordsWithinMargins(Pdf));
  for (const auto& Page : PagesOperators(ReadBytes(Pdf))) ExpectBoxesStackAndHoldTheirLines(Page);
  const std::string Text = PdfToText(Pdf);
  for (const char* S : {"Erklärung", "Der Empfang wird abgelehnt.", "Vom eEB betroffene Schriftgutobjekte",
                        "Vom eEB betroffene Schriftgutobjekte (Fortsetzung)", "Erstellt mit Tandor eEB", "15. A"})
    EXPECT_THAT(Text, HasSubstr(S));
  // Five long values and the name and type of each item, each to its end.
  std::size_t Ends = 0;
  for (std::size_t At = Text.find("wEnde"); At != std::string::npos; At = Text.find("wEnde", At + 1)) ++Ends;
  EXPECT_EQ(Ends, 5u + 2 * 15);
}

}  // namespace
}  // namespace eeb::test
