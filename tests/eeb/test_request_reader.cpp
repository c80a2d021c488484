/*
 * Checks how a court's request file is turned into a TEEBRequestData, from the small look-up
 * functions on a pugixml tree up to whole files and samples. Most whole-file tests build XML text
 * from snippets, write it to a temporary folder and load it from there, because the loader takes a
 * path; the outcome is either the filled record or the exact error message. Expected messages
 * matter as much as values, since they show which check comes first. At the end, the collecting of
 * report items is compared on random trees with a plain recursive rule written out here.
 */
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include "eeb/uEEBService.h"
#include "tests/eeb/EebTestSupport.h"
#include "tests/eeb/XmlCases.h"

namespace eeb::test {
namespace {

using ::testing::HasSubstr;

// These two snippets are the least a request needs to load: an id inside the header and a flag
// that says true. Tests leave one out when its absence is the point.
const std::string IdLine = "<tns:eigeneNachrichtenID>4f1c7a52-0001</tns:eigeneNachrichtenID>";
const std::string FlagTrue = "<tns:ruecksendungEEB.erforderlich>true</tns:ruecksendungEEB.erforderlich>";

// A request with the given header content and body; the body comes after the header.
std::string Request(const std::string& AKopf, const std::string& ABody = FlagTrue) {
  // The declaration ends with the first line break, and the test with the Latin-1 declaration
  // relies on that to cut it off and put another in its place.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<tns:nachricht xmlns:tns=\"http://www.xjustiz.de\">\n"
         "  <tns:nachrichtenkopf>\n    " +
         AKopf + "\n  </tns:nachrichtenkopf>\n  " + ABody + "\n</tns:nachricht>\n";
}

// The text is inserted as it is, without escaping, so a test can also place a comment inside the
// flag.
std::string Flag(const std::string& AText) {
  return "<tns:ruecksendungEEB.erforderlich>" + AText + "</tns:ruecksendungEEB.erforderlich>";
}

// By default pugixml drops comments and processing instructions. They are kept here as nodes
// because they break the rule of the single text.
constexpr unsigned TreeOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

// ---------------------------------------------------------------------------------------------
// Navigation helpers

TEST(RequestNavigation, LocalNameDropsPrefixAndOneRoleStem) {
  // First the prefix up to the first colon goes, then one leading "absender." or "empfaenger." in
  // any letter case. "Empfaenger.absender.code" therefore keeps "absender.code". A role at the
  // end, as in "aktenzeichen.absender", or without a dot stays, so those names remain distinct.
  const struct {
    const char* Qualified;
    const char* Local;
  } Cases[] = {
      {"tns:absender.gericht", "gericht"},
      {"empfaenger.rvTraeger", "rvTraeger"},
      {"tns:auswahl_absender", "auswahl_absender"},
      {"aktenzeichen.absender", "aktenzeichen.absender"},
      {"x:ABSENDER.Gericht", "Gericht"},
      {"Empfaenger.absender.code", "absender.code"},
      {"a:b:c", "b:c"},
      {"absender", "absender"},
  };
  for (const auto& C : Cases) {
    pugi::xml_document Doc;
    // The element is made directly in the tree, so the name reaches LocalNameOf exactly as the row
    // gives it.
    Doc.append_child(C.Qualified);
    EXPECT_EQ(LocalNameOf(Doc.first_child()), C.Local) << C.Qualified;
  }
  // An empty node has an empty name, so callers can pass on the result of a failed search without
  // checking it.
  EXPECT_EQ(LocalNameOf(pugi::xml_node()), "");
}

TEST(RequestNavigation, SearchesArePreorderFromTheStartElementAndNeverCreateNodes) {
  pugi::xml_document Doc;
  ASSERT_TRUE(
      Doc.load_string("<r><!--c--><a><X:Ziel n='1'><ziel n='2'/></X:Ziel></a><ziel n='3'/>text</r>", TreeOptions));
  const pugi::xml_node R = Doc.document_element();
  // The match n='1' lies deeper than n='3' but comes earlier in the document, and it comes before
  // n='2' inside it. A search level by level would return 3.
  EXPECT_STREQ(FindNodeByLocalName(R, "ZIEL").attribute("n").value(), "1");
  // The search tests the start element itself before its children.
  EXPECT_EQ(FindNodeByLocalName(R, "r"), R);
  EXPECT_FALSE(FindNodeByLocalName(R, "fehlt"));
  EXPECT_FALSE(FindNodeByLocalName(pugi::xml_node(), "r"));
  // Direct children only, non-elements skipped.
  EXPECT_STREQ(FindDirectChildByLocalName(R, "ziel").attribute("n").value(), "3");
  EXPECT_STREQ(FirstElementChild(R).name(), "a");
  // The node handed over is the inner "ziel" with n='2', which has no children.
  EXPECT_FALSE(FirstElementChild(FindNodeByLocalName(R, "ziel").first_child()));
  EXPECT_FALSE(FindDirectChildByLocalName(pugi::xml_node(), "a"));
  // A missing child and an empty node both read as an empty text, not as an error; only a child
  // that is there can break the text rule.
  EXPECT_EQ(ChildTextByLocalName(R, "fehlt"), "");
  EXPECT_EQ(CodeOrTextByLocalName(pugi::xml_node(), "a"), "");
  EXPECT_FALSE(IsEEBRequiredNode(pugi::xml_node()));
  EXPECT_FALSE(FindNodeByLocalName(R, "fehlt").parent());  // still none after all those look-ups
}

TEST(RequestNavigation, SingleTextRule) {
  // An element may be empty or hold exactly one node of text or CDATA. A comment, an instruction,
  // a child element or a second piece of text breaks the rule, even where the characters could be
  // joined. Trimming touches the ends only, so the tab inside "Wert\tmit Innenraum" stays.
  const struct {
    const char* Xml;
    const char* Text;  // nullptr: the rule is broken
  } Cases[] = {
      {"<t:e/>", ""},
      {"<t:e>\x01 Wert\tmit Innenraum \r\n</t:e>", "Wert\tmit Innenraum"},
      {"<t:e><![CDATA[ <roh> ]]></t:e>", "<roh>"},
      {"<t:e>\xC2\xA0nbsp\xC2\xA0</t:e>", "\xC2\xA0nbsp\xC2\xA0"},  // only U+0000..U+0020 are trimmed
      {"<t:e>a<!--c--></t:e>", nullptr},
      {"<t:e><!--c--></t:e>", nullptr},
      {"<t:e><?pi x?></t:e>", nullptr},
      {"<t:e><c>x</c></t:e>", nullptr},
      {"<t:e>a<![CDATA[b]]></t:e>", nullptr},
  };
  for (const auto& C : Cases) {
    pugi::xml_document Doc;
    ASSERT_TRUE(Doc.load_string(C.Xml, TreeOptions)) << C.Xml;
    if (C.Text) {
      EXPECT_EQ(TextOfNode(Doc.document_element()), C.Text) << C.Xml;
    } else {
      try {
        TextOfNode(Doc.document_element());
        // Reached only if the text was read although the rule is broken; without it such a row
        // would pass unnoticed.
        ADD_FAILURE() << "no error for " << C.Xml;
      } catch (const Exception& E) {
        // The message names the element with its prefix, as written in the file, not by its local
        // name.
        EXPECT_STREQ(E.what(), "Element \"t:e\" does not contain a single text node");
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Reading whole requests

class RequestReader : public TTempFolderTest {
protected:
  // Errors leave this function as exceptions and so fail the test; tests that expect an error use
  // LoadError, which gives its text, or "" when the file loads.
  TEEBRequestData Load(const std::string& ABytes) { return LoadRequestDataFromFile(WriteFile("request.xml", ABytes)); }
};

TEST_F(RequestReader, AnyFlagThatSaysTrueAsks) {
  // After trimming, only "1" and "true" in any letter case ask for an answer; "yes", "ja" and an
  // empty flag do not. One flag that asks is enough, wherever it stands among others that do not.
  const struct {
    std::string Body;
    bool Asked;
  } Cases[] = {
      {Flag("true"), true},
      {Flag("TRUE"), true},
      {Flag(" \tTrue\n "), true},
      {Flag("1"), true},
      {Flag("false"), false},
      {Flag("0"), false},
      {Flag("yes"), false},
      {Flag("ja"), false},
      {Flag(""), false},
      {"<tns:x/>", false},
      {Flag("false") + Flag("true"), true},
      {Flag("true") + Flag("false"), true},
      {Flag("false") + Flag("0") + Flag("nein"), false},
      {"<tns:RUECKSENDUNGEEB.ERFORDERLICH>1</tns:RUECKSENDUNGEEB.ERFORDERLICH>", true},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(LoadError(Request(IdLine, C.Body)),
              C.Asked ? "" : "Für diese Nachricht ist kein elektronisches Empfangsbekenntnis angefordert.")
        << C.Body;
  }
}

// Courts flag each document; earlier documents often say false while a later one asks.
TEST_F(RequestReader, AFlagOnALaterDocumentAsksForTheWholeMessage) {
  const auto Dokument = [](const std::string& ANr, const std::string& AFlag) {
    return "<tns:dokument><tns:nummerImUebergeordnetenContainer>" + ANr + "</tns:nummerImUebergeordnetenContainer>" +
           Flag(AFlag) + "</tns:dokument>";
  };
  // The file's first inner flag is that of document 1, false, so the file is not listed. The part
  // file's first is that of document 3, true, so it is listed, and its number 3 is taken from that
  // document as well. With no class given, the element's own name stands in its place.
  const TEEBRequestData D =
      Load(Request(IdLine, "<tns:akte>" + Dokument("1", "false") + Dokument("2", "false") + "<tns:teilakte>" +
                               Dokument("3", "true") + "</tns:teilakte></tns:akte>"));
  // The file and part file answer by their first inner flag; only the asked document is listed.
  EXPECT_EQ(D.ReportItems, (std::vector<TEEBReportItem>{{"3", "teilakte", "", ""}, {"3", "dokument", "", ""}}));
}

TEST_F(RequestReader, HeaderFoundByLocalNameWhateverPrefixAndCase) {
  for (const char* Name : {"tns:nachrichtenkopf", "nachrichtenkopf", "x:NACHRICHTENKOPF"}) {
    // No prefix is declared here. pugixml does not resolve namespaces, so a name is compared only
    // by what follows its prefix.
    const std::string Xml = std::string("<r>") + FlagTrue + "<" + Name + ">" + IdLine + "</" + Name + "></r>";
    EXPECT_EQ(Load(Xml).OriginalOwnMessageID, "4f1c7a52-0001") << Name;
  }
}

TEST_F(RequestReader, PartnersOfTheOldHeader) {
  // The first element in the choice decides the kind by its local name; an unknown one such as
  // "polizeibehoerde" becomes epSonstige. The value is the trimmed text of a direct "code" child,
  // or else the element's own text. The list version is taken untrimmed and only from an attribute
  // without a prefix, so tns:listVersionID leaves it empty. Of two elements the second is ignored.
  const struct {
    std::string Choice;
    TEEBPartner Expected;
  } Cases[] = {
      {"<tns:absender.gericht listVersionID=\"3.2\"><code> K1101 </code></tns:absender.gericht>",
       {TEEBPartnerKind::epGericht, "K1101", "3.2"}},
      {"<tns:empfaenger.rvTraeger><code>02</code></tns:empfaenger.rvTraeger>",
       {TEEBPartnerKind::epRvTraeger, "02", ""}},
      {"<absender.finanzbehoerde listVersionID=\" 1.0 \"><code>2301</code></absender.finanzbehoerde>",
       {TEEBPartnerKind::epFinanzbehoerde, "2301", " 1.0 "}},
      {"<tns:absender.sonstige> Max &amp; Moritz </tns:absender.sonstige>",
       {TEEBPartnerKind::epSonstige, "Max & Moritz", ""}},
      {"<tns:GERICHT tns:listVersionID=\"3.2\"><code>K1101</code></tns:GERICHT>",
       {TEEBPartnerKind::epGericht, "K1101", ""}},
      {"<!--kein Partner-->", {}},
      {"<tns:absender.gericht><code>A</code></tns:absender.gericht><tns:absender.gericht><code>B</code></"
       "tns:absender.gericht>",
       {TEEBPartnerKind::epGericht, "A", ""}},
      {"<tns:polizeibehoerde><code>P1</code></tns:polizeibehoerde>", {TEEBPartnerKind::epSonstige, "P1", ""}},
  };
  for (const auto& C : Cases) {
    const TEEBRequestData D = Load(Request(IdLine + "<tns:auswahl_absender>" + C.Choice + "</tns:auswahl_absender>"));
    EXPECT_EQ(D.AbsenderHin, C.Expected) << C.Choice;
    // A sender must not show up as the recipient too.
    EXPECT_EQ(D.EmpfaengerHin, TEEBPartner{}) << C.Choice;
  }
  // Without any partner block the record keeps its default partner, and the file still loads.
  EXPECT_EQ(Load(Request(IdLine)).AbsenderHin, TEEBPartner{});
}

TEST_F(RequestReader, PartnerWithoutDirectCodeButWithChildrenBreaksTheTextRule) {
  // The code sits one level too deep to count, so the reader turns to the element's own text and
  // finds a child element there. The result is an error, not a partner with an empty value.
  EXPECT_EQ(LoadError(Request(IdLine + "<tns:auswahl_empfaenger><tns:empfaenger.gericht><x><code>K1</code></x>"
                                       "</tns:empfaenger.gericht></tns:auswahl_empfaenger>")),
            "Element \"tns:empfaenger.gericht\" does not contain a single text node");
}

// The header of XJustiz 3.6 names the blocks absender and empfaenger; those of earlier versions win.
TEST_F(RequestReader, HeaderOfVersion36AndOldNamesFirst) {
  // In this header the id stands inside the sender's block and not directly under the header, and
  // it must be found there too.
  const std::string Absender36 =
      "<tns:absender><tns:informationen><tns:auswahl_kommunikationspartner>"
      "<tns:gericht listVersionID=\"3.6\"><code>K1101</code></tns:gericht>"
      "</tns:auswahl_kommunikationspartner></tns:informationen>"
      "<tns:aktenzeichen> 1 C 23/24 </tns:aktenzeichen>" +
      IdLine + "</tns:absender>";
  // The recipient offers two partners, of which the first counts, and has its file number one
  // level deeper than the sender, below a choice element.
  const std::string Empfaenger36 =
      "<tns:empfaenger><tns:informationen><tns:auswahl_kommunikationspartner>"
      "<tns:sonstige>Max Mustermann</tns:sonstige><tns:gericht><code>X</code></tns:gericht>"
      "</tns:auswahl_kommunikationspartner></tns:informationen>"
      "<tns:auswahl_aktenzeichen><tns:aktenzeichen.freitext>AZ-1</tns:aktenzeichen.freitext></tns:auswahl_aktenzeichen>"
      "</tns:empfaenger>";
  const TEEBPartner Court{TEEBPartnerKind::epGericht, "K1101", "3.6"};
  const TEEBPartner Person{TEEBPartnerKind::epSonstige, "Max Mustermann", ""};
  // The fallback to the new names depends on whether the old element is there, not on whether it
  // has content: an empty aktenzeichen.absender gives "" although the new block says "1 C 23/24".
  // Partners and file numbers are decided separately, so one header can mix both sources.
  const struct {
    std::string Kopf;
    TEEBPartner Absender, Empfaenger;
    std::string AzAbsender, AzEmpfaenger;
  } Cases[] = {
      {Absender36 + Empfaenger36, Court, Person, "1 C 23/24", "AZ-1"},
      // Old names present, even empty, keep their values.
      {"<tns:aktenzeichen.absender/><tns:aktenzeichen.empfaenger>ALT</tns:aktenzeichen.empfaenger>"
       "<tns:auswahl_absender/><tns:auswahl_empfaenger><tns:empfaenger.rvTraeger><code>02</code></"
       "tns:empfaenger.rvTraeger>"
       "</tns:auswahl_empfaenger>" +
           Absender36 + Empfaenger36,
       {},
       {TEEBPartnerKind::epRvTraeger, "02", ""},
       "",
       "ALT"},
      // Each name falls back on its own.
      {"<tns:aktenzeichen.empfaenger>ALT</tns:aktenzeichen.empfaenger>" + Absender36 + Empfaenger36, Court, Person,
       "1 C 23/24", "ALT"},
      // Only direct children count on the new path.
      {"<tns:x>" + Absender36 + Empfaenger36 + "</tns:x>", {}, {}, "", ""},
      {"<tns:absender><tns:x><tns:aktenzeichen>tief</tns:aktenzeichen></tns:x>" + IdLine +
           "</tns:absender>"
           "<tns:empfaenger><tns:auswahl_aktenzeichen><tns:aktenzeichen.neu>true</tns:aktenzeichen.neu>"
           "</tns:auswahl_aktenzeichen></tns:empfaenger>",
       {},
       {},
       "",
       ""},
  };
  for (const auto& C : Cases) {
    TEEBRequestData D;
    // A header without an id is refused as a whole, before there is anything to compare, so one is
    // put in front where the row brings none. The assertion around the load lets a refused row
    // print its header.
    ASSERT_NO_THROW(D = Load(Request(C.Kopf.find(IdLine) == std::string::npos ? IdLine + C.Kopf : C.Kopf))) << C.Kopf;
    EXPECT_EQ(D.AbsenderHin, C.Absender) << C.Kopf;
    EXPECT_EQ(D.EmpfaengerHin, C.Empfaenger) << C.Kopf;
    EXPECT_EQ(D.AktenzeichenAbsenderHin, C.AzAbsender) << C.Kopf;
    EXPECT_EQ(D.AktenzeichenEmpfaengerHin, C.AzEmpfaenger) << C.Kopf;
  }
}

TEST_F(RequestReader, NewHeaderReadsRunBeforeTheMissingIdIsReported) {
  // This header has two faults, the child element in the file number and the missing id. The first
  // is reported, so the check for the id has to stay behind the reading of the header's fields.
  EXPECT_EQ(LoadError(Request("<tns:absender><tns:aktenzeichen><b>x</b></tns:aktenzeichen></tns:absender>")),
            "Element \"tns:aktenzeichen\" does not contain a single text node");
}

TEST_F(RequestReader, ReportItems) {
  const auto Doc = [](const std::string& AName, const std::string& AInner) {
    return "<tns:" + AName + ">" + AInner + "</tns:" + AName + ">";
  };
  // Class, display name and file name are read from this container, and only where it is a direct
  // child of the object.
  const auto Fach = [](const std::string& AInner) {
    return "<tns:xjustiz.fachspezifischeDaten>" + AInner + "</tns:xjustiz.fachspezifischeDaten>";
  };
  // The blanks around the number show that it is trimmed: the rows expect "1".
  const std::string Nr1 = "<tns:nummerImUebergeordnetenContainer> 1 </tns:nummerImUebergeordnetenContainer>";
  const std::string Nr2 = "<tns:nummerImUebergeordnetenContainer>2</tns:nummerImUebergeordnetenContainer>";
  const std::string Datum = "<tns:datumDesSchreibens>2024-03-14</tns:datumDesSchreibens>";
  // Items list number, class, date, display name and file name in that order. The class falls back
  // step by step: code of the class, its text, the document type, and last the element's name as
  // written, which is why "Dokument" keeps its capital. An empty display name takes the file name,
  // so "a.pdf" appears twice; the other way round nothing is filled in.
  const struct {
    const char* What;
    std::string Body;
    std::vector<TEEBReportItem> Items;
  } Cases[] = {
      {"a file with a flagged document gives both, file first, its values from inside",
       Doc("akte", Doc("dokument", Nr1 + Datum + Fach("<tns:anzeigename>Brief</tns:anzeigename>" + Flag("true"))) +
                       Doc("dokument", Nr2 + Fach(Flag("true")))),
       {{"1", "akte", "2024-03-14", ""}, {"1", "dokument", "2024-03-14", "Brief"}, {"2", "dokument", "", ""}}},
      {"a file whose first inner flag is false is left out, its flagged later document not",
       Doc("akte", Doc("dokument", Nr1 + Flag("false")) + Doc("teilakte", Nr2 + Flag("1"))),
       {{"2", "teilakte", "", ""}}},
      {"class code, else class text, else type; empty display name falls back to the file name",
       Doc("dokument", Fach("<tns:dokumentklasse><code> 001 </code></tns:dokumentklasse>"
                            "<tns:anzeigename/><tns:dateiname> a.pdf </tns:dateiname>" +
                            Flag("true"))) +
           Doc("dokument", Fach("<tns:dokumentklasse>Klasse</tns:dokumentklasse>" + Flag("true"))) +
           Doc("dokument",
               Fach("<tns:dokumentklasse/><tns:dokumententyp><code>T9</code></tns:dokumententyp>" + Flag("true"))),
       {{"", "001", "", "a.pdf", "a.pdf"}, {"", "Klasse", "", ""}, {"", "T9", "", ""}}},
      {"the first file's name is kept beside the display name; a document without files has none",
       Doc("dokument", Fach("<tns:anzeigename>Brief</tns:anzeigename>"
                            "<tns:datei><tns:dateiname> brief.pdf </tns:dateiname></tns:datei>"
                            "<tns:datei><tns:dateiname>brief.xml</tns:dateiname></tns:datei>" +
                            Flag("true"))) +
           Doc("dokument", Fach("<tns:anzeigename>Anlage</tns:anzeigename>" + Flag("true"))),
       {{"", "dokument", "", "Brief", "brief.pdf"}, {"", "dokument", "", "Anlage", ""}}},
      {"details deeper than a direct child are not used",
       Doc("dokument", "<tns:x>" +
                           Fach("<tns:anzeigename>A</tns:anzeigename><tns:dokumentklasse>K</tns:dokumentklasse>") +
                           "</tns:x>" + Flag("true")),
       {{"", "dokument", "", ""}}},
      {"only akte, teilakte and dokument are candidates, in any letter case",
       Doc("schriftgutobjekt", Flag("true")) + Doc("dokumente", Flag("true")) + Doc("Dokument", Flag("true")),
       {{"", "Dokument", "", ""}}},
      {"the element that holds the items is no candidate itself", Flag("true"), {}},
  };
  for (const auto& C : Cases) {
    // The flag in front makes the message as a whole ask for an answer, so a row can also test
    // objects that are not flagged. It sits directly below the root, outside every object, and so
    // lists none.
    const TEEBRequestData D = Load(Request(IdLine, Flag("true") + C.Body));
    EXPECT_EQ(D.ReportItems, C.Items) << C.What;
  }
}

TEST_F(RequestReader, OtherFieldsAndWhereTheyAreSearched) {
  // The time and the id are given in the header, the short title in the body, where it occurs
  // twice at different depths.
  const TEEBRequestData D = Load(Request(
      "<tns:erstellungszeitpunkt> 2024-03-14T10:12:00 </tns:erstellungszeitpunkt>\n"
      "<tns:eigeneNachrichtenID>\n  <![CDATA[ id-aus-cdata ]]>\n</tns:eigeneNachrichtenID>",
      Flag("true") + "<tns:a><tns:kurzrubrum>Erst</tns:kurzrubrum></tns:a><tns:kurzrubrum>Zweit</tns:kurzrubrum>"));
  EXPECT_EQ(D.ErstellungszeitpunktHin, "2024-03-14T10:12:00");
  EXPECT_EQ(D.OriginalOwnMessageID, "id-aus-cdata");  // white space around the CDATA section is dropped
  // The nested title wins because it comes first in the document; depth plays no part.
  EXPECT_EQ(D.Kurzrubrum, "Erst");
  // A field that does not occur is an empty string and no reason to refuse the file.
  EXPECT_EQ(D.AktenzeichenAbsenderHin, "");
}

TEST_F(RequestReader, AsciiFileDeclaringLatin1ReadsAsUtf8) {
  const std::string Xml = Request(IdLine);
  // The text from the first line break on is kept and gets a different declaration in front. All
  // its bytes are ASCII and mean the same in both encodings, so the declaration alone must not
  // lead to a refusal.
  EXPECT_EQ(LoadError("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Xml.substr(Xml.find('\n'))), "");
  // A byte order mark at the start is skipped and changes nothing in what is read.
  EXPECT_EQ(Load("\xEF\xBB\xBF" + Xml).OriginalOwnMessageID, Load(Xml).OriginalOwnMessageID);
}

// Each row breaks the file one step later than the row before.
TEST_F(RequestReader, FailureOrder) {
  const struct {
    const char* What;
    std::string Bytes;
    std::string Message;
  } Cases[] = {
      {"not UTF-8", "\xEF\xBB\xBF<r>\xE4</r>",
       "Die Datei „request.xml“ ist nicht in UTF-8 gespeichert, wie es Nachrichten des Gerichts sind, sondern etwa "
       "in Latin-1 oder Windows-1252. Bitte wählen Sie die unveränderte Datei xjustiz_nachricht.xml aus der "
       "Nachricht des Gerichts; laden Sie sie notfalls noch einmal herunter. (Byte 0xE4 in Zeile 1)"},
      {"blank", "\xEF\xBB\xBF \r\n\t\x01", "Die XJustiz-Datei ist leer."},
      {"malformed", "<r>\r\n  <a>ü</b>\r\n</r>",
       "Die Datei ist kein gültiges XML: Start- und End-Tag passen nicht zusammen, oder ein Element ist nicht "
       "abgeschlossen, Zeile 2."},
      {"no element", "<?xml version=\"1.0\"?>\n<!-- leer --><?pi x?>\n",
       "Die XJustiz-Datei enthält kein Root-Element."},
      {"no flag", "<r><tns:nachrichtenkopf>" + IdLine + "</tns:nachrichtenkopf></r>",
       "Für diese Nachricht ist kein elektronisches Empfangsbekenntnis angefordert."},
      {"flag breaks the text rule", "<r>" + Flag("<!--x-->true") + "</r>",
       "Element \"tns:ruecksendungEEB.erforderlich\" does not contain a single text node"},
      {"no header", "<r>" + FlagTrue + "<tns:eigeneNachrichtenID>x</tns:eigeneNachrichtenID></r>",
       "XJustiz-Nachrichtenkopf nicht gefunden."},
      {"a text read breaks the rule before the id is missed",
       Request("<tns:aktenzeichen.empfaenger>a<!--b--></tns:aktenzeichen.empfaenger>"),
       "Element \"tns:aktenzeichen.empfaenger\" does not contain a single text node"},
      {"a report item breaks the rule",
       Request("", FlagTrue + "<tns:dokument>" + FlagTrue +
                       "<tns:datumDesSchreibens><x/></tns:datumDesSchreibens></tns:dokument>"),
       "Element \"tns:datumDesSchreibens\" does not contain a single text node"},
      {"id missing", Request(""), "Die ursprüngliche eigeneNachrichtenID fehlt im hinlaufenden eEB."},
      {"id blank", Request("<tns:eigeneNachrichtenID> \t </tns:eigeneNachrichtenID>"),
       "Die ursprüngliche eigeneNachrichtenID fehlt im hinlaufenden eEB."},
      {"id outside the header", Request("", FlagTrue + IdLine),
       "Die ursprüngliche eigeneNachrichtenID fehlt im hinlaufenden eEB."},
  };
  for (const auto& C : Cases) EXPECT_EQ(LoadError(C.Bytes), C.Message) << C.What;

  // A file of no bytes gets the same message as one with nothing but blanks.
  EXPECT_EQ(LoadError(""), "Die XJustiz-Datei ist leer.");
  // A blank path is reported as no file given, not as a file that was not found.
  for (const char* Blank : {"", " ", "\t\r\n"}) {
    try {
      LoadRequestDataFromFile(Blank);
      ADD_FAILURE();
    } catch (const EEEBServiceError& E) {
      EXPECT_STREQ(E.what(), "Keine Eingabedatei übergeben.");
    }
  }
  // The intact request loads without an error, so the refusals above come from the fault in each
  // row and not from the frame around it.
  EXPECT_EQ(LoadError(Request(IdLine)), "");
  try {
    // A folder exists but cannot be read as a file; it gets its own message with the path.
    LoadRequestDataFromFile(Dir.string());
    ADD_FAILURE();
  } catch (const EEEBServiceError& E) {
    EXPECT_EQ(E.what(), Dir.string() + " ist ein Ordner, keine Datei.");
  }
  // The second name differs from the existing file only by a blank at its end. The path is used as
  // given, so it must not lead to "request.xml", and the message repeats it unchanged.
  for (const std::string& Missing : {Path("fehlt.xml"), Path("request.xml ")}) {
    WriteFile("request.xml", Request(IdLine));
    try {
      LoadRequestDataFromFile(Missing);
      ADD_FAILURE() << Missing;
    } catch (const EEEBServiceError& E) {
      EXPECT_EQ(E.what(), "XJustiz-Datei nicht gefunden: " + Missing);
    }
  }
}

TEST_F(RequestReader, XmlThatIsNotWellFormedIsRefusedWithItsLine) {
  // Reason and line are both part of the expected text, so a fault that is found but placed in the
  // wrong line fails too.
  for (const TMalformedCase& C : MalformedCases())
    EXPECT_EQ(LoadError(C.Bytes),
              "Die Datei ist kein gültiges XML: " + C.Reason + ", Zeile " + std::to_string(C.Line) + ".")
        << C.What;
}

TEST_F(RequestReader, DocumentTypeDeclarationsAreRefusedUnread) {
  // The message is the same for every kind of declaration and carries no line number.
  for (const TDoctypeCase& C : DoctypeCases())
    EXPECT_EQ(LoadError(C.Bytes),
              "Die Datei enthält eine Dokumenttyp-Deklaration (DTD); Nachrichten des Gerichts enthalten keine.")
        << C.What;
}

TEST_F(RequestReader, ReferencesAndLineEndsResolveAsXmlDefines) {
  // What the table writes as element content is read back through the short title.
  for (const TResolvedCase& C : ResolvedCases())
    EXPECT_EQ(Load(RequestWith(C.Kurzrubrum)).Kurzrubrum, C.Read) << C.What;
  // Attribute values follow their own rules for white space, so they are checked separately,
  // through the list version of the sender.
  for (const TAttributeCase& C : AttributeCases())
    EXPECT_EQ(Load(RequestWith("x", C.Written)).AbsenderHin.ListVersionID, C.Read) << C.What;
}

// ---------------------------------------------------------------------------------------------
// The samples of real and synthetic messages

TEST(RequestSamples, Version362MessageFromTheCourt) {
  // Display name and file name differ in this sample, and both are kept. The recipient is a person
  // given by plain text, so there is no list version.
  const TEEBRequestData D = LoadRequestDataFromFile(SamplePath("synthetisch_0005005_v3_6_2_eeb_angefordert.xml"));
  EXPECT_EQ(D.AbsenderHin, (TEEBPartner{TEEBPartnerKind::epGericht, "K1101", "3.6"}));
  EXPECT_EQ(D.EmpfaengerHin, (TEEBPartner{TEEBPartnerKind::epSonstige, "Max Mustermann", ""}));
  EXPECT_EQ(D.AktenzeichenAbsenderHin, "1 C 23/24");
  EXPECT_EQ(D.AktenzeichenEmpfaengerHin, "AZ-1");
  EXPECT_EQ(D.OriginalOwnMessageID, "a0512833-9ead-42ff-849b-e26839529acb");
  EXPECT_EQ(D.ErstellungszeitpunktHin, "2024-03-14T10:12:00+01:00");
  EXPECT_EQ(D.ReportItems, (std::vector<TEEBReportItem>{
                               {"1", "001", "2024-03-14", "Verfügung vom 14.03.2024", "Verfuegung_2024-03-14.pdf"}}));
}

TEST(RequestSamples, Version32MessageWithEEB) {
  // This older message gives no date for its document, which leaves that field empty without
  // stopping the load.
  const TEEBRequestData D = LoadRequestDataFromFile(SamplePath("xjustiz_nachricht_eeb1_v3_2.xml"));
  EXPECT_EQ(D.AbsenderHin, (TEEBPartner{TEEBPartnerKind::epGericht, "A1001S", "3.2"}));
  EXPECT_EQ(D.EmpfaengerHin, (TEEBPartner{TEEBPartnerKind::epSonstige, "Testempfaenger-Sonstige", ""}));
  EXPECT_EQ(D.AktenzeichenAbsenderHin, "12345BG1234567 987654321");
  EXPECT_EQ(D.AktenzeichenEmpfaengerHin, "Testaktenzeichen Empfaenger");
  EXPECT_EQ(D.OriginalOwnMessageID, "5558aeab-4b75-44db-80e5-7219da4751a2");
  EXPECT_EQ(D.ReportItems,
            (std::vector<TEEBReportItem>{{"1", "001", "", "Testdokumentname 01", "Testdokumentname 01"}}));
}

// Where no flag asks, a file is called what it is: the user's own answer, no XJustiz message at all,
// or a court's message that asks for nothing (names matched as everywhere: local part, any case).
TEST_F(RequestReader, FilesThatAskForNothingAreToldApart) {
  // The expected messages come from the constants the service declares, so this test is about
  // which of them is chosen, not about their wording.
  const std::string Answer = std::string(AlreadyAnAnswerMessage), NotXJustiz = std::string(NotAnXJustizMessage),
                    NotAsked = std::string(NoEEBRequestedMessage);
  TEEBCreateOptions Confirmation = TEEBCreateOptions::Default();
  Confirmation.Accepted = true;
  // The answer is built by the real builder from a sample, so a change to what it writes that the
  // reader no longer recognises shows up here.
  const std::string OwnAnswer = BuildResponseXml362(
      LoadRequestDataFromFile(SamplePath("synthetisch_0005005_v3_6_2_eeb_angefordert.xml")), Confirmation);
  // An answer is recognised by the name of its root and has a header too, so that test must come
  // before the one for the header. A header at any depth is enough to call a file an XJustiz
  // message; only without one is it called something else.
  const struct {
    const char* What;
    std::string Bytes;
    std::string Message;
  } Cases[] = {
      {"our own answer", OwnAnswer, Answer},
      {"an answer, other prefix and case",
       "<x:NACHRICHT.EEB.ZURUECKLAUFEND.2200007 xmlns:x=\"urn:a\"><x:nachrichtenkopf/>"
       "</x:NACHRICHT.EEB.ZURUECKLAUFEND.2200007>",
       Answer},
      {"the schema of the answer", ReadBytes(ReturnMessageSchemaPath()), NotXJustiz},
      {"an invoice", "<rechnung><betrag>12,00</betrag></rechnung>", NotXJustiz},
      {"a header only deeper down", "<a><b><X:NachrichtenKopf xmlns:X=\"urn:b\"/></b></a>", NotAsked},
      {"a court's message without a flag", Request(IdLine, Flag("false")), NotAsked},
  };
  for (const auto& C : Cases) EXPECT_EQ(LoadError(C.Bytes), C.Message) << C.What;
}

TEST(RequestSamples, MessagesWithoutEEBAreRefused) {
  // The message is written out here, so this test also fixes its wording.
  for (const char* Name : {"xjustiz_nachricht_kein_eeb_v3_2.xml", "xjustiz_nachricht_abs_sonst_empf_ag_v3_2.xml"}) {
    try {
      LoadRequestDataFromFile(SamplePath(Name));
      ADD_FAILURE() << Name;
    } catch (const EEEBServiceError& E) {
      EXPECT_STREQ(E.what(), "Für diese Nachricht ist kein elektronisches Empfangsbekenntnis angefordert.") << Name;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// CollectReportItems gathers everything in one walk; it must agree with the plain rule, applied
// object by object, on any tree.

void ReferenceCollect(pugi::xml_node ANode, std::vector<TEEBReportItem>& AItems) {
  // The start element is never an item itself; only what lies below it is looked at.
  for (pugi::xml_node C = ANode.first_child(); C; C = C.next_sibling()) {
    if (C.type() != pugi::node_element) continue;
    const std::string Name = LocalNameOf(C);
    // The flag is searched for anew below each candidate, so nested objects are walked several
    // times. That is slow but easy to check by eye. Reading the flag or the item throws if a text
    // breaks the rule, and that ends the whole walk.
    if ((SameTextAscii(Name, "akte") || SameTextAscii(Name, "teilakte") || SameTextAscii(Name, "dokument")) &&
        IsEEBRequiredNode(C))
      AItems.push_back(ReadReportItemFromSgo(C));
    // The walk goes on below every element, listed or not, because a file that is left out may
    // still hold a flagged document. An object is added before its contents, so the items stand in
    // document order.
    ReferenceCollect(C, AItems);
  }
}

std::string RandomTree(std::mt19937& ARandom, int ADepth) {
  // Apart from the three kinds of object in several spellings, the list holds the fields that are
  // read from them and a name without meaning. Fields thus turn up in odd places, repeated, nested
  // in each other or holding objects.
  static const char* const Names[] = {"akte",
                                      "teilakte",
                                      "dokument",
                                      "Dokument",
                                      "x:dokument",
                                      "xjustiz.fachspezifischeDaten",
                                      "ruecksendungEEB.erforderlich",
                                      "nummerImUebergeordnetenContainer",
                                      "datumDesSchreibens",
                                      "anzeigename",
                                      "dateiname",
                                      "dokumentklasse",
                                      "dokumententyp",
                                      "code",
                                      "andere"};
  static const char* const Texts[] = {"true", "1", "false", " 7 ", "", "Text", "<!--c-->", "a<!--c-->"};
  std::string R;
  // An element gets up to three children. Elements end six levels down, since a call with depth 6
  // adds none, and this keeps the recursion finite.
  const int Children = ADepth > 5 ? 0 : static_cast<int>(ARandom() % 4);
  for (int I = 0; I < Children; ++I) {
    const std::string Name = Names[ARandom() % std::size(Names)];
    std::string Content;
    // Two times in three the content is a further subtree, which may be empty; otherwise it is one
    // of the texts above.
    if (ARandom() % 3 != 0) {
      Content = RandomTree(ARandom, ADepth + 1);
    } else {
      Content = Texts[ARandom() % std::size(Texts)];
      // A broken text now and then, rarely enough that most trees read through.
      if (Content.find('<') != std::string::npos && ARandom() % 8 != 0) Content = "x";
    }
    R += "<" + Name + ">" + Content + "</" + Name + ">";
  }
  return R;
}

TEST(RequestCollect, AgreesWithTheRuleAppliedObjectByObject) {
  // With a fixed seed the trees are the same in every run: the standard defines the numbers of
  // mt19937, and they are reduced with % instead of a distribution, whose results may differ
  // between libraries. A failing tree can be reproduced.
  std::mt19937 Random(20240314);
  int Compared = 0, Failed = 0;
  for (int Round = 0; Round < 3000; ++Round) {
    const std::string Xml = "<r>" + RandomTree(Random, 0) + "</r>";
    pugi::xml_document Doc;
    ASSERT_TRUE(Doc.load_string(Xml.c_str(), TreeOptions)) << Xml;
    // Both lists start with the same item, so the test also notices if the collector clears the
    // list instead of appending to it.
    std::vector<TEEBReportItem> Expected{{"vorher", "", "", ""}}, Actual = Expected;
    std::string ExpectedError, ActualError;
    try {
      ReferenceCollect(Doc.document_element(), Expected);
    } catch (const Exception& E) {
      ExpectedError = E.what();
    }
    try {
      // Each side has its own handler, so an error on one does not keep the other from running.
      CollectReportItems(Doc.document_element(), Actual);
    } catch (const Exception& E) {
      ActualError = E.what();
    }
    // Both must fail with the same text or not at all. With several broken elements in a tree,
    // this means the single walk has to report the one the plain rule meets first.
    ASSERT_EQ(ActualError, ExpectedError) << Xml;
    // After an error the lists are not compared: how many items were added before it is left open.
    if (ExpectedError.empty()) {
      ASSERT_EQ(Actual, Expected) << Xml;
    }
    ++Compared;
    // The comparison counts as 1 for a tree that failed and 0 for one that was read.
    Failed += !ExpectedError.empty();
  }
  // The random trees must cover both outcomes.
  EXPECT_GT(Failed, 50);
  // A failed ASSERT leaves the test, so all 3000 rounds are counted here. More than 50 and fewer
  // than 2000 of them must have failed; changing the names, texts or odds above can push the
  // number out of that range.
  EXPECT_GT(Compared - Failed, 1000);
}

}  // namespace
}  // namespace eeb::test
