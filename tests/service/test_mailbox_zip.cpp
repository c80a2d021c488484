// The court's message read from the mailbox's ZIP export, on every system the program is built for.
#include <string>

#include <gtest/gtest.h>

#include "eeb/uEEBErrors.h"
#include "eeb/uFingerprint.h"
#include "eeb/uMailboxZip.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

// The temporary file the message is unpacked to goes into a folder of the test's own, so that it can be
// seen to be gone again.
class MailboxZip : public TTempDirTest {
protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    std::filesystem::create_directories(Dir / "tmp");
    for (const char* Name : TempVariables) SetEnvironment(Name, Path("tmp").c_str());
  }
  void TearDown() override {
    for (const char* Name : TempVariables) SetEnvironment(Name, nullptr);
    TTempDirTest::TearDown();
  }
  bool TempFolderEmpty() const { return std::filesystem::is_empty(Dir / "tmp"); }
  static std::string Refusal(const std::string& AZip) {
    try {
      LoadRequestDataFromZip(AZip, nullptr);
    } catch (const Exception& E) {
      EXPECT_EQ(E.Kind(), TEEBErrorKind::ekMalformedRequest);
      return E.what();
    }
    return "read";
  }
  static constexpr const char* TempVariables[] = {"TMPDIR", "TMP", "TEMP"};
};

TEST_F(MailboxZip, ReadsTheMessageBesideTheDocumentsAndLeavesNoTemporaryFile) {
  const std::string Zip = TestDataPath("postfach/postfach_export.zip");
  TFingerprint Fingerprint{};
  const TEEBRequestData Data = LoadRequestDataFromZip(Zip, &Fingerprint);
  EXPECT_EQ(Data.OriginalOwnMessageID, "a0512833-9ead-42ff-849b-e26839529acb");
  EXPECT_EQ(Fingerprint, FingerprintOf(ReadBytes(Zip)));
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(MailboxZip, ThatCannotServeIsRefusedNamingTheZipFile) {
  const std::string NotZip = Path("kein.zip");
  WriteBytes(NotZip, "PK but no archive");
  const std::string Broken = Path("abgeschnitten.zip");
  const std::string Whole = ReadBytes(TestDataPath("postfach/postfach_export.zip"));
  WriteBytes(Broken, Whole.substr(0, Whole.size() / 2));
  struct TCase {
    std::string Zip, Why;
  };
  const TCase Cases[] = {
      {TestDataPath("postfach/postfach_export_ohne_nachricht.zip"), "enthält keine Datei xjustiz_nachricht.xml."},
      {NotZip, "ist keine lesbare ZIP-Datei."},
      {Broken, "ist keine lesbare ZIP-Datei."},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(Refusal(Case.Zip), "Die ZIP-Datei " + Case.Zip + " " + Case.Why);
  EXPECT_TRUE(TempFolderEmpty());
}

}  // namespace
}  // namespace eeb::test
