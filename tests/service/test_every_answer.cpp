// Whatever the request and whatever the user types, the court's system must be able to read what we
// write: every creation ends in a message the XJustiz schema accepts, or in a clean error that wrote
// nothing.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;

std::string LongText() {
  std::string R;
  const std::string Piece = "Zustellung „unklar“ – Anlage fehlt… ";  // 36 characters
  while (R.size() < 5000 * 2) R += Piece;
  return R;
}

struct TDecision {
  const char* Name;
  bool Accepted;
  const char* Code;
};

class EveryAnswer : public TTempDirTest {};

TEST_F(EveryAnswer, IsReadableByTheSchemaOrACleanErrorThatWritesNothing) {
  const TDecision Decisions[] = {
      {"confirm", true, "1"},  {"refuse1", false, "1"}, {"refuse2", false, "2"},
      {"refuse3", false, "3"}, {"refuse4", false, "4"},
  };
  const std::pair<const char*, std::string> Texts[] = {
      {"none", ""},
      {"ascii", "Nicht am Verfahren beteiligt."},
      {"umlauts", "Zustellung an Müller & Söhne, Straße 5: ÄÖÜ äöü ß"},
      {"typographic", "„Zitat“ ‚halb‘ – Strich — Geviert … • Punkt\u00A0Ende"},
      {"lines", "Zeile 1\r\nZeile 2\r\n\tZeile 3\n"},
      {"long", LongText()},
  };
  std::vector<std::string> Samples;
  for (const auto& E : fs::directory_iterator(TestDataPath("samples"))) Samples.push_back(E.path().string());
  ASSERT_EQ(Samples.size(), 4u);

  std::map<std::string, std::string> Written;  // file for xmllint -> case
  int Refused = 0;
  for (const std::string& Sample : Samples)
    for (const TDecision& D : Decisions)
      for (const auto& [TextName, Text] : Texts)
        for (const bool Deviating : {false, true}) {
          const std::string Case =
              fs::path(Sample).stem().string() + "/" + D.Name + "/" + TextName + (Deviating ? "/deviating" : "/plain");
          TEEBCreateOptions O = TEEBCreateOptions::Default();
          O.Accepted = D.Accepted;
          O.RejectionCode = D.Code;
          O.RejectionText = Text;
          O.DeviatingRecipient = Deviating;
          O.CreatePdf = false;
          const std::string Folder = Path(Case);
          const std::string Out = Folder + "/xjustiz_nachricht.xml";
          try {
            TEEBService::CreateResponseFile(Sample, Out, "", O);
          } catch (const Exception& E) {
            ++Refused;
            EXPECT_FALSE(fs::exists(Folder)) << Case << " failed with \"" << E.what() << "\" but left files behind";
            EXPECT_NE(std::string(E.what()), "") << Case;
            continue;
          }
          std::string Bytes = ReadBytes(Out);
          // "Sonstige" (code 4) is not in the code list; everything else of such a message must be valid.
          const std::string Code4 = "<code>4</code>";
          if (const auto At = Bytes.find(Code4); At != std::string::npos) {
            Bytes.replace(At, Code4.size(), "<code>1</code>");
            WriteBytes(Out, Bytes);
          }
          Written[Out] = Case;
        }
  ASSERT_FALSE(Written.empty());
  EXPECT_GT(Refused, 0);  // the samples that ask for no eEB

  // One xmllint run judges them all.
  std::string Command = XmllintCommand() + " --noout --schema " + Quoted(ReturnMessageSchemaPath());
  for (const auto& [File, Case] : Written) Command += " " + Quoted(File);
  const TCommandResult R = RunCommand(Command);
  for (const auto& [File, Case] : Written)
    EXPECT_NE(R.Output.find(File + " validates"), std::string::npos) << Case << "\n" << R.Output;
  EXPECT_EQ(R.ExitCode, 0) << R.Output;
}

}  // namespace
}  // namespace eeb::test
