/*
 * Runs TEEBService::CreateResponseFile against real files in a folder of the test's own and judges
 * it by what it leaves there and by the exact German error texts. The fixture writes a request, a
 * test calls the service with paths and options, then reads back the XML, the PDF or a listing of
 * the folder. Failure tests compare such a listing or the file contents, so that a half-done run
 * shows up. Some tests need a small mounted file system, symbolic links or POSIX time zones and
 * skip themselves where these are not to be had.
 */
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uEEBService.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The smallest request these tests need, and its values are looked for again in the answers: the
// message ID, the file number with its umlaut, and the court code, which has no list version on
// purpose. Change a value here and the expectations below must follow; the schema test also finds
// the ID by its text in order to replace it.
const char* const RequestText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<tns:nachricht xmlns:tns=\"http://www.xjustiz.de\">\n"
    "  <tns:nachrichtenkopf>\n"
    "    <tns:eigeneNachrichtenID>4f1c7a52-1111-4d1e-9c3a-000000000001</tns:eigeneNachrichtenID>\n"
    "    <tns:aktenzeichen.absender>Müller 1/24</tns:aktenzeichen.absender>\n"
    "    <tns:auswahl_absender><tns:absender.gericht><code>K1101</code></tns:absender.gericht></tns:auswahl_absender>\n"
    "  </tns:nachrichtenkopf>\n"
    "  <tns:ruecksendungEEB.erforderlich>true</tns:ruecksendungEEB.erforderlich>\n"
    "</tns:nachricht>\n";

// Gives each test a valid request that asks for a receipt. The listings expected below therefore
// begin with "in" and "in/xjustiz_nachricht.xml".
class ResponseService : public TTempDirTest {
protected:
  // The base class is set up first, because Path and WriteBytes work in the folder it provides.
  void SetUp() override {
    TTempDirTest::SetUp();
    Input = Path("in/xjustiz_nachricht.xml");
    WriteBytes(Input, RequestText);
  }
  std::string Input;
};

// A path in the table: "@x" is x inside the test's folder, anything else stands as written.
struct TCheckCase {
  // Becomes the last part of the test's name, so it must be unique in the table and made of
  // letters, digits or underscores.
  const char* Name;
  const char* InputFile;
  const char* XmlFile;
  const char* PdfFile;
  bool CreatePdf;
  const char* Code;  // nullptr: confirmation
  // Reaches the service only together with a Code; a confirmation is built from the default
  // options and drops it.
  const char* Text;
  const char* Message;  // "@" is replaced by the test's folder
};

// GoogleTest finds this by its name and parameter types. Without it a failing row would be printed
// as the raw bytes of the struct.
void PrintTo(const TCheckCase& C, std::ostream* AOut) { *AOut << C.Name; }

class ResponseServiceChecks : public ResponseService, public ::testing::WithParamInterface<TCheckCase> {
protected:
  // "@o/a.pdf" becomes the path of o/a.pdf in the test's folder. An empty string is fine: its
  // first character is the terminating null, so it is passed on empty.
  std::string Resolve(const char* S) const { return S[0] == '@' ? Path(S + 1) : std::string(S); }
};

// A row may be wrong in several ways at once, and the expected message tells which check has to
// speak first.
TEST_P(ResponseServiceChecks, FailsInOrderAndTouchesNothing) {
  const TCheckCase& C = GetParam();
  // Written for the one row that needs it, and before the listing is taken, so that the file
  // counts as part of the state that must not change.
  if (std::string(C.InputFile) == "@in/kein_eeb.xml")
    WriteBytes(Path("in/kein_eeb.xml"),
               "<n><nachrichtenkopf/><ruecksendungEEB.erforderlich>false"
               "</ruecksendungEEB.erforderlich></n>");
  TEEBCreateOptions O = C.Code ? Refusal(C.Code, C.Text) : TEEBCreateOptions::Default();
  O.CreatePdf = C.CreatePdf;
  const std::string Before = Listing();
  std::string Expected = C.Message;
  // Replaces the first "@" only, which is enough as no message in the table holds two.
  // "XJustiz-Datei nicht gefunden: @missing.xml" then ends in the full path that was passed in.
  if (const auto At = Expected.find('@'); At != std::string::npos) Expected.replace(At, 1, Path(""));
  try {
    TEEBService::CreateResponseFile(Resolve(C.InputFile), Resolve(C.XmlFile), Resolve(C.PdfFile), O);
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.what(), Expected);
  }
  // The listing names folders as well as files, so an output folder such as o/a that was made
  // before the failure would be noticed too.
  EXPECT_EQ(Listing(), Before);
  // The row with bare file names points to the working directory, which the listing of the test's
  // folder does not cover.
  EXPECT_FALSE(fs::exists("antwort.xml"));
}

