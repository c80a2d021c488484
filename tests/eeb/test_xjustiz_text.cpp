// Texts go into the return message only in the DIN 91379 datatypes the XJustiz schema gives them.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uXJustizText.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

// What labels a failure, Text goes into FitToDinType and Fitted is the exact result expected for
// Type. Fitted must itself be a value of Type, because the loop also validates it and fits it a
// second time.
struct TFitCase {
  const char* What;
  TDinType Type;
  std::string Text, Fitted;
};

TEST(XJustizText, TextsAreBroughtIntoTheirType) {
  // The two types differ in how they treat breaks: C keeps CR, LF and tab, while D holds a single
  // line. In the address case for D, CR LF and the two indenting blanks become one ", ", and so do
  // the blank after "Hauptstr. 1" and the two CR LF pairs that follow it.
  const auto C = TDinType::dtC;
  const auto D = TDinType::dtD;
  const TFitCase Cases[] = {
      {"plain text stays", C, "Müller & Söhne <GmbH> 'x' \"y\"", "Müller & Söhne <GmbH> 'x' \"y\""},
      {"line breaks and tabs stay where the type has them", C, "a\r\n\tb\nc", "a\r\n\tb\nc"},
      {"characters the type has stay, however typographic", C, "\xC2\xA0\xC2\xB7\xC2\xAB\xC2\xBB",
       "\xC2\xA0\xC2\xB7\xC2\xAB\xC2\xBB"},
      {"quotes", C, "„Zitat“ ‚halb‘ ”x” ″", "\"Zitat\" 'halb' \"x\" \""},
      {"primes; the type has the typographic apostrophe", C, "Müller’s 5′", "Müller’s 5'"},
      {"dashes and minus", C, "1–2 — ‒ −3 ‐ ‑", "1-2 - - -3 - -"},
      {"ellipsis and bullets", C, "…• Punkt", "...- Punkt"},
      {"unicode spaces", C, "a\u2009b\u202Fc\u3000d", "a b c d"},
      {"soft hyphen and zero-width characters vanish", C, "Zu\u00ADstel\u200Blung\u200D\uFEFF", "Zustellung"},
      {"what XML cannot carry becomes a space", C,
       "a\x01"
       "b\x0B"
       "c",
       "a b c"},
      {"a letter with a combining mark the type lists", C, "D\xCC\x82", "D\xCC\x82"},
      {"a multi-line address becomes one line", D, "Kanzlei Müller\r\n  Hauptstr. 1 \r\n\r\n12345 Berlin",
       "Kanzlei Müller, Hauptstr. 1, 12345 Berlin"},
      {"breaks at either end are dropped with their blanks", D, "\n Name \n", "Name"},
      {"lone CR and LF both break", D, "a\rb\nc", "a, b, c"},
      {"no-break space and tab become spaces where the type lacks them", D,
       "a\xC2\xA0"
       "b\tc",
       "a b c"},
      {"a line separator breaks the line", D, "a\u2028b", "a, b"},
      {"a line separator is a line break in C", C, "a\u2029b", "a\r\nb"},
      {"empty", D, "", ""},
  };
  for (const TFitCase& T : Cases) {
    const std::string Fitted = FitToDinType(T.Text, T.Type, "im Test");
    EXPECT_EQ(Fitted, T.Fitted) << T.What;
    EXPECT_TRUE(IsDinTypeValue(Fitted, T.Type)) << T.What;
    // Fitting must be idempotent, so that a text fitted earlier may pass through again: "a, b, c",
    // made from "a\rb\nc", must not gain further commas.
    EXPECT_EQ(FitToDinType(Fitted, T.Type, "im Test"), Fitted) << "fitting twice changes nothing: " << T.What;
  }
}

// Texts of plain ASCII are taken without running the pattern: the schema itself must agree.
TEST(XJustizText, EveryPrintableAsciiTextIsOfBothTypesAsTheSchemaSays) {
  std::string Ascii;
  // Collects the 95 characters from 0x20 to 0x7E. The loop ends at 0x7F, which still fits a signed
  // char.
  for (char C = ' '; C <= '~'; ++C) Ascii += C;
  for (const std::string& Text : {Ascii, std::string("~ ~"), std::string(" "), std::string("x")}) {
    EXPECT_TRUE(IsDinTypeValue(Text, TDinType::dtC)) << Text;
    EXPECT_TRUE(IsDinTypeValue(Text, TDinType::dtD)) << Text;
    TEEBRequestData D;
    // Without a well-formed message ID the schema would reject the message for that reason, and
    // the texts would not be put to the test.
    D.OriginalOwnMessageID = "a0512833-9ead-42ff-849b-e26839529acb";
    D.AktenzeichenAbsenderHin = D.AktenzeichenEmpfaengerHin = Text;
    D.AbsenderHin.Value = D.EmpfaengerHin.Value = Text;  // of no listed kind: written in datatype D
    // The built message is checked by the schema itself, so this is the independent answer to
    // compare with IsDinTypeValue. Text goes in as file reference, partner value and refusal text
    // at once.
    EXPECT_NO_THROW(ValidateReturnMessage(BuildResponseXml362(D, Refusal("2", Text)))) << Text;
  }
}

