/*
 * Checks the way from a court code to the text displayed for it, and the conversion of ISO dates
 * to German ones. Code lists are built as strings, written to a temporary folder and searched by
 * FindCodeListValue, while PartnerToText is tested for the display text made from a code. Because
 * the court list is looked for beside the running program, some tests copy a probe program into a
 * folder of their own and read its output; a list for it must be in place before it starts.
 * Throughout, nothing found gives an empty name, whereas a malformed list raises an error.
 */
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uEEBErrors.h"
#include "pdf/uEEBPdfBuilder.h"
#include "tests/pdf/PdfTestSupport.h"

namespace eeb::test {
namespace {

using ::testing::HasSubstr;

// Namespaces are compared by this URI and not by prefix: the tests bind both gc and g2 to it and
// expect the same result.
const std::string GcNs = "http://docs.oasis-open.org/codelist/ns/genericode/1.0/";

// Both arguments go in as raw markup, so a case can pass CDATA, entities or child elements, and a
// literal & must already be escaped. The result begins with the five characters "<Row>", which one
// case cuts off with substr(5) to put another element first in the row.
std::string Row(const std::string& ACode, const std::string& AWert) {
  return "<Row><Value ColumnRef=\"code\"><SimpleValue>" + ACode +
         "</SimpleValue></Value>"
         "<Value ColumnRef=\"wert\"><SimpleValue>" +
         AWert + "</SimpleValue></Value></Row>";
}

// A genericode list as published: the root in the genericode namespace, the list in none.
std::string GcList(const std::string& ARows) {
  // The gc prefix is bound on the root, so the rows passed in may use gc:Value without declaring
  // it again.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gc:CodeList xmlns:gc=\"" + GcNs +
         "\"><Identification/><SimpleCodeList>" + ARows + "</SimpleCodeList></gc:CodeList>";
}

// Each lookup writes its list to the same list.xml, so every case in a table replaces the list of
// the case before it. A result kept from an earlier file would therefore show up as a wrong name.
class CodeListTest : public TTempDirTest {
protected:
  std::string Look(const std::string& AXml, const std::string& ACode) {
    WriteBytes(Path("list.xml"), AXml);
    return FindCodeListValue(Path("list.xml"), ACode);
  }
  // Gives the message of the error, or "no error" when the lookup returns, whatever it found.
  // Exceptions of types not derived from Exception pass through and fail the test.
  std::string ErrorOf(const std::string& AXml, const std::string& ACode) {
    try {
      Look(AXml, ACode);
    } catch (const Exception& E) {
      return E.what();
    }
    return "no error";
  }
};

// Expected is empty both when no row matches and when the matching row has no wert cell; the
// lookup does not tell these apart.
struct TLookCase {
  const char* Name;
  std::string Xml;
  std::string Code;
  std::string Expected;
};

// Codes are compared without regard to letter case, so "k1101" finds K1101. Cells are trimmed
// before the comparison but the code passed in is not: the cell "\n\t K1 \r\n" matches "K1", while
// " K1101" finds nothing. Trimming stops at characters above U+0020, which is why the no-break
// space after "Gericht" remains.
TEST_F(CodeListTest, FindsTheNameOfTheFirstMatchingRow) {
  const std::string Two = Row("K1101", "Amtsgericht Hamburg") + Row("K1102", "Landgericht Hamburg");
  // A row is judged by its cells together, not by their order: wert may come before code, and of
  // two code cells, X and then K1, the later one counts. Letter case is ignored in Row, Value and
  // ColumnRef, but SimpleCodeList must be spelled exactly and be a direct child of the root.
  const TLookCase Cases[] = {
      {"plain", GcList(Two), "K1102", "Landgericht Hamburg"},
      {"code in other letter case", GcList(Two), "k1101", "Amtsgericht Hamburg"},
      {"code with a leading blank is compared as passed", GcList(Two), " K1101", ""},
      {"unknown code", GcList(Two), "K9999", ""},
      {"first of two equal codes wins", GcList(Row("A1", "erster") + Row("a1", "zweiter")), "A1", "erster"},
      {"cells trimmed up to U+0020, no further", GcList(Row("\n\t K1 \r\n", "\n  Gericht\u00A0 \n")), "K1",
       "Gericht\u00A0"},
      {"CDATA cell", GcList(Row("<![CDATA[K1]]>", "<![CDATA[A & B]]>")), "K1", "A & B"},
      {"entities in a cell", GcList(Row("K1", "M&#252;nchen &amp; Umland")), "K1", "München & Umland"},
      {"wert before code",
       GcList("<Row><Value ColumnRef=\"wert\"><SimpleValue>W</SimpleValue></Value>"
              "<Value ColumnRef=\"code\"><SimpleValue>K1</SimpleValue></Value></Row>"),
       "K1", "W"},
      {"odd letter case of Row, Value and ColumnRef",
       GcList("<ROW><value ColumnRef=\"CODE\"><SimpleValue>K1</SimpleValue></value>"
              "<VaLuE ColumnRef=\"Wert\"><SimpleValue>W</SimpleValue></VaLuE></ROW>"),
       "K1", "W"},
      {"matching row without wert ends the search",
       GcList("<Row><Value ColumnRef=\"code\"><SimpleValue>K1</SimpleValue></Value></Row>" + Row("K1", "later")), "K1",
       ""},
      {"row without code cell is passed over",
       GcList("<Row><Value ColumnRef=\"wert\"><SimpleValue>W0</SimpleValue></Value></Row>" + Row("K1", "W1")), "K1",
       "W1"},
      {"empty code cell never matches", GcList(Row("", "W0") + Row("K1", "W1")), "K1", "W1"},
      {"later cell of the same column wins",
       GcList("<Row><Value ColumnRef=\"code\"><SimpleValue>X</SimpleValue></Value>"
              "<Value ColumnRef=\"code\"><SimpleValue>K1</SimpleValue></Value>"
              "<Value ColumnRef=\"wert\"><SimpleValue>W</SimpleValue></Value></Row>"),
       "K1", "W"},
      {"Value without SimpleValue, without ColumnRef or of another column is skipped",
       GcList("<Row><Value ColumnRef=\"code\"/><Value><SimpleValue>K1</SimpleValue></Value>"
              "<Value ColumnRef=\"code\"><SimpleValue>K1</SimpleValue></Value>"
              "<Value ColumnRef=\"kurz\"><SimpleValue><b>ignored</b></SimpleValue></Value>"
              "<Value ColumnRef=\"wert\"><Note/><SimpleValue>W</SimpleValue></Value></Row>"),
       "K1", "W"},
      {"other children of the list and the row are skipped",
       GcList("<!-- c --><Remark>K1</Remark><Row><Annotation/>" + Row("K1", "W").substr(5)), "K1", "W"},
      {"rows after the match are not read", GcList(Row("K1", "W") + Row("K2", "<x/>")), "K1", "W"},
      {"no SimpleCodeList", "<gc:CodeList xmlns:gc=\"" + GcNs + "\"><Row/></gc:CodeList>", "K1", ""},
      {"SimpleCodeList deeper than a child of the root",
       "<CodeList><Wrapper><SimpleCodeList>" + Row("K1", "W") + "</SimpleCodeList></Wrapper></CodeList>", "K1", ""},
      {"SimpleCodeList in other letter case",
       "<CodeList><simplecodelist>" + Row("K1", "W") + "</simplecodelist></CodeList>", "K1", ""},
  };
  // The first matching row ends the search even if it has no wert, so the row named "later" is not
  // used. The row K2 holds an element where text belongs and would raise an error if it were read;
  // the expected "W" shows that reading stops before it.
  for (const auto& C : Cases) EXPECT_EQ(Look(C.Xml, C.Code), C.Expected) << C.Name;
}

// The list and each SimpleValue must be in no namespace or in their parent's.
TEST_F(CodeListTest, AcceptsTheListOnlyInNoNamespaceOrTheParentsNamespace) {
  // These rows have no prefix: they are in no namespace unless an enclosing default namespace
  // takes them in.
  const std::string Rows = Row("K1", "W");
  const std::string Other = "urn:other";
  // A parent in no namespace sets no limit: a list in urn:other below a plain CodeList still gives
  // W, and so does o:SimpleValue in a plain Value. Once the parent has a namespace, the child must
  // be in that one or in none.
  const TLookCase Cases[] = {
      {"root in no namespace, list in one",
       "<CodeList><o:SimpleCodeList xmlns:o=\"" + Other + "\">" + Rows + "</o:SimpleCodeList></CodeList>", "K1", "W"},
      {"list with the root's prefix",
       "<gc:CodeList xmlns:gc=\"" + GcNs + "\"><gc:SimpleCodeList>" + Rows + "</gc:SimpleCodeList></gc:CodeList>", "K1",
       "W"},
      {"list in the root's namespace by another prefix",
       "<gc:CodeList xmlns:gc=\"" + GcNs + "\"><g2:SimpleCodeList xmlns:g2=\"" + GcNs + "\">" + Rows +
           "</g2:SimpleCodeList></gc:CodeList>",
       "K1", "W"},
      {"both in a default namespace",
       "<CodeList xmlns=\"" + GcNs + "\"><SimpleCodeList>" + Rows + "</SimpleCodeList></CodeList>", "K1", "W"},
      {"list taken out of the default namespace",
       "<CodeList xmlns=\"" + GcNs + "\"><SimpleCodeList xmlns=\"\">" + Rows + "</SimpleCodeList></CodeList>", "K1",
       "W"},
      {"list in a foreign namespace",
       "<gc:CodeList xmlns:gc=\"" + GcNs + "\"><o:SimpleCodeList xmlns:o=\"" + Other + "\">" + Rows +
           "</o:SimpleCodeList></gc:CodeList>",
       "K1", ""},
      {"list in a foreign default namespace",
       "<gc:CodeList xmlns:gc=\"" + GcNs + "\"><SimpleCodeList xmlns=\"" + Other + "\">" + Rows +
           "</SimpleCodeList></gc:CodeList>",
       "K1", ""},
      {"a foreign list is passed over for a later proper one",
       "<gc:CodeList xmlns:gc=\"" + GcNs + "\" xmlns:o=\"" + Other + "\"><o:SimpleCodeList>" + Row("K1", "foreign") +
           "</o:SimpleCodeList><SimpleCodeList>" + Rows + "</SimpleCodeList></gc:CodeList>",
       "K1", "W"},
      {"SimpleValue in a foreign namespace does not count",
       GcList("<Row xmlns:o=\"" + Other +
              "\"><Value ColumnRef=\"code\"><SimpleValue>K1</SimpleValue></Value>"
              "<gc:Value ColumnRef=\"wert\"><o:SimpleValue>foreign</o:SimpleValue></gc:Value></Row>"),
       "K1", ""},
      {"SimpleValue of a Value in no namespace may be in any",
       GcList("<Row xmlns:o=\"" + Other +
              "\"><Value ColumnRef=\"code\"><SimpleValue>K1</SimpleValue></Value>"
              "<Value ColumnRef=\"wert\"><o:SimpleValue>W</o:SimpleValue></Value></Row>"),
       "K1", "W"},
      {"SimpleValue in the Value's namespace counts",
       "<gc:CodeList xmlns:gc=\"" + GcNs +
           "\"><SimpleCodeList><gc:Row><gc:Value ColumnRef=\"code\">"
           "<gc:SimpleValue>K1</gc:SimpleValue></gc:Value><gc:Value ColumnRef=\"wert\"><gc:SimpleValue>W"
           "</gc:SimpleValue></gc:Value></gc:Row></SimpleCodeList></gc:CodeList>",
       "K1", "W"},
  };
  // Foreign elements are skipped without ending the search: a foreign list gives way to a proper
  // one after it. A foreign SimpleValue in the wert cell leaves the name empty although the code
  // matched.
  for (const auto& C : Cases) EXPECT_EQ(Look(C.Xml, C.Code), C.Expected) << C.Name;
}

TEST_F(CodeListTest, ReadsTheEncodingTheFileDeclares) {
  // "Württemberg" in ISO-8859-1, and a UTF-16 file with its byte-order mark.
  EXPECT_EQ(Look("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><L><SimpleCodeList>" + Row("K1", "W\xFCrttemberg") +
                     "</SimpleCodeList></L>",
                 "K1"),
            "Württemberg");
  // There is no XML declaration here, so in the UTF-16 copy the byte-order mark alone tells the
  // reader the encoding.
  const std::string Utf8 = "<L><SimpleCodeList>" + Row("K1", "Gericht") + "</SimpleCodeList></L>";
  std::string Utf16 = "\xFF\xFE";
  // Puts a zero byte after each character, which is little-endian UTF-16 for ASCII text only: L
  // becomes 4C 00. The braces build a string of two characters; parentheses would mean a count and
  // a fill character.
  for (const char Ch : Utf8) Utf16 += std::string{Ch, '\0'};
  EXPECT_EQ(Look(Utf16, "K1"), "Gericht");
}

TEST_F(CodeListTest, NoUsableInputGivesEmptyWithoutOpeningAnything) {
  // Parsing this file would raise an error, so the empty results for a blank code show that the
  // lookup ends before it reads.
  WriteBytes(Path("broken.xml"), "<not xml");
  std::filesystem::create_directories(Path("folder.xml"));
  EXPECT_EQ(FindCodeListValue("", "K1"), "");
  EXPECT_EQ(FindCodeListValue(" \t", "K1"), "");
  EXPECT_EQ(FindCodeListValue(Path("broken.xml"), ""), "");  // blank code: the file is not read
  EXPECT_EQ(FindCodeListValue(Path("broken.xml"), " \r\n"), "");
  // A missing list is no error, and neither is a folder under the list's name. Only a file that
  // exists and cannot be parsed raises one.
  EXPECT_EQ(FindCodeListValue(Path("missing.xml"), "K1"), "");
  EXPECT_EQ(FindCodeListValue(Path("folder.xml"), "K1"), "");
}

TEST_F(CodeListTest, BrokenCellsAndMalformedFilesRaiseTheReadersError) {
  // Left open after the start tag of the wert cell; each case adds the rest. The code cell is
  // sound and matches K1, so the error comes from the cell under test.
  const std::string Cell =
      "<Row><Value ColumnRef=\"code\"><SimpleValue>K1</SimpleValue></Value>"
      "<Value ColumnRef=\"wert\">";
  // A cell with content must hold exactly one text or CDATA node. A comment beside the text makes
  // two nodes, and so does CDATA after text, while a lone comment or processing instruction is one
  // node of the wrong kind. An empty SimpleValue is accepted, as the empty code cell in the first
  // table shows.
  const std::string Single = "Element \"SimpleValue\" does not contain a single text node";
  EXPECT_EQ(ErrorOf(GcList(Cell + "<SimpleValue><b>W</b></SimpleValue></Value></Row>"), "K1"), Single);
  EXPECT_EQ(ErrorOf(GcList(Cell + "<SimpleValue>W<!-- c --></SimpleValue></Value></Row>"), "K1"), Single);
  EXPECT_EQ(ErrorOf(GcList(Cell + "<SimpleValue><!-- c --></SimpleValue></Value></Row>"), "K1"), Single);
  EXPECT_EQ(ErrorOf(GcList(Cell + "<SimpleValue><?pi x?></SimpleValue></Value></Row>"), "K1"), Single);
  EXPECT_EQ(ErrorOf(GcList(Cell + "<SimpleValue>A<![CDATA[B]]></SimpleValue></Value></Row>"), "K1"), Single);
  // The qualified name is reported, and a broken code cell is found before the match is known.
  EXPECT_EQ(ErrorOf("<gc:L xmlns:gc=\"" + GcNs +
                        "\"><SimpleCodeList><Row><Value ColumnRef=\"code\">"
                        "<gc:SimpleValue xmlns:gc=\"" +
                        GcNs + "\"><x/></gc:SimpleValue></Value></Row></SimpleCodeList></gc:L>",
                    "K9"),
            "Element \"gc:SimpleValue\" does not contain a single text node");

  // The first text breaks off inside its first row and the second closes b with c. An empty file
  // counts as malformed too, unlike a missing one.
  const std::string Malformed[] = {
      GcList(Row("K1", "W")).substr(0, 200),
      GcList(Row("K1", "<b>W</c>")),
      "",
      "just text",
  };
  for (const auto& Xml : Malformed) {
    const std::string Message = ErrorOf(Xml, "K1");
    EXPECT_NE(Message, "no error") << Xml;
    // The path must be in the message, so that the user learns which list is damaged.
    EXPECT_THAT(Message, HasSubstr(Path("list.xml"))) << Xml;
  }
  EXPECT_THAT(ErrorOf(GcList(Row("K1", "<b>W</c>")), "K1"), HasSubstr("Start-end tags mismatch"));
}

// The list is read once, yet a list replaced under the same name is seen at once, even when the new
// one is as long as the old and written within the same tick of the file system's clock.
TEST_F(CodeListTest, AReplacedListIsSeenAtOnce) {
  const std::string List = Path("list.xml");
  // The three names are equally long, so the files have the same size and differ only in content;
  // neither size nor a coarse time stamp reveals the change.
  for (const char* Name : {"Gericht A", "Gericht B", "Gericht C"}) {
    WriteBytes(List, GcList(Row("K1", Name)));
    EXPECT_EQ(FindCodeListValue(List, "K1"), Name);
    // Looks again with no write in between, so a repeated lookup on an unchanged list must give
    // the same name.
    EXPECT_EQ(FindCodeListValue(List, "k1"), Name);
  }
  WriteBytes(List, "<broken");
  // ErrorOf writes the same broken bytes to the same path once more before it looks.
  EXPECT_THAT(ErrorOf("<broken", "K1"), HasSubstr(List));
  std::filesystem::remove(List);
  // After the removal the name found earlier must not come back, and the list written next must be
  // found: neither the error nor the absence may be remembered.
  EXPECT_EQ(FindCodeListValue(List, "K1"), "");
  WriteBytes(List, GcList(Row("K1", "Gericht D")));
  EXPECT_EQ(FindCodeListValue(List, "K1"), "Gericht D");
}

TEST(CodeListRealTest, FindsCourtsInThePublishedListBesideTheExecutable) {
  const std::string List = ExecutableDir() + "/codelisten_typ3/GDS.Gerichte.xml";
  // Stops here if the list was not put beside the test program. A missing list gives empty names,
  // so the last expectation below would hold for the wrong reason.
  ASSERT_TRUE(std::filesystem::is_regular_file(List)) << List;
  EXPECT_EQ(FindCodeListValue(List, "K1101"), "Amtsgericht Hamburg");
  // The whole code is compared, not its beginning: K1101M has a row of its own, and K1101X finds
  // nothing although K1101 exists.
  EXPECT_EQ(FindCodeListValue(List, "k1101m"), "Amtsgericht Hamburg, Zentralisierter Bereich Mahnverfahren");
  EXPECT_EQ(FindCodeListValue(List, "9B0000"), "ZZ Test-Baden-Württemberg");
  EXPECT_EQ(FindCodeListValue(List, "K1101X"), "");
}

struct TPartnerCase {
  TEEBPartnerKind Kind;
  std::string Value;
  std::string Expected;
};

TEST(PartnerToTextTest, GivesTheDisplayTextOfEachKind) {
  // A court code is shown as it was passed, so "k1101" keeps its small letter after the name and "
  // K1101" leaves two blanks after the colon. Codes without a name fall back to "Gerichtscode: ".
  // Values of the kind epSonstige come out unchanged, blanks included, and so does the value under
  // the cast kind 9. The named courts need the published list beside the test program.
  const TPartnerCase Cases[] = {
      {TEEBPartnerKind::epGericht, "K1101", "Amtsgericht Hamburg (K1101)"},
      {TEEBPartnerKind::epGericht, "k1101", "Amtsgericht Hamburg (k1101)"},
      {TEEBPartnerKind::epGericht, "X999", "Gerichtscode: X999"},
      {TEEBPartnerKind::epGericht, " K1101", "Gerichtscode:  K1101"},
      {TEEBPartnerKind::epGericht, "", "Gerichtscode: "},
      {TEEBPartnerKind::epRvTraeger, "12", "RV-Träger: 12"},
      {TEEBPartnerKind::epFinanzbehoerde, "2301", "Finanzbehörde: 2301"},
      {TEEBPartnerKind::epFinanzbehoerde, "", "Finanzbehörde: "},
      {TEEBPartnerKind::epSonstige, " Kanzlei Dr. Groß ", " Kanzlei Dr. Groß "},
      {static_cast<TEEBPartnerKind>(9), "K1101", "K1101"},
  };
  for (const auto& C : Cases) {
    // The third member is the same in every case and must not appear in any display text.
    TEEBPartner P{C.Kind, C.Value, "3.6"};
    EXPECT_EQ(PartnerToText(P), C.Expected) << static_cast<int>(C.Kind) << " " << C.Value;
  }
}

// The list is looked for beside the running program only, never in the working folder.
class PartnerBesideExecutableTest : public TTempDirTest {
protected:
  void SetUp() override {
    EEB_SKIP_ON_WINDOWS("a POSIX shell to start the probe from another folder");
    // This override replaces the SetUp of the base class, so that one has to be called here.
    TTempDirTest::SetUp();
  }
  // Copies the probe to AFolder, starts it from cwd and gives back its output. ACodes goes to the
  // shell as it stands, so callers must quote where needed: '' passes an empty code. A list meant
  // to be found has to be written to AFolder beforehand.
  std::string RunProbe(const std::string& AFolder, const std::string& ACodes) {
    std::filesystem::create_directories(Path(AFolder));
    // Throws if the target exists, so a test can call RunProbe only once for each folder.
    std::filesystem::copy_file(EEB_PARTNER_PROBE, Path(AFolder + "/probe"));
    // Run from a folder that holds a list of its own, to show it is not used.
    WriteBytes(Path("cwd/codelisten_typ3/GDS.Gerichte.xml"), GcList(Row("K1101", "aus dem Arbeitsordner")));
    const auto R = RunCommand("cd " + Quoted(Path("cwd")) + " && " + Quoted(Path(AFolder + "/probe")) + " " + ACodes);
    // The probe catches its errors, prints them and still returns 0. Another exit code therefore
    // means that it did not run properly; errors have to be looked for in the output.
    EXPECT_EQ(R.ExitCode, 0) << R.Output;
    return R.Output;
  }
  // The probe's first line: its own folder, as the system resolves it.
  std::string BinLine() const { return std::filesystem::canonical(Path("bin")).string() + "\n"; }
};

TEST_F(PartnerBesideExecutableTest, WithoutAListCourtsShowTheirCode) {
  const std::string Out = RunProbe("bin", "K1101 ''");
  // Had the list in the working folder been used, the second line would read "aus dem
  // Arbeitsordner (K1101)".
  EXPECT_EQ(Out, BinLine() + "Gerichtscode: K1101\nGerichtscode: \n");
}

TEST_F(PartnerBesideExecutableTest, UsesTheListBesideTheProgram) {
  WriteBytes(Path("bin/codelisten_typ3/GDS.Gerichte.xml"), GcList(Row("K1101", "Testgericht")));
  const std::string Out = RunProbe("bin", "K1101 K2");
  EXPECT_EQ(Out, BinLine() + "Testgericht (K1101)\nGerichtscode: K2\n");
}

TEST_F(PartnerBesideExecutableTest, AMalformedListBesideTheProgramIsAnError) {
  WriteBytes(Path("bin/codelisten_typ3/GDS.Gerichte.xml"), "<broken");
  const std::string Out = RunProbe("bin", "K1101 ''");
  // The line break in front makes sure the error stands on a line of its own after the folder. The
  // probe handles each code separately, so the second one is still answered.
  EXPECT_THAT(Out, HasSubstr("\nerror: "));
  EXPECT_THAT(Out, ::testing::EndsWith("\nGerichtscode: \n"));  // an empty code does not open the list
}

// The whole creation with that list: the return message is written, the report fails with the
// reader's error and leaves no file behind.
TEST_F(PartnerBesideExecutableTest, AMalformedListFailsOnlyTheReport) {
  WriteBytes(Path("bin/codelisten_typ3/GDS.Gerichte.xml"), "<broken");
  const std::string Sample = TestDataPath("samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
  // With the program name these make five arguments, which is what sends the probe into its
  // creation branch.
  const std::string Out = RunProbe("bin", "--create " + Quoted(Sample) + " " + Quoted(Path("out/antwort.xml")) + " " +
                                              Quoted(Path("out/antwort.pdf")));
  EXPECT_THAT(Out, HasSubstr("error: "));
  EXPECT_THAT(Out, HasSubstr("GDS.Gerichte.xml"));
  // The message begins with the UTF-8 byte-order mark and the XML declaration: it was written
  // although the report failed.
  EXPECT_THAT(ReadBytes(Path("out/antwort.xml")), ::testing::StartsWith("\xEF\xBB\xBF<?xml"));
  EXPECT_THAT(Listing(), HasSubstr("\nout\nout/antwort.xml\n"));
  EXPECT_FALSE(std::filesystem::exists(Path("out/antwort.pdf")));
}

// Used for both conversions. Where no date is recognised, Expected equals Input, because such text
// is handed back unchanged.
struct TDateCase {
  const char* Input;
  const char* Expected;
};

TEST(GermanDateTest, IsoDateToGermanDate) {
  // A date needs at least ten characters with hyphens in fifth and eighth place; the first ten are
  // rearranged and the rest is dropped. So "2024-03-1€x" takes "1€" as its day and loses the x.
  // "ääää-03-1" has nine characters but 13 bytes, so counting bytes would wrongly accept it.
  const TDateCase Cases[] = {
      {"2024-03-15", "15.03.2024"},
      {"2024-03-15T10:30:00", "15.03.2024"},
      {"abcd-ef-gh", "gh.ef.abcd"},  // the digits are not tested
      {"2024-03-1", "2024-03-1"},
      {"15.03.2024", "15.03.2024"},
      {"2024/03/15", "2024/03/15"},
      {"", ""},
      // Characters, not bytes: "ä" and "€" count one each and are never cut.
      {"ää24-03-15", "15.03.ää24"},
      {"2024-03-1€x", "1€.03.2024"},
      {"ääää-03-1", "ääää-03-1"},
      {"2024–03-15", "2024–03-15"},  // an en dash is not a hyphen
  };
  for (const auto& C : Cases) EXPECT_EQ(IsoDateToGermanDate(C.Input), C.Expected) << C.Input;
}

TEST(GermanDateTest, IsoDateTimeToGermanDateTime) {
  // The time is added only when 16 characters are there: "2024-03-15T10:3" has 15 and gives the
  // date alone. Seconds and zone are dropped without conversion, so 09:30:00Z stays 09:30. The
  // separator may be T or a blank, and a date already in German form keeps its shape and still
  // gets its time.
  const TDateCase Cases[] = {
      {"2024-03-15T10:30:00.000+01:00", "15.03.2024, 10:30 Uhr"},
      {"2024-03-15T09:30:00Z", "15.03.2024, 09:30 Uhr"},
      {"2024-03-15 23:59", "15.03.2024, 23:59 Uhr"},
      {"2024-03-15T10", "15.03.2024"},
      {"2024-03-15T10:3", "15.03.2024"},
      {"2024-03-15", "15.03.2024"},
      {"15.03.2024 10:30", "15.03.2024, 10:30 Uhr"},
      {"2024-03-1", "2024-03-1"},
      {"", ""},
      {"2024-03-15T1ä:3ö", "15.03.2024, 1ä:3ö Uhr"},
      {"ä024-03-15Tää:ää", "15.03.ä024, ää:ää Uhr"},
      {"ä024-03-15Tää:ä", "15.03.ä024"},
  };
  for (const auto& C : Cases) EXPECT_EQ(IsoDateTimeToGermanDateTime(C.Input), C.Expected) << C.Input;
}

}  // namespace
}  // namespace eeb::test