const char* const SameFile =
    "Die PDF-Ausgabedatei darf nicht dieselbe Datei wie die XML-Ausgabedatei sein. "
    "Bitte wählen Sie für die XML-Ausgabedatei einen Namen mit der Endung \".xml\".";

const char* const NotTheInput =
    "Die Ausgabedatei darf nicht die eingehende XJustiz-Datei sein. Bitte wählen Sie einen anderen Ordner oder Namen.";

// The rows follow the order of the checks. "XmlPathFirst" has no path at all, yet the XML path is
// the one complained about; "SamePathBeforeInput" names a missing input, yet hears about the two
// equal outputs. The "OtherSpelling" rows reach the same file through "." and "..", so comparing
// the paths as plain text would not be enough. The function at the end takes the test's name from
// the row.
INSTANTIATE_TEST_SUITE_P(
    Order, ResponseServiceChecks,
    ::testing::Values(TCheckCase{"XmlPathFirst", "", "", "", true, nullptr, "", "Keine XML-Ausgabedatei übergeben."},
                      TCheckCase{"XmlPathOfBlanks", "@in/xjustiz_nachricht.xml", " \t ", "@o/a.pdf", true, nullptr, "",
                                 "Keine XML-Ausgabedatei übergeben."},
                      TCheckCase{"PdfPathBeforeInput", "@missing.xml", "@o/a/b/antwort.xml", "   ", true, nullptr, "",
                                 "Keine PDF-Ausgabedatei übergeben."},
                      TCheckCase{"SamePathBeforeInput", "@missing.xml", "@o/antwort.pdf", "@o/antwort.pdf", true,
                                 nullptr, "", SameFile},
                      TCheckCase{"SameFileOtherSpelling", "@missing.xml", "@o/a/b/antwort.pdf",
                                 "@o/a/../a/./b/antwort.pdf", true, nullptr, "", SameFile},
                      TCheckCase{"OutputIsTheInput", "@in/xjustiz_nachricht.xml", "@in/xjustiz_nachricht.xml",
                                 "@o/antwort.pdf", true, nullptr, "", NotTheInput},
                      TCheckCase{"OutputIsTheInputOtherSpelling", "@in/xjustiz_nachricht.xml",
                                 "@in/../in/./xjustiz_nachricht.xml", "", false, nullptr, "", NotTheInput},
                      TCheckCase{"ReportIsTheInput", "@in/xjustiz_nachricht.xml", "@o/antwort.xml",
                                 "@in/xjustiz_nachricht.xml", true, nullptr, "", NotTheInput},
                      TCheckCase{"InputMissing", "@missing.xml", "@o/a/b/antwort.xml", "@o/a/b/antwort.pdf", true,
                                 nullptr, "", "XJustiz-Datei nicht gefunden: @missing.xml"},
                      TCheckCase{"NoEebRequested", "@in/kein_eeb.xml", "@o/a/b/antwort.xml", "@o/a/b/antwort.pdf", true,
                                 nullptr, "",
                                 "Für diese Nachricht ist kein elektronisches Empfangsbekenntnis angefordert."},
                      TCheckCase{"BadRefusalCode", "@in/xjustiz_nachricht.xml", "@o/a/b/antwort.xml",
                                 "@o/a/b/antwort.pdf", true, "9", "", "Ungültiger Ablehnungscode: 9"},
                      TCheckCase{"OtherReasonWithoutText", "@in/xjustiz_nachricht.xml", "@o/a/b/antwort.xml", "", false,
                                 "4", "  ", "Bei Ablehnungsgrund \"Sonstige\" muss eine Begründung angegeben werden."},
                      TCheckCase{"BareFileName", "@in/xjustiz_nachricht.xml", "antwort.xml", "antwort.pdf", true,
                                 nullptr, "",
                                 "Für die Datei antwort.xml ist kein Ordner angegeben. Bitte geben Sie den Pfad mit "
                                 "ihrem Ordner an. (Unable to create directory)"}),
    [](const auto& I) { return std::string(I.param.Name); });

