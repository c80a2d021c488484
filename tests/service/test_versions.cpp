// Which XJustiz version an answer is written in, that each version's schema judges it, that a new version
// is one folder and one entry, and that no other production source names a version.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "eeb/uEmbeddedFiles.h"
#include "eeb/uXJustizSchema.h"
#include "tests/support/TestSupport.h"

namespace eeb {
extern const TEmbeddedFile DerivedSchemaFiles[];
extern const std::size_t DerivedSchemaFilesCount;
}  // namespace eeb

namespace eeb::test {
namespace {

namespace fs = std::filesystem;

const TDateTime BeforeTheChange = EncodeDateTime({.Year = 2027, .Month = 4, .Day = 29});
const TDateTime DayOfTheChange = EncodeDateTime({.Year = 2027, .Month = 4, .Day = 30});
const TDateTime Today = EncodeDateTime({.Year = 2027, .Month = 1, .Day = 2});
const TDateTime LongAgo = EncodeDateTime({.Year = 2001, .Month = 1, .Day = 1});

const std::string Sample362 = TestDataPath("samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
const std::string Sample32 = TestDataPath("samples/xjustiz_nachricht_eeb1_v3_2.xml");

// The sample of 3.6.2 with another header version.
std::string Relabelled(const std::string& AVersion) {
  std::string Bytes = ReadBytes(Sample362);
  const std::string From = "xjustizVersion=\"3.6.2\"";
  const std::size_t At = Bytes.find(From);
  EXPECT_NE(At, std::string::npos);
  return Bytes.replace(At, From.size(), "xjustizVersion=\"" + AVersion + "\"");
}

TEST(AnswerVersion, TheRequestsOwnWhereItsSchemaIsBuiltInElseTheNewestValidThatDay) {
  const struct {
    const char* Request;
    TDateTime Day;
    const char* Answer;
  } Cases[] = {
      {"3.6.2", Today, "3.6.2"},
      {"3.6.2", DayOfTheChange, "3.6.2"},
      {"3.7.0", Today, "3.7.0"},  // the court already writes it: answered in kind
      {" 3.7.0\t", Today, "3.7.0"},
      {"3.2.1", Today, "3.6.2"},
      {"3.2.1", BeforeTheChange, "3.6.2"},
      {"3.2.1", DayOfTheChange, "3.7.0"},
      {"3.2.1", DayOfTheChange + 0.75, "3.7.0"},  // the time of day does not count
      {"3.5", DayOfTheChange, "3.7.0"},
      {"", Today, "3.6.2"},
      {"", DayOfTheChange, "3.7.0"},
      {"9.9.9", Today, "3.6.2"},
      {"3.7", Today, "3.6.2"},  // not the number of any version
      {"3.7.0.1", DayOfTheChange, "3.7.0"},
      {"3.6.1", Today, "3.6.2"},
      {"", LongAgo, "3.6.2"},  // before any is valid: the oldest we write
  };
  for (const auto& C : Cases)
    EXPECT_EQ(AnswerVersionFor(C.Request, C.Day).Name, C.Answer) << "\"" << C.Request << "\" on " << C.Day;
}

TEST(AnswerVersion, EachWritableVersionHasItsSchemaAndOnlyThoseAreWritten) {
  for (const TXJustizVersion& V : XJustizVersions) {
    if (!V.Writable()) {
      EXPECT_THROW(ValidateReturnMessage("<x/>", V), EEEBServiceError) << V.Name;
      continue;
    }
    EXPECT_TRUE(fs::is_regular_file(ReturnMessageSchemaPath(std::string(V.SchemaFolder)))) << V.Name;
    EXPECT_NO_THROW(LoadXJustizSchema(V)) << V.Name;
  }
  for (const TDateTime Day : {LongAgo, Today, DayOfTheChange}) EXPECT_TRUE(AnswerVersionFor("3.2.1", Day).Writable());
}

class VersionedAnswer : public TTempDirTest {
protected:
  // Answers the request ABytes on ADay; the answer must pass the schema of the version it names.
  TEEBCreated AnswerOn(const std::string& ABytes, TDateTime ADay) {
    const std::string In = Path("in/anforderung.xml");
    WriteBytes(In, ABytes);
    TEEBCreateOptions O = TEEBCreateOptions::Default();
    O.ReceiptDate = ADay;
    O.CreatePdf = true;
    TEEBRun Run = NewRun();
    Run.CreatedAt = ADay + 0.5;
    Run.CreatedAtUtc = Run.CreatedAt;
    const TEEBOutput Out = OutputAt(Path("out/" + std::to_string(++FAnswers) + "/xjustiz_nachricht.xml"));
    const TEEBCreated Created = CreateAnswer(ReadRequest(In), O, Out, Run);
    EXPECT_NE(Created.Version, nullptr);
    if (Created.Version) {
      EXPECT_TRUE(
          PassesReturnMessageSchema(Out.XmlFile, ReturnMessageSchemaPath(std::string(Created.Version->SchemaFolder))));
      const std::string Xml = ReadBytes(Out.XmlFile);
      EXPECT_NE(Xml.find("xjustizVersion=\"" + std::string(Created.Version->AnswerHeaderVersion) + "\""),
                std::string::npos);
    }
    return Created;
  }

private:
  int FAnswers = 0;
};

TEST_F(VersionedAnswer, ARequestOf370IsAnsweredIn370AndPassesItsSchema) {
  const TEEBCreated Created = AnswerOn(Relabelled("3.7.0"), Today);
  ASSERT_NE(Created.Version, nullptr);
  EXPECT_EQ(Created.Version->Name, "3.7.0");
}

TEST_F(VersionedAnswer, AnOlderRequestIsAnsweredInTheVersionValidThatDay) {
  const struct {
    TDateTime Day;
    const char* Answer;
  } Cases[] = {{Today, "3.6.2"}, {BeforeTheChange, "3.6.2"}, {DayOfTheChange, "3.7.0"}};
  for (const auto& C : Cases) {
    const TEEBCreated Created = AnswerOn(ReadBytes(Sample32), C.Day);
    ASSERT_NE(Created.Version, nullptr);
    EXPECT_EQ(Created.Version->Name, C.Answer) << C.Day;
  }
}

TEST_F(VersionedAnswer, TheReportNamesTheVersion) {
  const TEEBCreated Created = AnswerOn(ReadBytes(Sample32), DayOfTheChange);
  ASSERT_EQ(Created.Written.size(), 2U);
  EXPECT_NE(ReadBytes(Created.Written[1]).find("XJustiz 3.7.0"), std::string::npos);
}

TEST(RequestVersion, TheHeadersVersionIsReadAndItsFormComesFirst) {
  EXPECT_EQ(LoadRequestDataFromFile(Sample362).XJustizVersionHin, "3.6.2");
  EXPECT_EQ(LoadRequestDataFromFile(Sample32).XJustizVersionHin, "3.2.1");
  EXPECT_EQ(HeaderFormsFor("3.6.2").front(), &HeaderFormFrom36);
  EXPECT_EQ(HeaderFormsFor("3.2.1").front(), &HeaderFormUpTo35);
  EXPECT_EQ(HeaderFormsFor("").size(), std::size(HeaderForms));
}

// The files of the copy whose header fixes "3.7.1", built into this test.
std::span<const TEmbeddedFile> DerivedFiles() { return {DerivedSchemaFiles, DerivedSchemaFilesCount}; }

class NewVersion : public TTempDirTest {};

TEST_F(NewVersion, IsOneFolderAndOneEntry) {
  std::vector<TXJustizVersion> Versions(std::begin(XJustizVersions), std::end(XJustizVersions));
  Versions.push_back({"3.7.1", {"3.7.1"}, &HeaderFormFrom36, "3.7.1", "3.7.1", {2027, 6, 1}, DerivedFiles});

  const std::string In = Path("anforderung.xml");
  WriteBytes(In, Relabelled("3.7.1"));
  const TEEBRequestData Data = LoadRequestDataFromFile(In);
  const TXJustizVersion& Version = AnswerVersionFor(Data.XJustizVersionHin, Today, Versions);
  ASSERT_EQ(Version.Name, "3.7.1");
  // Without the entry the same request is answered in the version valid today.
  EXPECT_EQ(AnswerVersionFor(Data.XJustizVersionHin, Today).Name, "3.6.2");

  TEEBRun Run = NewRun();
  Run.Version = &Version;
  const std::string Xml = BuildResponseXml(Data, TEEBCreateOptions::Default(), Run);
  EXPECT_NE(Xml.find("<tns:nachrichtenkopf xjustizVersion=\"3.7.1\">"), std::string::npos);
  EXPECT_NO_THROW(ValidateReturnMessage(Xml, Version));
  const std::string File = Path("antwort.xml");
  WriteBytes(File, Xml);
  EXPECT_TRUE(PassesReturnMessageSchema(File, std::string(EEB_DERIVED_SCHEMA) + "/3.7.1/xjustiz_2200_eeb_3_1.xsd"));

  // The copy judges it, not the set it was made from: that one fixes another number.
  try {
    ValidateReturnMessage(Xml, AnswerVersionFor("3.7.0", Today));
    ADD_FAILURE() << "3.7.0 accepted a header of 3.7.1";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Kind(), TEEBErrorKind::ekSchemaRejected);
  }
  EXPECT_FALSE(PassesReturnMessageSchema(File, ReturnMessageSchemaPath("3.7.0")));
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// "3.6.2", "v3_7", "3.5" and the like, not part of a longer number or of a name's number (…_TYPE_3_2).
// No std::regex: GCC 12 warns inside it under the sanitizers.
bool NamesDottedVersion(std::string_view S) {
  constexpr std::size_t Length = 3;  // "3.6"
  for (std::size_t I = 0; I + Length <= S.size(); ++I) {
    if (S[I] != '3' || (S[I + 1] != '.' && S[I + 1] != '_') || S[I + 2] < '1' || S[I + 2] > '9') continue;
    const bool StartsNumber = I == 0 || !(IsDigit(S[I - 1]) || S[I - 1] == '.' || S[I - 1] == '_');
    if (StartsNumber && (I + Length == S.size() || !IsDigit(S[I + Length]))) return true;
  }
  return false;
}

// "…362" ending a name (but a hexadecimal 0x362).
bool NamesJoinedVersion(std::string_view S) {
  constexpr std::size_t Length = 3;  // "362"
  for (std::size_t I = 1; I + Length <= S.size(); ++I) {
    const char P = S[I - 1];
    const bool InName = P == '_' || (P >= 'A' && P <= 'Z') || (P >= 'a' && P <= 'z' && P != 'x');
    if (InName && S[I] == '3' && S[I + 1] >= '5' && S[I + 1] <= '9' && IsDigit(S[I + 2]) &&
        (I + Length == S.size() || !IsDigit(S[I + Length])))
      return true;
  }
  return false;
}

// A line without the names callers have always used, which keep their number.
std::string WithoutKeptNames(std::string ALine) {
  constexpr std::string_view Kept = "BuildResponseXml362";
  for (std::size_t At; (At = ALine.find(Kept)) != std::string::npos;) ALine.erase(At, Kept.size());
  return ALine;
}

// Everything the program is built from, but the version table and the schemas themselves.
TEST(VersionNumbers, NamedNowhereButInTheTable) {
  const fs::path Root = EEB_SOURCE_DIR;
  const fs::path Table = Root / "include" / "eeb" / "uXJustiz.h";
  std::vector<std::string> Found;
  for (const char* Folder : {"app", "cli", "eeb", "include", "pdf", "service", "cmake"}) {
    for (const fs::directory_entry& E : fs::recursive_directory_iterator(Root / Folder)) {
      if (!E.is_regular_file() || E.path() == Table) continue;
      const std::string Ext = E.path().extension().string();
      if (Ext != ".cpp" && Ext != ".h" && Ext != ".in" && Ext != ".cmake" && E.path().filename() != "CMakeLists.txt")
        continue;
      std::ifstream S(E.path());
      std::string Line;
      for (int Nr = 1; std::getline(S, Line); ++Nr) {
        const std::string Checked = WithoutKeptNames(Line);
        if (NamesDottedVersion(Checked) || NamesJoinedVersion(Checked))
          Found.push_back(fs::relative(E.path(), Root).generic_string() + ":" + std::to_string(Nr) + ": " + Line);
      }
    }
  }
  std::ostringstream All;
  for (const std::string& F : Found) All << F << "\n";
  EXPECT_TRUE(Found.empty()) << All.str();
}

}  // namespace
}  // namespace eeb::test
