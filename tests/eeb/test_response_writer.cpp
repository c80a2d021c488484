/*
 * Checks the XML answer that BuildResponseXml362 writes for a request, along with the escaping,
 * partner, id and date functions next to it. Where stamp and id are fixed by a run, the whole text
 * is compared byte for byte with a literal. Where they are drawn at run time, the helpers cut the
 * text into lines, recognise the two variable ones by their shape and mask or skip them. Expected
 * texts are written with bare newlines and turned into CR LF just before the comparison.
 */
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "tests/eeb/EebTestSupport.h"

namespace eeb::test {
namespace {

// Puts a CR before each LF without looking at what precedes it, so the input must hold bare
// newlines: "a\r\n" would come out as "a\r\r\n".
std::string Crlf(const std::string& AText) {
  std::string R;
  for (char C : AText) {
    if (C == '\n') R += '\r';
    R += C;
  }
  return R;
}

// Returns the lines without their CR LF. After the loop Start lies just past the last CR LF, so it
// equals the size only if nothing follows: "a\r\nb" yields {"a"}, Start is 3, the size is 4 and
// the expectation fails. An empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& AText) {
  std::vector<std::string> R;
  std::size_t Start = 0;
  for (std::size_t P; (P = AText.find("\r\n", Start)) != std::string::npos; Start = P + 2)
    R.push_back(AText.substr(Start, P - Start));
  EXPECT_EQ(Start, AText.size()) << "text does not end with CR LF";
  return R;
}

TDateTime At(int Y, int M, int D, int H = 0, int Mi = 0, int S = 0, int Ms = 0) {
  return EncodeDateTime({Y, M, D, H, Mi, S, Ms});
}

// Whether S has the shape of APattern: 'd' a digit, 'h' a lower-case hex digit, 'v' one of 8, 9, a, b
// (the UUID variant), anything else itself. No std::regex: GCC 12 warns inside it under the sanitizers.
bool HasShape(std::string_view S, std::string_view APattern) {
  // Equal lengths let one index serve both strings and tie the match to both ends, so a longer
  // text that merely starts with the shape is refused.
  if (S.size() != APattern.size()) return false;
  for (std::size_t I = 0; I < S.size(); ++I) {
    const char C = S[I];
    const bool Digit = C >= '0' && C <= '9', Hex = Digit || (C >= 'a' && C <= 'f');
    const char P = APattern[I];
    // The letters d, h and v cannot stand for themselves in a pattern. The T, Z, 4 and punctuation
    // of the shapes below fall through to the plain comparison.
    if (P == 'd' ? !Digit : P == 'h' ? !Hex : P == 'v' ? (C != '8' && C != '9' && C != 'a' && C != 'b') : C != P)
      return false;
  }
  return true;
}

// The leading spaces belong to the match because ValueOf compares whole lines. If the writer's
// indentation changes, these lines are no longer recognised and the counts in Masked drop to 0.
const std::string StampOpen = "        <tns:erstellungszeitpunkt>", StampClose = "</tns:erstellungszeitpunkt>";
const std::string IdOpen = "            <tns:eigeneNachrichtenID>", IdClose = "</tns:eigeneNachrichtenID>";
constexpr std::string_view StampShape = "dddd-dd-ddTdd:dd:dd.dddZ";
// A version 4 UUID has a 4 at the start of its third group and the variant digit at the start of
// its fourth. The id in FixedRun (469f, a165) has to fit as well, since Masked is also applied to
// its message.
constexpr std::string_view UuidShape = "hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh";

// The value between AOpen and AClose when L is that line and the value has AShape, else "".
std::string ValueOf(const std::string& L, const std::string& AOpen, const std::string& AClose,
                    std::string_view AShape) {
  // The exact length is tested first. It guarantees that L.size() - AClose.size() cannot wrap
  // below zero and that the opening, the value and the closing do not overlap.
  if (L.size() != AOpen.size() + AShape.size() + AClose.size() || L.rfind(AOpen, 0) != 0 ||
      L.compare(L.size() - AClose.size(), AClose.size(), AClose) != 0)
    return "";
  const std::string V = L.substr(AOpen.size(), AShape.size());
  // An empty result can mean "no match" because neither shape in use is empty.
  return HasShape(V, AShape) ? V : "";
}

// The message with the time stamp and the new id replaced by @ZEIT@ and @ID@ once each has been
// checked against its pattern; the stamp must lie between ABefore and AAfter.
std::string Masked(const std::string& AText, const std::string& ABefore, const std::string& AAfter) {
  std::string R;
  int Stamps = 0, Ids = 0;
  for (const std::string& L : Lines(AText)) {
    if (const std::string Stamp = ValueOf(L, StampOpen, StampClose, StampShape); !Stamp.empty()) {
      // Fixed-width fields running from year to millisecond sort as text in the same order as in
      // time, so comparing strings is enough. Equality is allowed because the clock may not
      // advance between two readings.
      EXPECT_LE(ABefore, Stamp);
      EXPECT_LE(Stamp, AAfter);
      R += StampOpen + "@ZEIT@" + StampClose + "\n";
      ++Stamps;
    } else if (!ValueOf(L, IdOpen, IdClose, UuidShape).empty()) {
      R += IdOpen + "@ID@" + IdClose + "\n";
      ++Ids;
    } else {
      R += L + "\n";
    }
  }
  // A missing or malformed value is copied unmasked and leaves its count at 0; a repeated one
  // raises it to 2. Both fail here, even if the two masked texts happened to agree.
  EXPECT_EQ(Stamps, 1);
  EXPECT_EQ(Ids, 1);
  return Crlf(R);
}

// A run at a fixed moment with a fixed id; the local time is not written into the message.
TEEBRun FixedRun() {
  // The local time is one hour ahead of the UTC time, so a message stamped from the wrong field
  // would show 10:20:30 instead of the 09:20:30 expected in Head.
  TEEBRun Run;
  Run.CreatedAt = At(2024, 3, 15, 10, 20, 30, 456);
  Run.CreatedAtUtc = At(2024, 3, 15, 9, 20, 30, 456);
  Run.MessageID = "0f8fad5b-d9cb-469f-a165-70867728950e";
  return Run;
}

// The message as the run overload writes it with FixedRun.
std::string Golden(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions) {
  return BuildResponseXml362(AData, AOptions, FixedRun());
}

// Stops right inside the sender's partner choice, since the partner element is the first thing
// that differs between the two golden texts.
const char* const Head = R"(<?xml version="1.0" encoding="UTF-8"?>
<tns:nachricht.eeb.zuruecklaufend.2200007
    xmlns:tns="http://www.xjustiz.de"
    xmlns:din91379="urn:xoev-de:kosit:xoev:datentyp:din-91379_2022-08"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://www.xjustiz.de xjustiz_2200_eeb_3_1.xsd">
    <tns:nachrichtenkopf xjustizVersion="3.6.2">
        <tns:erstellungszeitpunkt>2024-03-15T09:20:30.456Z</tns:erstellungszeitpunkt>
        <tns:absender>
            <tns:informationen>
                <tns:auswahl_kommunikationspartner>
)";