// A receipt date no answer can carry is refused before the request is read: the missing input file
// is not what the user hears about, and nothing is written.
TEST_F(ResponseService, ReceiptDateOutOfRangeFailsFirst) {
  const std::string Before = Listing();
  TEEBCreateOptions Confirm = TEEBCreateOptions::Default();
  TEEBCreateOptions Refuse = Refusal("2", "");
  Refuse.CreatePdf = false;  // the date then shows nowhere, but it is still no date
  // Two kinds of answer times four dates: not a number, minus infinity, a day count far too large,
  // and the day before 1 January of the year 1. O is a copy, so the dates set here do not change
  // Confirm or Refuse.
  for (TEEBCreateOptions O : {Confirm, Refuse})
    for (double Bad : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(), 1e12,
                       EncodeDateTime({1, 1, 1}) - 1}) {
      O.ReceiptDate = Bad;
      try {
        TEEBService::CreateResponseFile(Path("missing.xml"), Path("o/a/antwort.xml"), Path("o/a/antwort.pdf"), O);
        // ADD_FAILURE rather than FAIL, which would leave the test and hide the results for the
        // remaining dates.
        ADD_FAILURE() << Bad;
      } catch (const EEEBServiceError& E) {
        EXPECT_EQ(E.Kind(), TEEBErrorKind::ekInvalidReceiptDate) << Bad;
      }
      EXPECT_EQ(Listing(), Before);
    }
}

