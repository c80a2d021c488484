// What Windows does differently with files, and how the program copes: both separators, names in
// UTF-8, an answer that replaces an earlier one, a file another program holds open, names Windows
// would change, and folders deeper than 260 characters.
#include <windows.h>

#include <filesystem>
#include <string>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "eeb/uFileInput.h"
#include "eeb/uFileOutput.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"
#include "eeb/uCodeList.h"
#include "tests/eeb/EebTestSupport.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

const std::string Sample = "synthetisch_0005005_v3_6_2_eeb_angefordert.xml";
const std::string HeldOpen =
    "Die Datei ist in einem anderen Programm geöffnet. Bitte schließen Sie sie dort und versuchen Sie es noch "
    "einmal.";
const std::string BadName =
    ": Windows erlaubt keine Datei- oder Ordnernamen, die mit einem Leerzeichen oder einem Punkt enden. Bitte wählen "
    "Sie einen anderen Namen.";

class WindowsFiles : public TTempDirTest {
protected:
  // The sample request copied to ARelative below the test's folder, by the program's own functions,
  // which know paths longer than 260 characters.
  std::string Request(const std::string& ARelative) {
    const std::string P = Path(ARelative);
    CreateFolderOf(P);
    WriteFileReplacing(P, ReadAllBytes(SamplePath(Sample)).View());
    return P;
  }
  // Creates the answer and its report; "" or the error's message.
  static std::string Answer(const std::string& AInput, const std::string& AXml, const std::string& APdf) {
    try {
      TEEBService::CreateResponseFile(AInput, AXml, APdf, TEEBCreateOptions::Default());
    } catch (const Exception& E) {
      return E.what();
    }
    return "";
  }
};

TEST_F(WindowsFiles, BackslashesSeparateFoldersLikeSlashes) {
  EXPECT_EQ(FolderPart("C:\\Akten\\2024\\antwort.xml"), "C:\\Akten\\2024\\");
  EXPECT_EQ(FolderPart("C:\\Akten/2024\\antwort.xml"), "C:\\Akten/2024\\");
  EXPECT_EQ(FolderPart("\\\\server\\freigabe\\a.xml"), "\\\\server\\freigabe\\");
  EXPECT_EQ(FileNamePart("C:\\Akten/2024\\antwort.xml"), "antwort.xml");
  // Joined in the style of the folder, so that no path shown mixes the two.
  const std::tuple<const char*, const char*> Joined[] = {
      {"C:\\Akten", "C:\\Akten\\a.xml"}, {"C:\\Akten\\", "C:\\Akten\\a.xml"}, {"C:/Akten", "C:/Akten/a.xml"},
      {"C:/Akten/", "C:/Akten/a.xml"},   {"Akten", "Akten\\a.xml"},
  };
  for (const auto& [Folder, Expected] : Joined) EXPECT_EQ(JoinPath(Folder, "a.xml"), Expected) << Folder;
  EXPECT_THAT(CourtCodeListPath(), Not(HasSubstr("/")));

  const std::string Input = Request("ein\\gang\\xjustiz_nachricht.xml");
  const std::string Xml = Path("aus") + "\\neu\\antwort.xml", Pdf = Path("aus") + "\\neu\\antwort.pdf";
  ASSERT_EQ(Answer(Input, Xml, Pdf), "");
  EXPECT_TRUE(PassesReturnMessageSchema(Xml));
  EXPECT_EQ(Listing(),
            "aus\naus/neu\naus/neu/antwort.pdf\naus/neu/antwort.xml\nein\nein/gang\nein/gang/xjustiz_nachricht.xml\n");
}

TEST_F(WindowsFiles, NamesInUtf8ReachTheirFiles) {
  const std::string Input = Request("Ärger ß €/Nachricht „Müller“.xml");
  EXPECT_TRUE(IsRegularFile(Input));
  const std::string Xml = Path("Übergabe/Antwort Öl–Straße.xml"), Pdf = Path("Übergabe/Antwort Öl–Straße.pdf");
  ASSERT_EQ(Answer(Input, Xml, Pdf), "");
  EXPECT_TRUE(PassesReturnMessageSchema(Xml));
  EXPECT_EQ(Listing(),
            "Ärger ß €\nÄrger ß €/Nachricht „Müller“.xml\n"
            "Übergabe\nÜbergabe/Antwort Öl–Straße.pdf\nÜbergabe/Antwort Öl–Straße.xml\n");
  // A message that names a missing file names it as the user wrote it.
  EXPECT_EQ(Answer(Path("Ärger ß €/fehlt.xml"), Xml, Pdf),
            "XJustiz-Datei nicht gefunden: " + Path("Ärger ß €/fehlt.xml"));
}

TEST_F(WindowsFiles, ASecondAnswerReplacesTheFirst) {
  const std::string Input = Request("xjustiz_nachricht.xml");
  const std::string Xml = Path("a/antwort.xml"), Pdf = Path("a/antwort.pdf");
  WriteBytes(Xml, std::string(10000, 'x'));
  WriteBytes(Pdf, "alt");
  ASSERT_EQ(Answer(Input, Xml, Pdf), "");
  const std::string First = ReadBytes(Xml);
  EXPECT_THAT(First, StartsWith("\xEF\xBB\xBF<?xml"));
  ASSERT_EQ(Answer(Input, Xml, Pdf), "");
  EXPECT_NE(ReadBytes(Xml), First);  // a new message id
  EXPECT_THAT(ReadBytes(Pdf), StartsWith("%PDF-1.4"));
  EXPECT_EQ(Listing(), "a\na/antwort.pdf\na/antwort.xml\nxjustiz_nachricht.xml\n");
}

