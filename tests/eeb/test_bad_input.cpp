// Hostile and broken requests: each gives a clear error or the right answer, never a crash or a hang.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "eeb/uEEBService.h"
#include "eeb/uUtf8.h"
#include "eeb/uXmlTree.h"
#include "tests/eeb/EebTestSupport.h"
#include "tests/eeb/RequestGenerator.h"

namespace eeb::test {
namespace {

using ::testing::StartsWith;

// The starts of the messages for a file in another encoding; what to do follows.
const std::string NotUtf8 =
    "Die Datei „request.xml“ ist nicht in UTF-8 gespeichert, wie es Nachrichten des Gerichts sind";
const std::string Utf16 =
    "Die Datei „request.xml“ ist in UTF-16 oder UTF-32 gespeichert; Nachrichten des Gerichts sind in UTF-8. Bitte "
    "wählen Sie die unveränderte Datei xjustiz_nachricht.xml aus der Nachricht des Gerichts; laden Sie sie notfalls "
    "noch einmal herunter.";
const std::string NotText = "Die Datei „request.xml“ ist keine Textdatei, also keine XJustiz-Nachricht.";
const std::string Head =
    "<r><tns:nachrichtenkopf><tns:eigeneNachrichtenID>id-1</tns:eigeneNachrichtenID>"
    "</tns:nachrichtenkopf><tns:ruecksendungEEB.erforderlich>true</tns:ruecksendungEEB.erforderlich>";

std::string WithRubrum(const std::string& ABytes) {
  return Head + "<tns:kurzrubrum>" + ABytes + "</tns:kurzrubrum></r>";
}

// The first and last character of each range of valid UTF-8 sequences.
std::string Edges() {
  return "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF";
}

class BadInput : public TTempFolderTest {};

const std::string ReadAdvice =
    "Bitte prüfen Sie, ob Sie sie öffnen dürfen, oder kopieren Sie sie in einen eigenen Ordner und wählen Sie sie "
    "dort.";

TEST_F(BadInput, OneMillionLevelsDeep) {
  // Nested files, and at the bottom a "false" flag, a flagged document and the short title: every file's
  // searches run through all the levels below it, and none of the files is taken. Fifty thousand levels
  // read at once; a million cost far more memory than the file's size allows and are refused for that.
  const auto Nested = [](int ADepth) {
    std::string Xml = Head;
    Xml.reserve(static_cast<std::size_t>(ADepth) * 14 + 1000);
    for (int I = 0; I < ADepth; ++I) Xml += "<akte>";
    Xml +=
        "<ruecksendungEEB.erforderlich>false</ruecksendungEEB.erforderlich>"
        "<dokument><ruecksendungEEB.erforderlich>true</ruecksendungEEB.erforderlich>"
        "<nummerImUebergeordnetenContainer>7</nummerImUebergeordnetenContainer></dokument>"
        "<kurzrubrum>tief</kurzrubrum>";
    for (int I = 0; I < ADepth; ++I) Xml += "</akte>";
    return Xml + "</r>";
  };
  constexpr int ReadDepth = 50000, RefusedDepth = 1000000;
  const TEEBRequestData D = LoadRequestDataFromFile(WriteFile("deep.xml", Nested(ReadDepth)));
  EXPECT_EQ(D.Kurzrubrum, "tief");
  EXPECT_EQ(D.OriginalOwnMessageID, "id-1");
  EXPECT_EQ(D.ReportItems, (std::vector<TEEBReportItem>{{"7", "dokument", "", ""}}));

  EXPECT_THAT(LoadError(Nested(RefusedDepth)),
              StartsWith("Die Datei „request.xml“ ist keine plausible Nachricht des Gerichts: Sie enthält für ihre "
                         "Größe zu viele Elemente."));
}

// A billion laughs and external entities: refused for their DTD before anything of it is expanded or read.
TEST_F(BadInput, EntityDefinitionsExpandNothingAndReadNothing) {
  std::string Dtd = "<!DOCTYPE r [\n<!ENTITY lol \"lol\">\n";
  for (int I = 1; I <= 9; ++I) {
    Dtd += "<!ENTITY lol" + std::to_string(I) + " \"";
    for (int J = 0; J < 10; ++J) Dtd += I == 1 ? "&lol;" : "&lol" + std::to_string(I - 1) + ";";
    Dtd += "\">\n";
  }
  Dtd += "<!ENTITY xxe SYSTEM \"file:///etc/passwd\">\n<!ENTITY % pe SYSTEM \"file:///etc/passwd\">\n%pe;\n]>\n";
  const std::string Xml =
      "<?xml version=\"1.0\"?>\n" + Dtd +
      "<r><tns:nachrichtenkopf><tns:eigeneNachrichtenID>&xxe;</tns:eigeneNachrichtenID>"
      "<tns:auswahl_absender><tns:absender.gericht listVersionID=\"&lol9;\"><code>&lt;K1101&#x3E;</code>"
      "</tns:absender.gericht></tns:auswahl_absender></tns:nachrichtenkopf>"
      "<tns:ruecksendungEEB.erforderlich>true</tns:ruecksendungEEB.erforderlich>"
      "<tns:kurzrubrum>&lol9;</tns:kurzrubrum></r>";
  EXPECT_EQ(LoadError(Xml),
            "Die Datei enthält eine Dokumenttyp-Deklaration (DTD); Nachrichten des Gerichts enthalten keine.");
}

TEST_F(BadInput, TextThatIsNotUtf8) {
  const struct {
    const char* What;
    std::string Bytes;
  } Cases[] = {
      {"overlong slash in two bytes", "\xC0\xAF"},
      {"overlong in three bytes", "\xE0\x80\xAF"},
      {"overlong in four bytes", "\xF0\x80\x80\xAF"},
      {"high surrogate", "\xED\xA0\x80"},
      {"low surrogate", "\xED\xBF\xBF"},
      {"past U+10FFFF", "\xF4\x90\x80\x80"},
      {"lead byte F5", "\xF5\x80\x80\x80"},
      {"stray continuation byte", "a\x80"},
      {"sequence cut short",
       "\xE2\x82"
       "A"},
      {"bytes FE and FF", "\xFE\xFF"},
      {"Latin-1 umlaut", "M\xFCller"},
  };
  for (const auto& C : Cases) {
    EXPECT_THAT(LoadError(WithRubrum(C.Bytes)), StartsWith(NotUtf8)) << C.What;
    EXPECT_FALSE(IsValidUtf8(C.Bytes)) << C.What;
  }
  // Wherever the bad byte falls relative to the 32-byte steps of the fast path, and at the very end.
  for (std::size_t Pad = 0; Pad < 65; ++Pad) {
    EXPECT_FALSE(IsValidUtf8(std::string(Pad, 'x') + "\xE2\x82")) << Pad;
    EXPECT_FALSE(IsValidUtf8(std::string(Pad, 'x') + "\x80" + std::string(20, 'y'))) << Pad;
    EXPECT_TRUE(IsValidUtf8(std::string(Pad, 'x') + "\xE2\x82\xAC" + std::string(Pad, 'y'))) << Pad;
  }
  EXPECT_THAT(LoadError(WithRubrum("x") + "\xE2\x82"), StartsWith(NotUtf8));
  // The byte and its line follow the advice.
  EXPECT_THAT(LoadError("<r>\r\n\n\rM\xFCller</r>"),
              ::testing::EndsWith(" Bitte wählen Sie die unveränderte Datei xjustiz_nachricht.xml aus der Nachricht "
                                  "des Gerichts; laden Sie sie notfalls noch einmal herunter. (Byte 0xFC in Zeile 4)"));

  // Checked piece by piece as the file comes in, the verdict is the same wherever the pieces end.
  std::vector<std::string> Texts = {Edges(), "x\xE2\x82\xAC", std::string(40, 'a') + "\xF0\x9F\x98\x80"};
  for (const auto& C : Cases) Texts.push_back("ab" + C.Bytes + "cd");
  for (const std::string& T : Texts)
    for (std::size_t Cut = 0; Cut <= T.size(); ++Cut) {
      TXmlCharCheck Check;
      Check.Extend(std::string_view(T).substr(0, Cut));
      EXPECT_EQ(Check.Finish(T) == TXmlCharCheck::crOk, IsValidUtf8(T)) << T << " cut at " << Cut;
      TXmlCharCheck ByteByByte;
      for (std::size_t I = 1; I <= T.size(); ++I) ByteByByte.Extend(std::string_view(T).substr(0, I));
      EXPECT_EQ(ByteByByte.Finish(T) == TXmlCharCheck::crOk, IsValidUtf8(T)) << T;
    }

  // Characters XML forbids are found wherever they fall relative to the blocks of the fast path; tab, LF
  // and CR are allowed.
  for (std::size_t Pad = 0; Pad < 40; ++Pad)
    for (const auto& [Bytes, CodePoint] : {std::pair<std::string, char32_t>{"\x01", 1},
                                           {"\x1F", 0x1F},
                                           {"\xEF\xBF\xBE", 0xFFFE},
                                           {"\xEF\xBF\xBF", 0xFFFF}}) {
      const std::string T = std::string(Pad, 'x') + "\t\n\r" + Bytes + std::string(20, 'y');
      TXmlCharCheck Check;
      EXPECT_EQ(Check.Finish(T), TXmlCharCheck::crNotXmlChar) << Pad;
      EXPECT_EQ(Check.FaultOffset(), Pad + 3) << Pad;
      EXPECT_EQ(Check.FaultCodePoint(), CodePoint) << Pad;
      TXmlCharCheck Allowed;
      EXPECT_EQ(Allowed.Finish(std::string(Pad, 'x') + "\t\n\r\xC2\x85\x7F" + std::string(20, 'y')),
                TXmlCharCheck::crOk);
    }

  // The edges of the valid ranges read through unchanged.
  EXPECT_EQ(LoadRequestDataFromFile(WriteFile("edges.xml", WithRubrum(Edges()))).Kurzrubrum, Edges());
}

// The file is read in pieces of a mebibyte; a character across the end of one still reads, and a
// broken one there still fails.
TEST_F(BadInput, CharacterAcrossTheEndOfAReadPiece) {
  constexpr std::size_t Piece = std::size_t(1) << 20;
  const std::string Open = "<tns:kurzrubrum>";
  const std::string Euro = "\xE2\x82\xAC";
  for (std::size_t Before = 0; Before < Euro.size(); ++Before) {
    // A comment fills the first piece so that Before bytes of the short title's euro sign end it.
    const std::string Filler(Piece - Before - Head.size() - std::string("<!---->").size() - Open.size(), 'x');
    const std::string Start = Head + "<!--" + Filler + "-->" + Open;
    ASSERT_EQ(Start.size(), Piece - Before);
    const std::string Good = Start + Euro + "</tns:kurzrubrum></r>";
    EXPECT_EQ(LoadRequestDataFromFile(WriteFile("good.xml", Good)).Kurzrubrum, Euro) << Before;
    const std::string Bad = Start + "\xE2\x82" + "x</tns:kurzrubrum></r>";
    EXPECT_THAT(LoadError(Bad), StartsWith(NotUtf8)) << Before;
  }
}

// ASCII text in a wider encoding: AUnit shows one code unit, "x" where the character's byte goes and
// "0" for each zero byte ("x0" is UTF-16 little-endian, "000x" UTF-32 big-endian).
std::string Wide(std::string_view AAscii, std::string_view AUnit) {
  std::string R;
  for (char C : AAscii)
    for (char U : AUnit) R += U == 'x' ? C : '\0';
  return R;
}

TEST_F(BadInput, Utf16AndUtf32WithOrWithoutByteOrderMark) {
  const std::string Xml = WithRubrum("x");
  const std::string Decl = "<?xml version=\"1.0\"?>\n" + Xml;
  const struct {
    const char* What;
    std::string Bytes;
  } Cases[] = {
      {"UTF-16 LE with mark", "\xFF\xFE" + Wide(Xml, "x0")},
      {"UTF-16 BE with mark", "\xFE\xFF" + Wide(Xml, "0x")},
      {"UTF-32 LE with mark", "\xFF\xFE\0\0" + Wide(Xml, "x000")},
      {"UTF-16 LE, declaration 3C 00 3F 00", Wide(Decl, "x0")},
      {"UTF-16 BE, declaration 00 3C 00 3F", Wide(Decl, "0x")},
      {"UTF-16 LE, no declaration", Wide(Xml, "x0")},
      {"UTF-16 BE, no declaration", Wide(Xml, "0x")},
      {"UTF-32 LE 3C 00 00 00", Wide(Decl, "x000")},
      {"UTF-32 BE 00 00 00 3C", Wide(Decl, "000x")},
      {"UTF-32 order 2143, 00 00 3C 00", Wide(Decl, "00x0")},
      {"UTF-32 order 3412, 00 3C 00 00", Wide(Decl, "0x00")},
      {"UTF-16 LE, white space first", Wide("\r\n  " + Xml, "x0")},
      {"UTF-32 BE, white space first", Wide("\n" + Xml, "000x")},
      {"UTF-16 BE after a UTF-8 mark", "\xEF\xBB\xBF" + Wide(Xml, "0x")},
      {"a single character", Wide("<", "x0")},
  };
  for (const auto& C : Cases) EXPECT_EQ(LoadError(C.Bytes), Utf16) << C.What;

  const std::string Blank[] = {"",
                               "\xEF\xBB\xBF",
                               " \r\n\t",
                               "\xEF\xBB\xBF\r\n",
                               std::string(8, '\0'),
                               Wide(" \r\n\t", "x0"),
                               Wide("\n\n", "000x")};
  for (const std::string& B : Blank) EXPECT_EQ(LoadError(B), "Die XJustiz-Datei ist leer.") << B.size();
  // Zero bytes elsewhere make a file no text, wherever they stand.
  EXPECT_EQ(LoadError(Xml + std::string(4, '\0')), NotText +
                                                       " Bitte wählen Sie die unveränderte Datei "
                                                       "xjustiz_nachricht.xml aus der Nachricht des Gerichts; "
                                                       "laden Sie sie notfalls noch einmal herunter.");
  EXPECT_THAT(LoadError(std::string("%PDF-1.4\n\0\xE2\xE3\xCF\xD3\n", 15)), StartsWith(NotText));
}

TEST_F(BadInput, FolderInPlaceOfTheFile) {
  std::filesystem::create_directory(Path("nachricht.xml"));
  std::vector<std::string> Paths{Path("nachricht.xml"), Path("nachricht.xml/")};
  if (!OnWindows) {  // links to folders need extra rights there
    std::filesystem::create_directory_symlink(Path("nachricht.xml"), Path("verweis.xml"));
    Paths.push_back(Path("verweis.xml"));
  }
  for (const std::string& P : Paths) {
    try {
      LoadRequestDataFromFile(P);
      ADD_FAILURE() << P;
    } catch (const EEEBServiceError& E) {
      EXPECT_EQ(E.what(), P + " ist ein Ordner, keine Datei.");
    }
  }
}

TEST_F(BadInput, FileWhoseReadingFailsGivesTheSystemsError) {
  // /proc/self/mem is a regular file whose reading at offset 0 fails, for root as well.
  EEB_SKIP_ON_WINDOWS("/proc/self/mem");
  try {
    LoadRequestDataFromFile("/proc/self/mem");
    ADD_FAILURE();
  } catch (const EEEBServiceError& E) {
    ADD_FAILURE() << E.what();
  } catch (const Exception& E) {
    EXPECT_EQ(E.what(), "Die Datei „mem“ konnte nicht gelesen werden. " + ReadAdvice +
                            " (Cannot read file \"/proc/self/mem\". " + std::strerror(EIO) + ")");
    EXPECT_EQ(E.Kind(), TEEBErrorKind::ekCannotReadFile);
  }
}

TEST_F(BadInput, FileWithoutReadPermissionGivesTheSystemsError) {
  EEB_SKIP_ON_WINDOWS("POSIX file permissions");
  const std::string Locked = WriteFile("gesperrt.xml", WithRubrum("x"));
  ASSERT_EQ(::chmod(Locked.c_str(), 0), 0);
  const std::string Expected = "Die Datei „gesperrt.xml“ konnte nicht gelesen werden. " + ReadAdvice +
                               " (Cannot open file \"" + Locked + "\". " + std::strerror(EACCES) + ")";
  const auto Outcome = [&]() -> std::string {
    try {
      LoadRequestDataFromFile(Locked);
      return "read";
    } catch (const EEEBServiceError& E) {
      return std::string("service error: ") + E.what();
    } catch (const Exception& E) {
      return E.what();
    }
  };
  if (::access(Locked.c_str(), R_OK) != 0) {
    EXPECT_EQ(Outcome(), Expected);
    return;
  }
  // Root reads any file: ask again as the user nobody, in a child process.
  ASSERT_EQ(::chmod(Dir.string().c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        if (!BecomeNobody()) std::_Exit(2);
        const std::string Got = Outcome();
        if (Got != Expected) std::fprintf(stderr, "%s\n", Got.c_str());
        std::_Exit(Got == Expected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Each value the answer or the report carries is bounded by characters, not bytes: at the bound it reads,
// one character more is refused, naming the field.
TEST_F(BadInput, ValuesOverTenThousandCharactersAreRefusedNamingTheField) {
  const auto Text = [](std::size_t ACount) {
    std::string R;
    for (std::size_t I = 0; I < ACount; ++I) R += "ä";
    return R;
  };
  const auto Document = [](const std::string& AName) {
    return "<dokument><ruecksendungEEB.erforderlich>1</ruecksendungEEB.erforderlich><nummerImUebergeordnetenContainer>"
           "1</nummerImUebergeordnetenContainer></dokument><dokument><ruecksendungEEB.erforderlich>1"
           "</ruecksendungEEB.erforderlich><xjustiz.fachspezifischeDaten><anzeigename>" +
           AName + "</anzeigename></xjustiz.fachspezifischeDaten></dokument>";
  };
  const struct {
    const char* Field;
    std::function<std::string(const std::string&)> Request;
  } Cases[] = {
      {"Kurzrubrum", [](const std::string& V) { return WithRubrum(V); }},
      {"Nachrichten-ID",
       [](const std::string& V) {
         return "<r><tns:nachrichtenkopf><tns:eigeneNachrichtenID>" + V +
                "</tns:eigeneNachrichtenID></tns:nachrichtenkopf><tns:ruecksendungEEB.erforderlich>true"
                "</tns:ruecksendungEEB.erforderlich></r>";
       }},
      {"Aktenzeichen des Gerichts",
       [](const std::string& V) {
         return "<r><nachrichtenkopf><eigeneNachrichtenID>id-1</eigeneNachrichtenID><aktenzeichen.absender>" + V +
                "</aktenzeichen.absender></nachrichtenkopf><ruecksendungEEB.erforderlich>1"
                "</ruecksendungEEB.erforderlich></r>";
       }},
      {"Listenversion des Absenders",
       [](const std::string& V) {
         return "<r><nachrichtenkopf><eigeneNachrichtenID>id-1</eigeneNachrichtenID><auswahl_absender><gericht "
                "listVersionID=\"" +
                V +
                "\">K1101</gericht></auswahl_absender></nachrichtenkopf><ruecksendungEEB.erforderlich>1"
                "</ruecksendungEEB.erforderlich></r>";
       }},
      {"Name des Dokuments 2",
       [&](const std::string& V) { return Head + "<tns:kurzrubrum>x</tns:kurzrubrum>" + Document(V) + "</r>"; }},
      {"Dateiname des Dokuments 1",
       [&](const std::string& V) {
         return Head +
                "<tns:kurzrubrum>x</tns:kurzrubrum><dokument><xjustiz.fachspezifischeDaten><anzeigename>x"
                "</anzeigename><datei><dateiname>" +
                V +
                "</dateiname></datei><ruecksendungEEB.erforderlich>1</ruecksendungEEB.erforderlich>"
                "</xjustiz.fachspezifischeDaten></dokument></r>";
       }},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(LoadError(C.Request(Text(10000))), "") << C.Field;
    EXPECT_EQ(LoadError(C.Request(Text(10001))),
              "Die Datei „request.xml“ ist keine plausible Nachricht des Gerichts: Das Feld „" + std::string(C.Field) +
                  "“ hat 10.001 Zeichen, höchstens 10.000 sind plausibel. Bitte wählen Sie die unveränderte Datei "
                  "xjustiz_nachricht.xml aus der Nachricht des Gerichts; laden Sie sie notfalls noch einmal herunter.")
        << C.Field;
  }
}

// A file over 256 MB is refused without being read whole; a sparse file costs no disk for it.
TEST_F(BadInput, FileOver256MegabytesIsRefused) {
  const std::string Path = WriteFile("gross.xml", WithRubrum("x"));
  std::filesystem::resize_file(NativePath(Path), (std::uintmax_t(256) << 20) + 1);
  try {
    LoadRequestDataFromFile(Path);
    ADD_FAILURE();
  } catch (const EEEBServiceError& E) {
    EXPECT_EQ(std::string(E.what()),
              "Die Datei „gross.xml“ ist keine plausible Nachricht des Gerichts: Sie ist größer "
              "als 256 MB. Bitte wählen Sie die unveränderte Datei xjustiz_nachricht.xml aus "
              "der Nachricht des Gerichts; laden Sie sie notfalls noch einmal herunter.");
    EXPECT_EQ(E.Kind(), TEEBErrorKind::ekMalformedRequest);
  }
}

TEST_F(BadInput, HundredThousandDocumentsInOverHundredMegabytes) {
  std::string Xml = GeneratedRequest(100000);
  ASSERT_GT(Xml.size(), 100u * 1000 * 1000);
  const std::string Path = WriteFile("gross.xml", Xml);
  Xml.clear();
  Xml.shrink_to_fit();

  const TEEBRequestData D = LoadRequestDataFromFile(Path);
  EXPECT_EQ(D.AbsenderHin, (TEEBPartner{TEEBPartnerKind::epGericht, "K1101", "3.6"}));
  EXPECT_EQ(D.EmpfaengerHin, (TEEBPartner{TEEBPartnerKind::epSonstige, "Kanzlei Mustermann & Partner", ""}));
  EXPECT_EQ(D.Kurzrubrum, "Müller ./. Schulze");
  ASSERT_EQ(D.ReportItems.size(), 100000u);
  for (std::size_t I = 0; I < D.ReportItems.size(); I += 9999) {
    const std::string N = std::to_string(I + 1);
    const std::string Padded = std::string(6 - N.size(), '0') + N;
    ASSERT_EQ(D.ReportItems[I], (TEEBReportItem{N, "001", "2024-03-14", "Schriftsatz " + N + " vom 14.03.2024",
                                                "Schriftsatz_" + Padded + ".pdf"}));
  }
  EXPECT_EQ(D.ReportItems.back().Nr, "100000");
  EXPECT_THAT(
      BuildResponseXml362(D, TEEBCreateOptions::Default()),
      ::testing::HasSubstr("<tns:fremdeNachrichtenID>a0512833-9ead-42ff-849b-e26839529acb</tns:fremdeNachrichtenID>"));
}

}  // namespace
}  // namespace eeb::test