TEST_F(ResponseService, WritesBothFilesIntoNewFoldersReplacingOldOnes) {
  const std::string Xml = Path("o/a/b/c/antwort.xml"), Pdf = Path("o/a/b/c/antwort.pdf");
  // Long runs of one letter stand for the old files: a new file written over the old one without
  // cutting it off would still end in them, which the search for 100 times "x" below detects.
  WriteBytes(Xml, std::string(50000, 'x'));
  WriteBytes(Pdf, std::string(50000, 'y'));
  TEEBService::CreateResponseFile(Input, Xml, Pdf, TEEBCreateOptions::Default());

  const std::string Bytes = ReadBytes(Xml);
  // The answer begins with the UTF-8 byte order mark and uses CRLF line ends, although the request
  // has neither.
  EXPECT_THAT(Bytes, StartsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  // The sender's file number and message ID from the request come back as the answer's reference
  // to them. C3 BC is the "ü" in UTF-8, so the text has been neither converted nor encoded twice.
  EXPECT_THAT(Bytes, HasSubstr("<tns:aktenzeichen.freitext>M\xC3\xBCller 1/24</tns:aktenzeichen.freitext>\r\n"));
  EXPECT_THAT(Bytes, HasSubstr("<tns:fremdeNachrichtenID>4f1c7a52-1111-4d1e-9c3a-000000000001<"));
  // The request names the court without the list's version: the version of the list we ship.
  EXPECT_THAT(Bytes, HasSubstr("<tns:gericht listVersionID=\"3.6\">\r\n"));
  // 45 is the length of the closing tag, 43 characters, plus CR and LF; nothing may follow the
  // root element.
  EXPECT_EQ(Bytes.substr(Bytes.size() - 45), "</tns:nachricht.eeb.zuruecklaufend.2200007>\r\n");
  EXPECT_EQ(Bytes.find(std::string(100, 'x')), std::string::npos);
  EXPECT_THAT(ReadBytes(Pdf), StartsWith("%PDF-1.4\r\n"));
  // The full listing also proves that no temporary file stays behind.
  EXPECT_EQ(Listing(),
            "in\nin/xjustiz_nachricht.xml\no\no/a\no/a/b\no/a/b/c\no/a/b/c/antwort.pdf\no/a/b/c/antwort.xml\n");
}

TEST_F(ResponseService, WithoutPdfIgnoresPdfPath) {
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.CreatePdf = false;
  TEEBService::CreateResponseFile(Input, Path("o/antwort.xml"), "", O);
  // The same path twice is an error when a PDF is wanted (see SameFile). With CreatePdf off the
  // PDF path is not compared, and the file holds the XML in spite of its ending, as the last check
  // shows.
  TEEBService::CreateResponseFile(Input, Path("o/antwort.pdf"), Path("o/antwort.pdf"), O);
  EXPECT_EQ(Listing(), "in\nin/xjustiz_nachricht.xml\no\no/antwort.pdf\no/antwort.xml\n");
  EXPECT_THAT(ReadBytes(Path("o/antwort.pdf")), StartsWith("\xEF\xBB\xBF<?xml"));
}

// An answer replaced without a new report takes its old report along, which would describe the old
// answer; a file of the report's name beside a first answer, or the request, stays.
TEST_F(ResponseService, ReplacedAnswerTakesItsOldReportAlong) {
  const std::string Xml = Path("o/antwort.xml"), Pdf = Path("o/antwort.pdf");
  TEEBService::CreateResponseFile(Input, Xml, Pdf, TEEBCreateOptions::Default());
  TEEBCreateOptions O = Refusal("2", "");
  O.CreatePdf = false;
  // Asked before the replacement, while the old answer and its report are both there; the call
  // that follows must then remove the very file named here.
  EXPECT_EQ(TEEBService::StaleReportFile(Input, Xml, Pdf, O), Pdf);
  TEEBService::CreateResponseFile(Input, Xml, Pdf, O);
  EXPECT_THAT(ReadBytes(Xml), HasSubstr("<code>2</code>"));
  EXPECT_EQ(Listing(), "in\nin/xjustiz_nachricht.xml\no\no/antwort.xml\n");

  const std::string Own = Path("p/antwort.pdf");
  WriteBytes(Own, "eigenes Dokument");
  // There is no p/antwort.xml yet, so the PDF beside it cannot be the report of an earlier answer
  // and is left alone.
  EXPECT_EQ(TEEBService::StaleReportFile(Input, Path("p/antwort.xml"), Own, O), "");
  TEEBService::CreateResponseFile(Input, Path("p/antwort.xml"), Own, O);
  EXPECT_EQ(ReadBytes(Own), "eigenes Dokument");
  // By now p/antwort.xml exists, so what keeps the file from being named is that it is the request
  // itself.
  EXPECT_EQ(TEEBService::StaleReportFile(Input, Path("p/antwort.xml"), Input, O), "");
  O.CreatePdf = true;
  // With CreatePdf on, the PDF at this path is going to be written anew, so it is not reported as
  // left over.
  EXPECT_EQ(TEEBService::StaleReportFile(Input, Path("p/antwort.xml"), Own, O), "");
}

// A failure before every byte is durable changes nothing: the earlier answer keeps its report.
TEST_F(ResponseService, FailingReplacementChangesNothing) {
  if (!MountSmallFileSystem("small")) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string Xml = Path("small/antwort.xml"), Pdf = Path("small/antwort.pdf");
  WriteBytes(Xml, "earlier answer");
  WriteBytes(Pdf, "earlier report");
  TEEBCreateOptions O = Refusal("2", std::string(100000, 'r'));  // larger than the room left below
  O.CreatePdf = false;
  // The same call is made against two states of the file system. Returning the message, or "no
  // error", lets each be compared in one line.
  const auto MessageOfCreation = [&] {
    try {
      TEEBService::CreateResponseFile(Input, Xml, Pdf, O);
    } catch (const Exception& E) {
      return std::string(E.what());
    }
    return std::string("no error");
  };

  // First the file system is read-only, so that not even a new file can be created beside the old
  // answer. It has to be writable again before FillUp can use up the room; then the failure comes
  // while writing, with another message.
  ASSERT_TRUE(RemountFileSystem(Path("small"), true));
  EXPECT_EQ(MessageOfCreation(), NotCreated(Xml) + ReadOnlyEnding);
  ASSERT_TRUE(RemountFileSystem(Path("small"), false));
  FillUp("small");
  EXPECT_EQ(MessageOfCreation(), NotWritten(Xml) + DiskFullEnding);
  EXPECT_EQ(ReadBytes(Xml), "earlier answer");
  EXPECT_EQ(ReadBytes(Pdf), "earlier report");
  // The filler comes from FillUp. No partly written file may remain next to the earlier pair.
  EXPECT_EQ(Listing(), "in\nin/xjustiz_nachricht.xml\nsmall\nsmall/antwort.pdf\nsmall/antwort.xml\nsmall/filler\n");
}

// A report that cannot be written is known before anything is changed: no answer without its report.
TEST_F(ResponseService, AReportThatCannotBeWrittenWritesNothing) {
  // A plain file where the report's folder should be makes the PDF impossible, while the XML path
  // alone would work. The answer must therefore not be in place before the report's failure is
  // known.
  WriteBytes(Path("plain"), "a file, not a folder");
  try {
    TEEBService::CreateResponseFile(Input, Path("o/antwort.xml"), Path("plain/antwort.pdf"),
                                    TEEBCreateOptions::Default());
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.what(), NotCreated(Path("plain/antwort.pdf")) + NotAFolderEnding);
  }
  EXPECT_EQ(Listing(), "in\nin/xjustiz_nachricht.xml\nplain\n");
}