// Closes the message header and opens fachdaten, where either the refusal or the confirmation
// follows.
const char* const Hersteller = R"(        <tns:herstellerinformation>
            <tns:nameDesProdukts>Tandor eEB</tns:nameDesProdukts>
            <tns:herstellerDesProdukts>Morvalen</tns:herstellerDesProdukts>
            <tns:version>1.0.2</tns:version>
        </tns:herstellerinformation>
    </tns:nachrichtenkopf>
    <tns:fachdaten>
)";

TEST(ResponseWriter, GoldenRefusalWithFileNumbersAndDeviatingRecipient) {
  TEEBRequestData D;
  // The answer swaps the roles: the request's recipient and its file number appear under absender,
  // the request's sender under empfaenger, and the request's own message id returns as
  // fremdeNachrichtenID.
  D.OriginalOwnMessageID = "a0512833-9ead-42ff-849b-e26839529acb";
  D.AktenzeichenAbsenderHin = "1 C 23/24 & 25/24";
  D.AktenzeichenEmpfaengerHin = " AZ-1 ";
  D.AbsenderHin = {TEEBPartnerKind::epGericht, "K1101", ""};
  // A stated list version is written with its surrounding spaces, whereas the court above, which
  // states none, gets 3.7.
  D.EmpfaengerHin = {TEEBPartnerKind::epFinanzbehoerde, "2301", " 2.0 "};
  // The short title and the report items are filled only to show that they leave no trace in the
  // expected text.
  D.Kurzrubrum = "nicht geschrieben";
  D.ReportItems = {{"1", "001", "2024-03-14", "nicht geschrieben"}};
  // Three treatments in one text: the CR LF survives, the angle brackets are escaped, and the
  // vertical tab, which XML 1.0 cannot carry, becomes the space before the exclamation mark.
  TEEBCreateOptions O = Refusal("2", "Anlage fehlt.\r\nSeite 2 <leer>\v!");
  // Set although this is a refusal: the expected text holds no empfangsbestaetigung, so the date
  // must not appear.
  O.ReceiptDate = At(2024, 3, 15);
  O.DeviatingRecipient = true;
  O.CreatePdf = false;

  EXPECT_EQ(Golden(D, O), Crlf(std::string(Head) + R"(                    <tns:finanzbehoerde listVersionID=" 2.0 ">
                        <code>2301</code>
                    </tns:finanzbehoerde>
                </tns:auswahl_kommunikationspartner>
            </tns:informationen>
            <tns:aktenzeichen> AZ-1 </tns:aktenzeichen>
            <tns:eigeneNachrichtenID>0f8fad5b-d9cb-469f-a165-70867728950e</tns:eigeneNachrichtenID>
        </tns:absender>
        <tns:empfaenger>
            <tns:informationen>
                <tns:auswahl_kommunikationspartner>
                    <tns:gericht listVersionID="3.7">
                        <code>K1101</code>
                    </tns:gericht>
                </tns:auswahl_kommunikationspartner>
            </tns:informationen>
            <tns:auswahl_aktenzeichen>
                <tns:aktenzeichen.freitext>1 C 23/24 &amp; 25/24</tns:aktenzeichen.freitext>
            </tns:auswahl_aktenzeichen>
            <tns:fremdeNachrichtenID>a0512833-9ead-42ff-849b-e26839529acb</tns:fremdeNachrichtenID>
        </tns:empfaenger>
)" + Hersteller + R"(        <tns:stoerungsmeldung>
            <tns:stoerungsID listVersionID="2.1">
                <code>2</code>
            </tns:stoerungsID>
            <tns:stoerungsGrund>Anlage fehlt.
Seite 2 &lt;leer&gt; !</tns:stoerungsGrund>
        </tns:stoerungsmeldung>
        <tns:zustellungsempfaenger.abweichend>true</tns:zustellungsempfaenger.abweichend>
    </tns:fachdaten>
</tns:nachricht.eeb.zuruecklaufend.2200007>
)"));
}

TEST(ResponseWriter, GoldenConfirmationWithoutFileNumbers) {
  TEEBRequestData D;
  // File numbers made of white space count as absent, with different results on each side: under
  // empfaenger the choice becomes aktenzeichen.unbekannt, under absender the element is left out.
  // The unset message id still produces an empty fremdeNachrichtenID.
  D.AktenzeichenAbsenderHin = " \t";
  D.AktenzeichenEmpfaengerHin = "\r\n";
  D.AbsenderHin = {TEEBPartnerKind::epRvTraeger, "02", ""};
  // This kind has neither a code element nor a list version, so 9.9 is dropped and the empty value
  // still yields an element.
  D.EmpfaengerHin = {TEEBPartnerKind::epSonstige, "", "9.9"};
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  // Half a second before midnight: the element holds just the day, which must stay 2024-03-15.
  O.ReceiptDate = At(2024, 3, 15, 23, 59, 59, 499);
  O.RejectionCode = "9";  // ignored when confirming

  EXPECT_EQ(Golden(D, O), Crlf(std::string(Head) + R"(                    <tns:sonstige></tns:sonstige>
                </tns:auswahl_kommunikationspartner>
            </tns:informationen>
            <tns:eigeneNachrichtenID>0f8fad5b-d9cb-469f-a165-70867728950e</tns:eigeneNachrichtenID>
        </tns:absender>
        <tns:empfaenger>
            <tns:informationen>
                <tns:auswahl_kommunikationspartner>
                    <tns:rvTraeger listVersionID="2.0">
                        <code>02</code>
                    </tns:rvTraeger>
                </tns:auswahl_kommunikationspartner>
            </tns:informationen>
            <tns:auswahl_aktenzeichen>
                <tns:aktenzeichen.unbekannt>true</tns:aktenzeichen.unbekannt>
            </tns:auswahl_aktenzeichen>
            <tns:fremdeNachrichtenID></tns:fremdeNachrichtenID>
        </tns:empfaenger>
)" + Hersteller + R"(        <tns:empfangsbestaetigung>2024-03-15</tns:empfangsbestaetigung>
    </tns:fachdaten>
</tns:nachricht.eeb.zuruecklaufend.2200007>
)"));
}

// The two-argument form stamps the message now and draws a fresh id; everything else is as the run
// overload writes it, a court without list version included.
TEST(ResponseWriter, WithoutARunTheMessageIsStampedNowWithAFreshId) {
  TEEBRequestData D;
  D.OriginalOwnMessageID = "x";
  D.AbsenderHin = {TEEBPartnerKind::epGericht, "K1101", ""};
  const TEEBCreateOptions O = Refusal("1", "");
  // Clock readings on both sides of the call enclose the stamp it takes. The fixed message is
  // masked with the same moment as both bounds, which pins its stamp to exactly that value.
  const std::string Before = FormatIsoDateTimeUTC(NowLocal());
  const std::string Text = BuildResponseXml362(D, O);
  const std::string After = FormatIsoDateTimeUTC(NowLocal());
  const std::string Fixed = FormatIsoDateTime(FixedRun().CreatedAtUtc);
  EXPECT_EQ(Masked(Text, Before, After), Masked(Golden(D, O), Fixed, Fixed));
}

// Nothing of the run but what it says goes into the message: the same run gives the same bytes.
TEST(ResponseWriter, TheRunGivesStampIdAndCourtListVersion) {
  TEEBRequestData D;
  D.AbsenderHin = {TEEBPartnerKind::epGericht, "K1101", ""};
  D.EmpfaengerHin = {TEEBPartnerKind::epGericht, "K2", "3.5"};
  const TEEBCreateOptions O = Refusal("1", "");
  TEEBRun Run = FixedRun();
  // The ampersand shows that the run's version is escaped like other attribute text, giving
  // 3.9&amp; below. It replaces the 3.7 used when the run names none.
  Run.CourtListVersion = "3.9&";
  Run.CreatedAt = At(2030, 1, 1);  // the report's moment, not the message's
  const std::string Text = BuildResponseXml362(D, O, Run);
  EXPECT_EQ(Text, BuildResponseXml362(D, O, Run));
  EXPECT_THAT(Text, ::testing::HasSubstr(StampOpen + "2024-03-15T09:20:30.456Z" + StampClose));
  EXPECT_THAT(Text, ::testing::HasSubstr(IdOpen + "0f8fad5b-d9cb-469f-a165-70867728950e" + IdClose));
  // Ours is the sender's court without version, theirs states its own.
  EXPECT_THAT(Text, ::testing::HasSubstr(
                        "<tns:gericht listVersionID=\"3.9&amp;\">\r\n                        <code>K1101</code>"));
  EXPECT_THAT(Text,
              ::testing::HasSubstr("<tns:gericht listVersionID=\"3.5\">\r\n                        <code>K2</code>"));
}

TEST(ResponseWriter, TwoCallsDifferOnlyInStampAndId) {
  TEEBRequestData D;
  D.OriginalOwnMessageID = "x";
  const TEEBCreateOptions O = Refusal("1", "");
  // Both calls may fall into the same millisecond, so the stamps are skipped below and not
  // required to differ. The ids must differ.
  const std::string A = BuildResponseXml362(D, O), B = BuildResponseXml362(D, O);
  const std::vector<std::string> La = Lines(A), Lb = Lines(B);
  // Has to stop the test on failure, because the loop runs to the size of La and uses the same
  // index on Lb.
  ASSERT_EQ(La.size(), Lb.size());
  for (std::size_t I = 0; I < La.size(); ++I) {
    if (!ValueOf(La[I], StampOpen, StampClose, StampShape).empty()) continue;
    if (!ValueOf(La[I], IdOpen, IdClose, UuidShape).empty()) {
      EXPECT_NE(La[I], Lb[I]);
      continue;
    }
    EXPECT_EQ(La[I], Lb[I]) << "line " << I + 1;
  }
}

TEST(ResponseWriter, RefusalChecks) {
  // Codes are compared as given, without trimming or number parsing, so " 1" and "01" are refused
  // and quoted back unchanged. Code 4 is the one that needs a text that is not blank; 2 and 3 are
  // built without one.
  const struct {
    bool Accepted;
    std::string Code, Text;
    const char* Error;  // nullptr: the message is built
  } Cases[] = {
      {true, "9", "", nullptr},
      {true, "", "", nullptr},
      {false, " 1", "x", "Ungültiger Ablehnungscode:  1"},
      {false, "1 ", "x", "Ungültiger Ablehnungscode: 1 "},
      {false, "", "x", "Ungültiger Ablehnungscode: "},
      {false, "01", "x", "Ungültiger Ablehnungscode: 01"},
      {false, "5", "", "Ungültiger Ablehnungscode: 5"},
      {false, "4", "   ", "Bei Ablehnungsgrund \"Sonstige\" muss eine Begründung angegeben werden."},
      {false, "4", "\t\r\n", "Bei Ablehnungsgrund \"Sonstige\" muss eine Begründung angegeben werden."},
      {false, "4", "Grund", nullptr},
      {false, "2", "   ", nullptr},
      {false, "3", "", nullptr},
      {false, "5", "Ж", "Ungültiger Ablehnungscode: 5"},  // the decision is checked before its text
      {false, "2", "Ж",
       "Das Zeichen „Ж“ (U+0416) in der Begründung der Ablehnung ist im XJustiz-Zeichensatz (DIN 91379) nicht "
       "zulässig."},
      {true, "1", "Ж", nullptr},  // a confirmation does not carry the text
  };
  for (const auto& C : Cases) {
    TEEBCreateOptions O = Refusal(C.Code, C.Text);
    // Overrides the decision, so that confirmations too can be given a code and text that would be
    // refused otherwise.
    O.Accepted = C.Accepted;
    try {
      const std::string Text = BuildResponseXml362(TEEBRequestData{}, O);
      EXPECT_EQ(C.Error, nullptr) << "no error for code \"" << C.Code << "\"";
      // Exactly one of the two elements may appear. The reason is left out when blank: refusing
      // with code 2 and three spaces gives a stoerungsmeldung without stoerungsGrund.
      EXPECT_EQ(Text.find("<tns:stoerungsmeldung>") != std::string::npos, !C.Accepted);
      EXPECT_EQ(Text.find("<tns:empfangsbestaetigung>") != std::string::npos, C.Accepted);
      EXPECT_EQ(Text.find("<tns:stoerungsGrund>") != std::string::npos, !C.Accepted && !IsBlank(C.Text)) << C.Code;
    } catch (const EEEBServiceError& E) {
      // Ends the whole test on an unexpected error, after printing its text; the remaining cases
      // are then not run.
      ASSERT_NE(C.Error, nullptr) << E.what();
      EXPECT_STREQ(E.what(), C.Error);
    }
  }
}

// Pasted and multi-line texts are written as their XJustiz datatypes allow.
TEST(ResponseWriter, TextsAreWrittenInTheirDatatypes) {
  TEEBRequestData D;
  // Line breaks are joined with a comma and a space here, while the refusal reason below keeps
  // them. Typographic characters are replaced by plain ones in both texts: the dash by a hyphen,
  // the ellipsis by three dots, the quotes by straight ones, which are then seen as &quot;.
  D.EmpfaengerHin = {TEEBPartnerKind::epSonstige, "Kanzlei Müller\r\nHauptstraße 1\r\n12345 Berlin", ""};
  D.AktenzeichenAbsenderHin = "1 C 23/24 – Müller";
  const std::string Text = BuildResponseXml362(D, Refusal("2", "„Anlage 2“ fehlt…\r\nBitte erneut senden."));
  EXPECT_NE(Text.find("<tns:sonstige>Kanzlei Müller, Hauptstraße 1, 12345 Berlin</tns:sonstige>\r\n"),
            std::string::npos)
      << Text;
  EXPECT_NE(Text.find("<tns:aktenzeichen.freitext>1 C 23/24 - Müller</tns:aktenzeichen.freitext>"), std::string::npos);
  EXPECT_NE(Text.find("<tns:stoerungsGrund>&quot;Anlage 2&quot; fehlt...\r\nBitte erneut senden.</tns:stoerungsGrund>"),
            std::string::npos);
}

TEST(ResponseWriter, XmlEscape) {
  // Existing entities are not recognised, so a text must pass through just once or &amp; becomes
  // &amp;amp;. For invalid input the number of spaces matters: the three-byte surrogate, the
  // four-byte value past the range and the overlong NUL give one space each, but FF 80 and the
  // cut-off E2 82 give one per byte. The explicit length of 3 keeps the NUL, at which a plain
  // literal would end.
  const struct {
    std::string In, Out;
  } Cases[] = {
      {"&<>\"'", "&amp;&lt;&gt;&quot;&apos;"},
      {"&amp;", "&amp;amp;"},
      {"Zeile 1\r\nZeile 2\tTab", "Zeile 1\r\nZeile 2\tTab"},
      {"Grüße ½ € 😀 \x7F \xC2\x85 \xEF\xBF\xBD", "Grüße ½ € 😀 \x7F \xC2\x85 \xEF\xBF\xBD"},
      // Characters XML 1.0 cannot carry become one space each.
      {"a\vb\fc\x01\x1F", "a b c  "},
      {std::string("a\0b", 3), "a b"},
      {"\xEF\xBF\xBE|\xEF\xBF\xBF", " | "},
      // So do bytes that are no UTF-8 character: a surrogate, past U+10FFFF, an overlong NUL, stray bytes.
      {"\xED\xA0\x80|\xF4\x90\x80\x80|\xC0\x80|\xFF\x80|\xE2\x82", " | | |  |  "},
  };
  for (const auto& C : Cases) EXPECT_EQ(XmlEscape(C.In), C.Out) << C.In;
}

TEST(ResponseWriter, PartnerLines) {
  // In Lines a bar marks the end of a line. An empty version gives a court 3.7, and a kind value
  // outside the named cases, here 9, is written as sonstige.
  const struct {
    TEEBPartner Partner;
    std::string Lines;
  } Cases[] = {
      {{TEEBPartnerKind::epGericht, "K1101", ""},
       "<tns:gericht listVersionID=\"3.7\">|    <code>K1101</code>|</tns:gericht>|"},
      {{TEEBPartnerKind::epGericht, "K&1", " 3.6 "},
       "<tns:gericht listVersionID=\" 3.6 \">|    <code>K&amp;1</code>|</tns:gericht>|"},
      {{TEEBPartnerKind::epRvTraeger, "02", "\t"},
       "<tns:rvTraeger listVersionID=\"2.0\">|    <code>02</code>|</tns:rvTraeger>|"},
      // The schema fixes the pension insurers' list at 2.0; older messages name 1.0.
      {{TEEBPartnerKind::epRvTraeger, "02", "1.0"},
       "<tns:rvTraeger listVersionID=\"2.0\">|    <code>02</code>|</tns:rvTraeger>|"},
      {{TEEBPartnerKind::epFinanzbehoerde, "", "\"x\""},
       "<tns:finanzbehoerde listVersionID=\"&quot;x&quot;\">|    <code></code>|</tns:finanzbehoerde>|"},
      {{TEEBPartnerKind::epSonstige, "Max <M>", "3.7"}, "<tns:sonstige>Max &lt;M&gt;</tns:sonstige>|"},
      {{static_cast<TEEBPartnerKind>(9), "X", ""}, "<tns:sonstige>X</tns:sonstige>|"},
  };
  for (const auto& C : Cases) {
    // Text already in the buffer shows that the function appends and leaves earlier content alone.
    std::string SB = "vorher\r\n";
    AppendPartnerXml(SB, "  ", C.Partner);
    std::string Expected = "vorher\r\n";
    std::size_t Start = 0;
    // Turns each piece that ends in a bar into an indented line with CR LF. A piece after the last
    // bar would be lost, so every entry has to end with one.
    for (std::size_t P; (P = C.Lines.find('|', Start)) != std::string::npos; Start = P + 1)
      Expected += "  " + C.Lines.substr(Start, P - Start) + "\r\n";
    EXPECT_EQ(SB, Expected) << C.Partner;
  }
}

TEST(ResponseWriter, NewMessageIdsAreRandomVersion4) {
  std::set<std::string> Seen;
  // With 122 random bits in a version 4 id, a repeat among 1000 is practically impossible, so a
  // smaller set means the generator repeats itself.
  for (int I = 0; I < 1000; ++I) {
    const std::string Id = NeueNachrichtenID();
    ASSERT_TRUE(HasShape(Id, UuidShape)) << Id;
    Seen.insert(Id);
  }
  EXPECT_EQ(Seen.size(), 1000u);
}

class TimeZone : public ::testing::Test {
protected:
  void SetUp() override {
    EEB_SKIP_ON_WINDOWS("POSIX time-zone rules in TZ");
    const char* Old = std::getenv("TZ");
    // An unset variable differs from an empty one, hence the flag. The value is copied before TZ
    // is changed, because the pointer from getenv may not outlive that change.
    FHadTz = Old != nullptr;
    if (FHadTz) FOldTz = Old;
    // POSIX counts the offset westwards, so CET-1 is one hour ahead of UTC. Summer time runs from
    // the last Sunday in March at 2:00, the default hour, to the last Sunday in October at 3:00.
    SetEnvironment("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");  // German rules, without needing tzdata
  }
  void TearDown() override { SetEnvironment("TZ", FHadTz ? FOldTz.c_str() : nullptr); }
  bool FHadTz = false;
  std::string FOldTz;
};

TEST_F(TimeZone, IsoFormats) {
  // The UTC text may fall on another day than the date, which stays local: 01:30 on 1 July is two
  // hours ahead in summer and gives 23:30 on 30 June, while the date remains 2024-07-01. The 999
  // cases show that milliseconds are kept and do not round up into the next second.
  const struct {
    TDateTime Local;
    const char* Utc;
    const char* Date;
  } Cases[] = {
      {At(2024, 3, 15, 9, 5, 7, 42), "2024-03-15T08:05:07.042Z", "2024-03-15"},
      {At(2024, 7, 1, 1, 30), "2024-06-30T23:30:00.000Z", "2024-07-01"},
      {At(2024, 1, 1, 0, 59, 59, 999), "2023-12-31T23:59:59.999Z", "2024-01-01"},
      {At(2024, 3, 31, 3, 0), "2024-03-31T01:00:00.000Z", "2024-03-31"},  // first hour of summer time
      {At(2024, 2, 29, 23, 59, 59, 999), "2024-02-29T22:59:59.999Z", "2024-02-29"},
      {At(1999, 12, 31, 12), "1999-12-31T11:00:00.000Z", "1999-12-31"},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(FormatIsoDateTimeUTC(C.Local), C.Utc);
    EXPECT_EQ(FormatIsoDate(C.Local), C.Date);
  }
}

}  // namespace
}  // namespace eeb::test