// A PDF viewer keeps the report open for reading and lets nobody delete it: the new report cannot take
// its place. The user is told why in German, the open file keeps its bytes, nothing else is left.
TEST_F(WindowsFiles, AFileHeldOpenByAnotherProgramStaysAsItWas) {
  const std::string Pdf = Path("antwort.pdf");
  WriteBytes(Pdf, "der alte Bericht");
  const HANDLE Viewer = ::CreateFileW(NativePath(Pdf).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(Viewer, INVALID_HANDLE_VALUE);
  std::string Error;
  try {
    WriteFileReplacing(Pdf, "der neue Bericht");
  } catch (const Exception& E) {
    Error = E.what();
  }
  ::CloseHandle(Viewer);
  EXPECT_THAT(Error, StartsWith("Die Datei " + Pdf + " konnte nicht ersetzt werden: " + HeldOpen + " ("));
  EXPECT_EQ(ReadBytes(Pdf), "der alte Bericht");
  EXPECT_EQ(Listing(), "antwort.pdf\n");

  // Once the viewer is closed, the same call succeeds.
  WriteFileReplacing(Pdf, "der neue Bericht");
  EXPECT_EQ(ReadBytes(Pdf), "der neue Bericht");
}

// A new answer over an earlier one whose report a viewer holds open: that report cannot go first, so
// nothing is written, and no report is left beside an answer it does not describe.
TEST_F(WindowsFiles, AnEarlierReportHeldOpenStopsTheNewAnswer) {
  const std::string Input = Request("xjustiz_nachricht.xml");
  const std::string Xml = Path("a/antwort.xml"), Pdf = Path("a/antwort.pdf");
  ASSERT_EQ(Answer(Input, Xml, Pdf), "");
  const std::string FirstXml = ReadBytes(Xml), FirstPdf = ReadBytes(Pdf);
  const HANDLE Viewer = ::CreateFileW(NativePath(Pdf).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(Viewer, INVALID_HANDLE_VALUE);
  std::string Error;
  try {
    TEEBService::CreateResponseFile(Input, Xml, Pdf, Refusal("2", "Anlage fehlt"));
  } catch (const Exception& E) {
    Error = E.what();
  }
  ::CloseHandle(Viewer);
  EXPECT_THAT(Error, StartsWith("Der Bericht " + Pdf +
                                " gehört zur bisherigen Antwort und konnte nicht gelöscht werden. Es wurde nichts "
                                "gespeichert; die Antwort " +
                                Xml + " und der Bericht sind unverändert. ("));
  EXPECT_EQ(ReadBytes(Xml), FirstXml);
  EXPECT_EQ(ReadBytes(Pdf), FirstPdf);
  EXPECT_EQ(Listing(), "a\na/antwort.pdf\na/antwort.xml\nxjustiz_nachricht.xml\n");
}

// Windows drops a trailing space or dot from a name, so "antwort.xml " would be written as
// "antwort.xml": such names are refused before anything is touched, and such a request is not found.
TEST_F(WindowsFiles, NamesEndingInASpaceOrADotAreRefused) {
  const std::string Input = Request("xjustiz_nachricht.xml");
  for (const std::string Name : {"antwort.xml ", "antwort.xml.", "ordner /antwort.xml", "ordner./antwort.xml"}) {
    const std::string Xml = Path(Name);
    EXPECT_EQ(Answer(Input, Xml, Path("bericht.pdf")), NotCreated(Xml) + BadName) << Name;
  }
  EXPECT_EQ(Answer(Input + " ", Path("antwort.xml"), Path("bericht.pdf")),
            "XJustiz-Datei nicht gefunden: " + Input + " ");
  EXPECT_EQ(Listing(), "xjustiz_nachricht.xml\n");
  // "." and ".." are no names of that kind.
  EXPECT_EQ(Answer(Input, Path("a/./b/../antwort.xml"), Path("a/bericht.pdf")), "");
}

TEST_F(WindowsFiles, FoldersDeeperThan260CharactersWork) {
  std::string Deep;
  while (Deep.size() < 300) Deep += "Verfahren Müller gegen Schulze wegen Forderung/";
  const std::string Input = Request(Deep + "xjustiz_nachricht.xml");
  ASSERT_GT(Input.size(), 300u);
  const std::string Xml = Path(Deep + "Antwort/antwort.xml"), Pdf = Path(Deep + "Antwort/antwort.pdf");
  ASSERT_EQ(Answer(Input, Xml, Pdf), "");
  EXPECT_TRUE(IsRegularFile(Xml));
  EXPECT_TRUE(IsFolder(FolderPart(Xml)));
  EXPECT_THAT(std::string(ReadAllBytes(Pdf).View()), StartsWith("%PDF-1.4"));
  // Written a second time: the earlier answer is replaced there too.
  ASSERT_EQ(Answer(Input, Xml, Pdf), "");
  EXPECT_TRUE(IsRegularFile(Xml));
}

}  // namespace
}  // namespace eeb::test