TEST_F(ResponseService, FullFileSystemKeepsEarlierAnswer) {
  if (!MountSmallFileSystem("small")) GTEST_SKIP() << "cannot mount a tmpfs here";
  WriteBytes(Path("small/antwort.xml"), "earlier answer");
  // Comes after the earlier answer is written, which would otherwise find no room itself.
  FillUp("small");
  // A long reason makes the message larger than what little room is left.
  TEEBCreateOptions O = Refusal("2", std::string(100000, 'r'));
  try {
    TEEBService::CreateResponseFile(Input, Path("small/antwort.xml"), Path("small/antwort.pdf"), O);
    FAIL() << "no error";
  } catch (const Exception& E) {
    // The message names the answer's own path, the one the caller knows.
    EXPECT_EQ(E.what(), NotWritten(Path("small/antwort.xml")) + DiskFullEnding);
  }
  EXPECT_EQ(ReadBytes(Path("small/antwort.xml")), "earlier answer");
  EXPECT_EQ(Listing(), "in\nin/xjustiz_nachricht.xml\nsmall\nsmall/antwort.xml\nsmall/filler\n");
}

// A link to the request is the request.
TEST_F(ResponseService, NeverWritesOverTheRequestThroughALink) {
  EEB_SKIP_ON_WINDOWS("symbolic links without extra rights");
  // create_symlink does not make missing folders, so the link's folder has to be there first.
  fs::create_directories(Path("o"));
  fs::create_symlink(Input, Path("o/antwort.xml"));
  const std::string Before = ReadBytes(Input);
  try {
    TEEBService::CreateResponseFile(Input, Path("o/antwort.xml"), Path("o/antwort.pdf"), TEEBCreateOptions::Default());
    FAIL() << "no error";
  } catch (const EEEBServiceError& E) {
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(E.what(), NotTheInput);
  }
  EXPECT_EQ(ReadBytes(Input), Before);
  // Replacing the link by a new file would leave the request intact as well, so the link is
  // checked separately.
  EXPECT_TRUE(fs::is_symlink(Path("o/antwort.xml")));
  EXPECT_FALSE(fs::exists(Path("o/antwort.pdf")));
}

// What the schema rejects never leaves the program as if it were fine.
TEST_F(ResponseService, AMessageTheSchemaRejectsIsNotWritten) {
  std::string Request = RequestText;
  const std::string Id = "4f1c7a52-1111-4d1e-9c3a-000000000001";
  Request.replace(Request.find(Id), Id.size(), "Nachricht-4711");  // no UUID, as the header demands
  WriteBytes(Input, Request);
  try {
    TEEBService::CreateResponseFile(Input, Path("o/antwort.xml"), Path("o/antwort.pdf"), TEEBCreateOptions::Default());
    FAIL() << "no error";
  } catch (const EEEBServiceError& E) {
    EXPECT_EQ(E.Kind(), TEEBErrorKind::ekSchemaRejected);
    EXPECT_EQ(E.Text(),
              "Die Rückmeldung entspricht nicht dem XJustiz-Schema 3.6.2 und wurde nicht gespeichert: Element "
              "„fremdeNachrichtenID“: der Wert hat nicht die vorgeschriebene Form.");
    EXPECT_THAT(E.Reason(), HasSubstr("fremdeNachrichtenID"));  // libxml2's own words, with the line
    EXPECT_EQ(E.what(), E.Text() + "\r\n\r\nTechnische Angabe: " + E.Reason());
  }
  // Not even the output folder "o" is left behind.
  EXPECT_EQ(Listing(), "in\nin/xjustiz_nachricht.xml\n");
}