// libxml2 refuses a text over 10 MB in input it does not trust; our own message passes the check at any size.
TEST(XJustizText, OurOwnMessageIsCheckedWhateverItsTextsSize) {
  constexpr std::size_t OverTenMegabytes = (std::size_t(10) << 20) + 1;
  TEEBRequestData D;
  D.OriginalOwnMessageID = "a0512833-9ead-42ff-849b-e26839529acb";
  const std::string Xml = BuildResponseXml362(D, Refusal("2", std::string(OverTenMegabytes, 'x')));
  EXPECT_NO_THROW(ValidateReturnMessage(Xml));
}

TEST(XJustizText, ACharacterOutsideTheTypeIsNamedWithItsField) {
  const struct {
    std::string Text;
    const char* Message;
  } Cases[] = {
      {"Иван",
       "Das Zeichen „И“ (U+0418) in der Begründung der Ablehnung ist im XJustiz-Zeichensatz (DIN 91379) nicht "
       "zulässig."},
      {"5 \xE2\x82\xAC an Ж",  // the euro sign is in the type
       "Das Zeichen „Ж“ (U+0416) in der Begründung der Ablehnung ist im XJustiz-Zeichensatz (DIN 91379) nicht "
       "zulässig."},
      {"Smiley \xF0\x9F\x98\x80",
       "Das Zeichen „\xF0\x9F\x98\x80“ (U+1F600) in der Begründung der Ablehnung ist im XJustiz-Zeichensatz (DIN "
       "91379) nicht "
       "zulässig."},
      {"a\xCC\x82",  // a combining mark after a letter the type does not combine with it
       "Das Zeichen „\xCC\x82“ (U+0302) in der Begründung der Ablehnung ist im XJustiz-Zeichensatz (DIN 91379) nicht "
       "zulässig."},
  };
  for (const auto& C : Cases) {
    try {
      FitToDinType(C.Text, TDinType::dtC, "in der Begründung der Ablehnung");
      ADD_FAILURE() << "no error for " << C.Text;
    } catch (const EEEBServiceError& E) {
      EXPECT_STREQ(E.what(), C.Message);
    }
  }
}

// libxml2 stops reading at a zero byte and takes a broken UTF-8 byte for a character: neither may pass.
TEST(XJustizText, ZeroBytesAndBrokenUtf8AreNoCharactersOfAType) {
  // The length is given because a plain literal would end at the zero byte. The four bytes are a,
  // zero and the two of Ж; a check that stopped at the zero would see only "a" and accept it.
  EXPECT_FALSE(IsDinTypeValue(std::string("a\0Ж", 4), TDinType::dtC));
  EXPECT_EQ(FitToDinType(std::string("a\0b", 3), TDinType::dtD, "im Test"), "a b");
  EXPECT_FALSE(IsDinTypeValue("\xA7\xA7 Max", TDinType::dtC));
  EXPECT_FALSE(IsDinTypeValue("Max \xEF\xBF\xBE", TDinType::dtC));  // U+FFFE, no character at all
  // Each broken byte turns into one blank, so two of them plus the blank already there make three.
  EXPECT_EQ(FitToDinType("\xA7\xA7 Max", TDinType::dtC, "im Test"), "   Max");
}

TEST(XJustizText, OnlyTheTextsTheMessageCarriesAreFitted) {
  TEEBRequestData D;
  D.AbsenderHin = {TEEBPartnerKind::epSonstige, "Landratsamt\nAbt. 2", ""};
  D.EmpfaengerHin = {TEEBPartnerKind::epGericht, "K1101\n", ""};  // a code is no DIN text
  D.AktenzeichenAbsenderHin = "1 C 23/24 – a";
  D.Kurzrubrum = "„Müller ./. Meier“";  // not in the message, so left as read
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.RejectionText = "Ж";  // a confirmation does not carry the text
  FitToReturnMessage(D, O);
  EXPECT_EQ(D.AbsenderHin.Value, "Landratsamt, Abt. 2");
  EXPECT_EQ(D.EmpfaengerHin.Value, "K1101\n");
  EXPECT_EQ(D.AktenzeichenAbsenderHin, "1 C 23/24 - a");
  EXPECT_EQ(D.Kurzrubrum, "„Müller ./. Meier“");
  EXPECT_EQ(O.RejectionText, "Ж");

  O.Accepted = false;
  O.RejectionCode = "2";
  try {
    FitToReturnMessage(D, O);
    ADD_FAILURE() << "no error";
  } catch (const EEEBServiceError& E) {
    EXPECT_STREQ(E.what(),
                 "Das Zeichen „Ж“ (U+0416) in der Begründung der Ablehnung ist im XJustiz-Zeichensatz (DIN 91379) "
                 "nicht zulässig.");
  }
}

