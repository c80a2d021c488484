// The court's system reads the return message by the XJustiz 3.6.2 schema: let xmllint judge it.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "tests/eeb/EebTestSupport.h"

namespace eeb::test {
namespace {

// The third field is the list version. Court leaves it empty so that the writer has to supply one,
// while CourtWithVersion brings its own "3.6"; both ways must validate.
const TEEBPartner Court{TEEBPartnerKind::epGericht, "K1101", ""};
const TEEBPartner CourtWithVersion{TEEBPartnerKind::epGericht, "K1101", "3.6"};
const TEEBPartner Pension{TEEBPartnerKind::epRvTraeger, "02", ""};
const TEEBPartner TaxOffice{TEEBPartnerKind::epFinanzbehoerde, "2301", ""};
// The name holds an ampersand, which breaks the XML unless it is escaped, and an umlaut, which
// takes two bytes in UTF-8.
const TEEBPartner Person{TEEBPartnerKind::epSonstige, "Kanzlei Müller & Partner", ""};

// Judges a built message as a file on disk: Validates writes it out and hands it to the schema
// check, so what is judged includes the encoding.
class ResponseSchema : public TTempFolderTest {
protected:
  // The text written as our file would be; the text itself is shown when it fails.
  ::testing::AssertionResult Validates(const std::string& AText, const std::string& AName) {
    // The byte order mark is added here because the builder's text starts directly with the XML
    // declaration. AName becomes the file's name, so it must be valid as one.
    const auto R = PassesReturnMessageSchema(WriteFile(AName + ".xml", "\xEF\xBB\xBF" + AText));
    if (!R) return ::testing::AssertionFailure() << R.message() << "\n" << AText;
    return R;
  }
};

TEST_F(ResponseSchema, EveryShapeOfTheMessageValidates) {
  const struct {
    const char* Name;
    // The answer swaps the two: Absender ends up as the recipient of the message and Empfaenger as
    // its sender.
    TEEBPartner Absender, Empfaenger;  // of the incoming request
    // A blank number such as " " counts as none: the message then states that the recipient's
    // number is unknown, or leaves out the sender's element.
    std::string AzAbsender, AzEmpfaenger;
    bool Accepted;
    std::string Code, Reason;
    bool Deviating;
  } Cases[] = {
      {"confirmation", Court, Person, "1 C 23/24", "AZ-1", true, "", "", false},
      {"confirmation_without_file_numbers", Court, Person, "", " ", true, "", "", false},
      {"confirmation_deviating_recipient", CourtWithVersion, Person, "1 C 23/24", "", true, "", "", true},
      {"refusal_1_with_reason", Court, Person, "1 C 23/24", "AZ-1", false, "1", "Nicht beteiligt.", false},
      {"refusal_1_without_reason", Court, Person, "", "", false, "1", "", false},
      {"refusal_2_with_reason", Court, Person, "", "AZ-1", false, "2", "Anlage <2> fehlt & \"mehr\"", false},
      {"refusal_2_without_reason", Court, Person, "1 C 23/24", "", false, "2", " ", true},
      {"refusal_3_with_pasted_reason", Court, Person, "1 C 23/24", "AZ-1", false, "3",
       "Zertifikat\tabgelaufen.\r\nSiehe\vAnlage\x01.", false},
      {"refusal_3_without_reason_deviating", Court, Person, "", "", false, "3", "", true},
      {"court_to_pension_insurance", Court, Pension, "1 C 23/24", "AZ-1", true, "", "", false},
      {"pension_insurance_to_tax_office", Pension, TaxOffice, "", "", true, "", "", false},
      {"tax_office_to_court", TaxOffice, CourtWithVersion, "", "AZ-1", false, "2", "", false},
      {"person_to_person", Person, Person, "", "", true, "", "", false},
  };
  // EXPECT_TRUE lets the loop go on after a failure, so one run names every shape that does not
  // validate.
  for (const auto& C : Cases) {
    TEEBRequestData D;
    D.OriginalOwnMessageID = "a0512833-9ead-42ff-849b-e26839529acb";
    D.AbsenderHin = C.Absender;
    D.EmpfaengerHin = C.Empfaenger;
    D.AktenzeichenAbsenderHin = C.AzAbsender;
    D.AktenzeichenEmpfaengerHin = C.AzEmpfaenger;
    TEEBCreateOptions O = TEEBCreateOptions::Default();
    O.Accepted = C.Accepted;
    O.RejectionCode = C.Code;
    O.RejectionText = C.Reason;
    O.DeviatingRecipient = C.Deviating;
    EXPECT_TRUE(Validates(BuildResponseXml362(D, O), C.Name)) << C.Name;
  }
}

TEST_F(ResponseSchema, AnswerToTheVersion362Sample) {
  const TEEBRequestData D = LoadRequestDataFromFile(SamplePath("synthetisch_0005005_v3_6_2_eeb_angefordert.xml"));
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  EXPECT_TRUE(Validates(BuildResponseXml362(D, O), "answer"));
  // The same options now refuse. Code 1 needs no reason, so RejectionText can stay as Default()
  // left it.
  O.Accepted = false;
  O.RejectionCode = "1";
  EXPECT_TRUE(Validates(BuildResponseXml362(D, O), "refusal"));
}

// The judge must be able to say no: a confirmation that also carries a refusal block is invalid.
TEST_F(ResponseSchema, XmllintRejectsAMessageWithBothDecisions) {
  TEEBRequestData D;
  D.OriginalOwnMessageID = "a0512833-9ead-42ff-849b-e26839529acb";
  std::string Text = BuildResponseXml362(D, TEEBCreateOptions::Default());
  const std::string Date = "</tns:empfangsbestaetigung>\r\n";
  // The block goes right behind the confirmation's line, inside the same parent element, so that
  // both decisions stand side by side.
  Text.insert(Text.find(Date) + Date.size(),
              "<tns:stoerungsmeldung><tns:stoerungsID listVersionID=\"2.1\"><code>1</code></tns:stoerungsID>"
              "</tns:stoerungsmeldung>\r\n");
  EXPECT_FALSE(Validates(Text, "both"));
}

}  // namespace
}  // namespace eeb::test
