// The reader against xmllint: every file either is refused by both as not well-formed, or the reader
// reads from it exactly what it reads from xmllint's own copy of it, in which xmllint has resolved every
// reference, normalised attributes and line ends, and written UTF-8. Only what the reader refuses on purpose may
// differ: a document type declaration, and an encoding other than UTF-8.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "tests/eeb/EebTestSupport.h"
#include "tests/eeb/XmlCases.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;

bool StartsWith(const std::string& S, const std::string& APrefix) { return S.rfind(APrefix, 0) == 0; }

class XmlAsXmllintReadsIt : public TTempFolderTest {
protected:
  void Compare(const std::string& AWhat, const std::string& ABytes) {
    SCOPED_TRACE(AWhat);
    const std::string File = WriteFile("datei.xml", ABytes);
    const std::string Ours = ReadOutcome(File);
    const bool WellFormed = RunCommand(XmllintCommand() + " --noout " + Quoted(File)).ExitCode == 0;
    const std::string Refused = "refused: ";
    if (Ours == Refused + std::string(DoctypeMessage) || Ours.find("nennt die Kodierung") != std::string::npos ||
        StartsWith(Ours, "refused: Die Datei „"))
      return;  // refused on purpose, or not UTF-8: nothing to compare
    // A file without an element is no XML document either, though its message says more.
    if (StartsWith(Ours, Refused + std::string(NotXmlMessage)) || Ours == Refused + std::string(RequestEmptyMessage) ||
        Ours == Refused + std::string(NoDocumentElementMessage)) {
      EXPECT_FALSE(WellFormed) << Ours;
      return;
    }
    ASSERT_TRUE(WellFormed) << "xmllint refuses what the reader took: " << Ours;
    const std::string Copy = Path("kopie.xml");
    const TCommandResult Written =
        RunCommand(XmllintCommand() + " --encode UTF-8 --output " + Quoted(Copy) + " " + Quoted(File));
    ASSERT_EQ(Written.ExitCode, 0) << Written.Output;
    // xmllint writes a namespace's name unescaped: a "<" in it makes its copy unreadable, to itself too.
    if (RunCommand(XmllintCommand() + " --noout " + Quoted(Copy)).ExitCode != 0) return;
    EXPECT_EQ(ReadOutcome(Copy), Ours) << ReadBytes(Copy);
    ++Compared;
  }
  int Compared = 0;
};

TEST_F(XmlAsXmllintReadsIt, SamplesSeedsAndUnusualCases) {
  EEB_SKIP_ON_WINDOWS("xmllint writing its copy to a file");
  for (const std::string& Folder : {TestDataPath("samples"), std::string(EEB_SOURCE_DIR) + "/fuzz/seeds/request"})
    for (const fs::directory_entry& E : fs::directory_iterator(Folder))
      Compare(E.path().filename().string(), ReadBytes(E.path().string()));
  for (const TMalformedCase& C : MalformedCases()) Compare(C.What, C.Bytes);
  for (const TDoctypeCase& C : DoctypeCases()) Compare(C.What, C.Bytes);
  for (const TResolvedCase& C : ResolvedCases()) Compare(C.What, RequestWith(C.Kurzrubrum));
  for (const TAttributeCase& C : AttributeCases()) Compare(C.What, RequestWith("x", C.Written));
  for (const char* Blank : {"", " \r\n", "<?xml version=\"1.0\"?>\n<!-- nur ein Kommentar -->"})
    Compare("no element", Blank);
  // Every accepted case was compared, not skipped.
  EXPECT_GE(Compared, static_cast<int>(ResolvedCases().size() + AttributeCases().size()));
}

}  // namespace
}  // namespace eeb::test