// "Sonstige" is no code of the XJustiz list, but its message is written once the user chose it.
TEST_F(ResponseService, OtherReasonIsWrittenAndTheReportShowsTheTextsAsWritten) {
  const std::string Xml = Path("o/antwort.xml"), Pdf = Path("o/antwort.pdf");
  TEEBService::CreateResponseFile(Input, Xml, Pdf, Refusal("4", "„Anlage 2“ – fehlt…"));
  EXPECT_THAT(ReadBytes(Xml), HasSubstr("<code>4</code>"));
  // Typographic quotes, the dash and the ellipsis become plain characters: „Anlage 2“ – fehlt…
  // turns into "Anlage 2" - fehlt... in both files. Only the XML then needs the quotes escaped as
  // &quot;.
  EXPECT_THAT(ReadBytes(Xml), HasSubstr("<tns:stoerungsGrund>&quot;Anlage 2&quot; - fehlt...</tns:stoerungsGrund>"));
  EXPECT_THAT(PdfToText(Pdf), HasSubstr("Begründung: \"Anlage 2\" - fehlt..."));
}

// One reading of the clock: the report names the minute of the message's time stamp (here in UTC, so
// that both state the same time of day).
TEST_F(ResponseService, MessageAndReportNameTheSameMoment) {
  EEB_SKIP_ON_WINDOWS("POSIX time-zone rules in TZ");
  const char* const OldTz = std::getenv("TZ");
  // Copied at once, because the pointer from getenv may no longer be valid after the variable is
  // changed.
  const std::string SavedTz = OldTz ? OldTz : "";
  SetEnvironment("TZ", "UTC0");
  const std::string Xml = Path("o/antwort.xml"), Pdf = Path("o/antwort.pdf");
  TEEBService::CreateResponseFile(Input, Xml, Pdf, TEEBCreateOptions::Default());
  // A variable that was not set is passed as nullptr and not as "", since an empty TZ is a setting
  // of its own.
  SetEnvironment("TZ", OldTz ? SavedTz.c_str() : nullptr);

  const std::string Bytes = ReadBytes(Xml), Open = "<tns:erstellungszeitpunkt>";
  const std::size_t At = Bytes.find(Open);
  // Has to stop the test here: npos plus the tag's length would wrap round to a small offset and
  // cut out unrelated text.
  ASSERT_NE(At, std::string::npos);
  const std::string Stamp = Bytes.substr(At + Open.size(), 16);  // yyyy-mm-ddThh:mm
  // Turns the stamp into the report's German form: "2027-01-02T09:12" gives "02" from offset 8,
  // "01" from 5, "2027" from 0 and "09:12" from 11, together "02.01.2027 09:12". Seconds are left
  // out, as the report is compared to the minute.
  const std::string Minute =
      Stamp.substr(8, 2) + "." + Stamp.substr(5, 2) + "." + Stamp.substr(0, 4) + " " + Stamp.substr(11, 5);
  EXPECT_THAT(PdfToText(Pdf), HasSubstr("Erstellt am: " + Minute));
}

// The court's schema and real PDF readers judge a whole run on the 3.6.2 sample.
TEST_F(ResponseService, SampleAnswerPassesSchemaAndReaders) {
  const std::string Sample = TestDataPath("samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
  const std::string Xml = Path("o/xjustiz_nachricht.xml"), Pdf = Path("o/xjustiz_nachricht.pdf");
  // Both runs use the same output paths, so the refusal also has to replace the confirmation's
  // files completely; the last check picks the sentence that belongs to the current options.
  for (const TEEBCreateOptions& O : {TEEBCreateOptions::Default(), Refusal("3", "Signatur ungültig")}) {
    TEEBService::CreateResponseFile(Sample, Xml, Pdf, O);
    EXPECT_TRUE(PassesReturnMessageSchema(Xml));
    EXPECT_TRUE(PassesQpdfCheck(Pdf));
    const std::string Text = PdfToText(Pdf);
    EXPECT_THAT(Text, HasSubstr("Absender: Amtsgericht Hamburg (K1101)"));
    EXPECT_THAT(Text, HasSubstr("Empfänger: Max Mustermann"));
    EXPECT_THAT(Text, HasSubstr(O.Accepted ? "Der Empfang wird bestätigt." : "Begründung: Signatur ungültig"));
  }
}

}  // namespace
}  // namespace eeb::test