// The built-in schema must be able to say no, and say where.
TEST(XJustizSchema, RejectsWithTheElementAndTheReasonInGerman) {
  TEEBRequestData D;
  D.OriginalOwnMessageID = "a0512833-9ead-42ff-849b-e26839529acb";
  const std::string Good = BuildResponseXml362(D, TEEBCreateOptions::Default());
  // The unchanged message must pass first; only then can a rejection below be put down to the one
  // replacement made.
  EXPECT_NO_THROW(ValidateReturnMessage(Good));

  // Start is only the beginning of the expected message, since the technical detail after it comes
  // from the XML library and depends on the position in the text.
  const struct {
    std::string From, To;
    const char* Start;
  } Cases[] = {
      {"a0512833-9ead-42ff-849b-e26839529acb", "keine-uuid",
       "Die Rückmeldung entspricht nicht dem XJustiz-Schema 3.6.2 und wurde nicht gespeichert: Element "
       "„fremdeNachrichtenID“: der Wert hat nicht die vorgeschriebene Form.\r\n\r\nTechnische Angabe: Zeile "},
      {"<tns:herstellerinformation>", "<tns:unbekannt/><tns:herstellerinformation>",
       "Die Rückmeldung entspricht nicht dem XJustiz-Schema 3.6.2 und wurde nicht gespeichert: Element "
       "„unbekannt“: ein Element fehlt oder steht an falscher Stelle."},
      {"</tns:fachdaten>", "", "Die Rückmeldung ist kein wohlgeformtes XML und wurde nicht gespeichert."},
  };
  for (const auto& C : Cases) {
    std::string Bad = Good;
    // Changes the first occurrence only. If From is not in the message, find gives npos and
    // replace throws std::out_of_range, so an outdated case fails instead of testing an unchanged
    // message.
    Bad.replace(Bad.find(C.From), C.From.size(), C.To);
    try {
      ValidateReturnMessage(Bad);
      ADD_FAILURE() << "accepted: " << C.To;
    } catch (const EEEBServiceError& E) {
      EXPECT_EQ(std::string(E.what()).substr(0, std::string(C.Start).size()), C.Start) << E.what();
    }
  }
}

// The text of the error a message is rejected with; "" for a message that passes.
std::string RejectionOf(const std::string& AXml) {
  try {
    ValidateReturnMessage(AXml);
  } catch (const EEEBServiceError& E) {
    // Only EEEBServiceError counts as a rejection. Any other exception leaves the function and
    // fails the test, or ends the whole program when it happens in the second thread.
    return E.what();
  }
  return {};
}

// Each check parses and validates on its own: it stands alone, whatever was checked before, on this thread or
// on another at the same time.
TEST(XJustizSchema, EachCheckStandsAlone) {
  TEEBRequestData D;
  D.OriginalOwnMessageID = "a0512833-9ead-42ff-849b-e26839529acb";
  const std::string Good = BuildResponseXml362(D, TEEBCreateOptions::Default());
  const auto Broken = [&](const std::string& AFrom, const std::string& ATo) {
    std::string Bad = Good;
    Bad.replace(Bad.find(AFrom), AFrom.size(), ATo);
    return Bad;
  };
  // Two texts that are not well-formed, broken at different places so that their errors differ.
  // Invalid below is well-formed but breaks the schema, which brings in the validator's errors
  // too.
  const std::string Unclosed = Broken("</tns:fachdaten>", ""), EarlyBreak = Broken("<tns:nachrichtenkopf", "<<");
  const std::string Invalid = Broken(D.OriginalOwnMessageID, "keine-uuid");

  const std::string FirstUnclosed = RejectionOf(Unclosed);
  // This ASSERT stands before the thread starts: one that returned between start and join would
  // destroy a joinable thread, which terminates the program.
  ASSERT_NE(FirstUnclosed, "");
  std::thread Other([&] {
    // Odd rounds check Good and even rounds EarlyBreak, so both outcomes alternate while the main
    // thread runs its own checks.
    for (int I = 0; I < 20; ++I) EXPECT_EQ(RejectionOf(I % 2 ? Good : EarlyBreak) == "", I % 2 == 1);
  });
  // Good follows each kind of failure, so an error left over from the check before would show up
  // as a false rejection.
  for (const std::string* Xml : {&Good, &EarlyBreak, &Invalid, &Good, &Unclosed, &Good}) {
    const std::string Rejection = RejectionOf(*Xml);
    EXPECT_EQ(Rejection == "", Xml == &Good) << Rejection;
    if (Xml == &Unclosed) {
      EXPECT_EQ(Rejection, FirstUnclosed);
    }
  }
  Other.join();
  // The two parse errors must differ; otherwise the equality checked for Unclosed would prove
  // nothing about leftovers from EarlyBreak.
  EXPECT_NE(RejectionOf(EarlyBreak), FirstUnclosed);
}

}  // namespace
}  // namespace eeb::test
