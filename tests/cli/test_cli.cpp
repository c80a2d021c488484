// tandor_eeb_cli as a script calls it: the real executable, its exit status, what it prints on which
// stream (JSON parsed back), and what it leaves on disk, judged by xmllint and qpdf.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "eeb/uDateTime.h"
#include "eeb/uVersion.h"
#include "eeb/uEEBAnswer.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using TJson = nlohmann::json;

const std::string NoEeb = TestDataPath("samples/xjustiz_nachricht_kein_eeb_v3_2.xml");
// The folder the sample's answer gets below --output-dir: its court's file number and message id.
const std::string SampleFolder = "1_C_23_24_a0512833";

// What one call left for the test to judge. Exit stays -1 when the program could not be started or
// was ended by a signal, so such a run matches none of the expected statuses 0 to 3.
struct TCliRun {
  int Exit = -1;
  std::string Out, Err;
};

class Cli : public TTempDirTest {
protected:
  // Each call starts with an empty register of its own, beside the test's folder, so that listings of the
  // folder show only what the answer wrote and no call is asked about an earlier call's answer (the
  // register's own tests look at that).
  void SetUp() override {
    TTempDirTest::SetUp();
    RegisterFolder = Dir.parent_path() / (Dir.filename().string() + "-register");
    RegisterFile = Utf8Path(RegisterFolder / "antworten.sqlite");
    SetEnvironment("TANDOR_EEB_REGISTER", RegisterFile.c_str());
  }
  fs::path RegisterFolder;
  std::string RegisterFile;
  // Runs the program without a shell: every argument reaches it as it is. AUser runs it as another
  // user through setpriv; AStdin is read as its standard input.
  TCliRun Run(const std::vector<std::string>& AArgs, const std::string& AStdin = "/dev/null",
              const std::string& AProgram = EEB_CLI, const std::vector<std::string>& APrefix = {},
              const std::string& AStdout = "") {
    return Finish(Start(AArgs, AStdin, AProgram, APrefix, AStdout));
  }
  // The program started, not waited for; AStdoutFd, when not -1, is its standard output as it is.
  pid_t Start(const std::vector<std::string>& AArgs, const std::string& AStdin = "/dev/null",
              const std::string& AProgram = EEB_CLI, const std::vector<std::string>& APrefix = {},
              const std::string& AStdout = "", int AStdoutFd = -1) {
    std::error_code Ec;
    fs::remove_all(RegisterFolder, Ec);
    std::vector<std::string> Words = APrefix;
    Words.push_back(AProgram);
    Words.insert(Words.end(), AArgs.begin(), AArgs.end());
    TProcessStreams Streams;
    Streams.In = AStdin;
    Streams.Out = AStdout.empty() ? OutFile() : AStdout;
    Streams.OutFd = AStdoutFd;
    Streams.Err = ErrFile();
    return StartProcess(std::move(Words), Streams);
  }
  TCliRun Finish(pid_t APid) {
    TCliRun R;
    R.Exit = WaitForExit(APid);
    R.Out = ReadBytes(OutFile());
    R.Err = ReadBytes(ErrFile());
    fs::remove(OutFile());
    fs::remove(ErrFile());
    return R;
  }
  std::string OutFile() const { return Path("../" + Dir.filename().string() + ".out"); }
  std::string ErrFile() const { return Path("../" + Dir.filename().string() + ".err"); }
  TJson RunJson(const std::vector<std::string>& AArgs, int AExit) {
    const TCliRun R = Run(AArgs);
    EXPECT_EQ(R.Exit, AExit) << R.Err;
    EXPECT_EQ(R.Err, "");  // with --json everything is in the one array
    return Judged(R.Out);
  }
  // A JSON text the program printed, parsed; the schema judges it after the test.
  TJson Judged(const std::string& AText) {
    TJson R = TJson::parse(AText);
    FPrinted += R.dump() + "\n";
    return R;
  }
  // Every JSON text a test saw is judged by the JSON Schema the program ships (Debian's python3-jsonschema).
  void TearDown() override {
    if (!FPrinted.empty()) {
      const std::string Texts = Path("../" + Dir.filename().string() + ".json");
      WriteBytes(Texts, FPrinted);
      const TCliRun Judge = Run({EEB_JSON_VALIDATOR, EEB_JSON_SCHEMA, Texts}, "/dev/null", "python3");
      EXPECT_EQ(Judge.Exit, 0) << Judge.Out << Judge.Err;
      fs::remove(Texts);
    }
    SetEnvironment("TANDOR_EEB_REGISTER", nullptr);
    std::error_code Ec;
    fs::remove_all(RegisterFolder, Ec);
    TTempDirTest::TearDown();
  }
  std::string FPrinted;
  std::string CopyOfSample(const std::string& ARelative) {
    WriteBytes(Path(ARelative), ReadBytes(SampleRequest));
    return Path(ARelative);
  }
  // The sample as another message of the court: the same but for its message id.
  std::string OtherMessage(const std::string& ARelative, const std::string& AId) {
    WriteBytes(Path(ARelative), SampleRequestWithId(AId));
    return Path(ARelative);
  }
  // The program as a user without special rights runs it: root writes anywhere, so it then runs as the
  // user nobody, from a copy it may execute, with the test's folder open to it.
  struct TUnprivileged {
    std::string Program = EEB_CLI;
    std::vector<std::string> Prefix;
  };
  TUnprivileged Unprivileged() {
    TUnprivileged R;
    if (::geteuid() != 0) return R;
    R.Prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    fs::create_directories(Path("bin"));
    fs::copy(fs::path(EEB_CLI).parent_path() / "codelisten_typ3", Path("bin/codelisten_typ3"),
             fs::copy_options::recursive);
    fs::copy_file(EEB_CLI, Path("bin/tandor_eeb_cli"));
    R.Program = Path("bin/tandor_eeb_cli");
    for (const auto& E : fs::recursive_directory_iterator(Dir))
      ::chmod(E.path().c_str(), E.is_directory() ? 0755 : 0644);
    ::chmod(R.Program.c_str(), 0755);
    ::chmod(Dir.c_str(), 0777);
    return R;
  }
  // Every answer written is judged by the court's schema; code 4 ("Sonstige") is no code of its list,
  // so such a message is judged with code 1 in its place.
  void ExpectValid(const std::string& AXml) {
    std::string Bytes = ReadBytes(AXml);
    const std::string Code4 = "<code>4</code>";
    if (const auto At = Bytes.find(Code4); At != std::string::npos) {
      Bytes.replace(At, Code4.size(), "<code>1</code>");
      WriteBytes(Path("judged.xml"), Bytes);
      EXPECT_TRUE(PassesReturnMessageSchema(Path("judged.xml"))) << AXml;
      fs::remove(Path("judged.xml"));
      return;
    }
    EXPECT_TRUE(PassesReturnMessageSchema(AXml)) << AXml;
  }
};

// Splits at each line feed and keeps empty lines. What follows the last line feed is dropped:
// "a\nb" gives only "a", so a last line without its end is missing from the result and the
// comparison fails.
std::vector<std::string> Lines(const std::string& AText) {
  std::vector<std::string> R;
  std::size_t Start = 0;
  for (std::size_t End; (End = AText.find('\n', Start)) != std::string::npos; Start = End + 1)
    R.push_back(AText.substr(Start, End - Start));
  return R;
}

// The kinds of the questions in the order they were asked. An item without "art" throws and so
// fails the test; an empty list gives an empty result.
std::vector<std::string> Arts(const TJson& AList) {
  std::vector<std::string> R;
  for (const TJson& Item : AList) R.push_back(Item.at("art").get<std::string>());
  return R;
}

TEST_F(Cli, ShowsWhatARequestAsksAsTextAndAsJson) {
  const TCliRun Text = Run({"show", SampleRequest});
  EXPECT_EQ(Text.Exit, 0) << Text.Err;
  EXPECT_EQ(Text.Err, "");
  EXPECT_EQ(Text.Out,
            "Datei: " + SampleRequest +
                "\n"
                "Absender: Amtsgericht Hamburg (K1101)\n"
                "Aktenzeichen des Gerichts: 1 C 23/24\n"
                "Empfänger: Max Mustermann\n"
                "Unser Aktenzeichen: AZ-1\n"
                "Erstellt am: 14.03.2024, 10:12 Uhr\n"
                "Nachrichten-ID des Gerichts: a0512833-9ead-42ff-849b-e26839529acb\n"
                "XJustiz-Version: 3.6.2\n"
                "Antwort in XJustiz-Version: 3.6.2\n"
                "Dokumente mit eEB-Anforderung: 1\n"
                "  1. Verfügung vom 14.03.2024 | Datei: Verfuegung_2024-03-14.pdf | Typ: 001 | Datum: 14.03.2024\n"
                "Antwortregister: noch nicht beantwortet\n");

  // A document without its date shows none, as in the window.
  std::string Undated = ReadBytes(SampleRequest);
  const std::string DateElement = "<tns:datumDesSchreibens>2024-03-14</tns:datumDesSchreibens>";
  Undated.erase(Undated.find(DateElement), DateElement.size());
  WriteBytes(Path("ohne_datum.xml"), Undated);
  const TCliRun NoDate = Run({"show", Path("ohne_datum.xml")});
  EXPECT_EQ(NoDate.Exit, 0) << NoDate.Err;
  EXPECT_THAT(NoDate.Out, HasSubstr("\n  1. Verfügung vom 14.03.2024 | Datei: Verfuegung_2024-03-14.pdf | Typ: 001\n"));

  // A message without eEB request is shown too, so that a sorting robot can file it.
  const TCliRun NotAsked = Run({"show", NoEeb});
  EXPECT_EQ(NotAsked.Exit, 0) << NotAsked.Err;
  EXPECT_EQ(NotAsked.Err, "");
  EXPECT_THAT(NotAsked.Out, HasSubstr("\nEmpfangsbekenntnis: nicht angefordert\nDokumente mit eEB-Anforderung: 0\n"));

  const TJson All = RunJson({"show", "--json", SampleRequest, NoEeb, Path("fehlt.xml")}, 1);
  ASSERT_EQ(All.size(), 3u);
  const TJson& Read = All[0];
  EXPECT_EQ(Read.at("datei"), SampleRequest);
  EXPECT_EQ(Read.at("ok"), true);
  EXPECT_TRUE(Read.at("fehler").is_null());
  EXPECT_EQ(Read.at("absender"), TJson::parse(R"J({"art": "gericht", "wert": "K1101", "listVersion": "3.6",
      "name": "Amtsgericht Hamburg", "text": "Amtsgericht Hamburg (K1101)"})J"));
  EXPECT_EQ(Read.at("empfaenger").at("art"), "sonstige");
  EXPECT_EQ(Read.at("aktenzeichenAbsender"), "1 C 23/24");
  EXPECT_EQ(Read.at("aktenzeichenEmpfaenger"), "AZ-1");
  EXPECT_EQ(Read.at("erstellt"), "2024-03-14T10:12:00+01:00");
  EXPECT_EQ(Read.at("nachrichtenId"), "a0512833-9ead-42ff-849b-e26839529acb");
  EXPECT_EQ(Read.at("xjustizVersion"), "3.6.2");
  EXPECT_EQ(Read.at("antwortVersion"), "3.6.2");
  EXPECT_EQ(Read.at("eebAngefordert"), true);
  EXPECT_EQ(Read.at("dokumente"),
            TJson::parse(R"J([{"nr": "1", "name": "Verfügung vom 14.03.2024", "dateiname": "Verfuegung_2024-03-14.pdf",
      "typ": "001", "typName": null, "datum": "2024-03-14"}])J"));
  EXPECT_EQ(All[1].at("ok"), true);
  EXPECT_EQ(All[1].at("eebAngefordert"), false);
  EXPECT_TRUE(All[1].at("dokumente").empty());
  EXPECT_EQ(All[2].at("fehler").at("art"), "datei-nicht-gefunden");
  EXPECT_EQ(All[2].at("fehler").at("text"), "XJustiz-Datei nicht gefunden: " + Path("fehlt.xml"));
}

// A court's text and a file's name can hold terminal controls: as text they come out escaped, as JSON
// unchanged (JSON escapes them itself).
TEST_F(Cli, TextOutputEscapesControlCharacters) {
  std::string Bytes = ReadBytes(SampleRequest);
  // CSI and OSC of the 8-bit controls (legal XML characters) and a tab inside the court's file number.
  const std::string Number =
      "1 C \xc2\x9b"
      "2J\t\xc2\x9d"
      "0;Titel\xc2\x9c 23/24";
  const std::string Element = "<tns:aktenzeichen>1 C 23/24</tns:aktenzeichen>";
  Bytes.replace(Bytes.find(Element), Element.size(), "<tns:aktenzeichen>" + Number + "</tns:aktenzeichen>");
  WriteBytes(Path("steuerzeichen.xml"), Bytes);

  const TCliRun Text = Run({"show", Path("steuerzeichen.xml")});
  EXPECT_EQ(Text.Exit, 0) << Text.Err;
  EXPECT_THAT(Text.Out, HasSubstr("\nAktenzeichen des Gerichts: 1 C \\u009b2J\\x09\\u009d0;Titel\\u009c 23/24\n"));
  const TJson Json = RunJson({"show", "--json", Path("steuerzeichen.xml")}, 0);
  EXPECT_EQ(Json.at(0).at("aktenzeichenAbsender"), Number);

  const std::string Missing = Path("titel\x1b]0;x\x07\x1b[2J.xml");
  const TCliRun Failed = Run({"show", Missing});
  EXPECT_EQ(Failed.Exit, 1);
  EXPECT_THAT(Failed.Err, HasSubstr("titel\\x1b]0;x\\x07\\x1b[2J.xml: "));
  EXPECT_THAT(Failed.Err, Not(HasSubstr("\x1b")));
  EXPECT_THAT(Failed.Err, Not(HasSubstr("\x07")));
}

TEST_F(Cli, ConfirmsWithEveryOption) {
  const std::string Input = CopyOfSample("Eingang Ä/anforderung ü.xml");
  const std::string Xml = Path("Aus gang/antwort.xml"), Pdf = Path("Aus gang/antwort.pdf");
  WriteBytes(Xml, "earlier answer");
  WriteBytes(Pdf, "its report");
  // A repeated option counts with its last value.
  const TJson All = RunJson({"confirm", "--date", "heute", "--date", "03.11.2026", "--deviating-recipient", "--no-pdf",
                             "--yes", "--json", "--no-pdf", "-o", Xml, "--", Input},
                            0);
  ASSERT_EQ(All.size(), 1u);
  const TJson& One = All[0];
  EXPECT_EQ(One.at("ok"), true);
  EXPECT_EQ(One.at("entscheidung"), "bestaetigt");
  EXPECT_EQ(One.at("empfangsdatum"), "2026-11-03");
  EXPECT_EQ(One.at("ausgabe"), Xml);
  EXPECT_EQ(One.at("geschrieben"), TJson::array({Xml}));
  // The report of the answer replaced would contradict this one.
  EXPECT_EQ(One.at("geloescht"), TJson::array({Pdf}));
  EXPECT_EQ(Arts(One.at("fragen")), (std::vector<std::string>{"ausgabename", "dateien-ersetzen"}));
  EXPECT_EQ(One.at("schemakonform"), true);
  EXPECT_TRUE(One.at("gleicheNachrichtWie").is_null());
  const std::string Bytes = ReadBytes(Xml);
  EXPECT_THAT(Bytes, HasSubstr("<tns:empfangsbestaetigung>2026-11-03</tns:empfangsbestaetigung>"));
  EXPECT_THAT(Bytes, HasSubstr("<tns:zustellungsempfaenger.abweichend>true<"));
  ExpectValid(Xml);
  EXPECT_FALSE(fs::exists(Pdf));

  // Every form of the date names the same day; "heute" is today.
  const std::pair<const char*, std::string> Dates[] = {
      {"3.11.2026", "2026-11-03"}, {"2026-11-03", "2026-11-03"}, {"heute", FormatIsoDate(TodayInGermany())}};
  int N = 0;
  for (const auto& [Typed, Iso] : Dates) {
    const std::string Out = Path("datum" + std::to_string(++N) + "/xjustiz_nachricht.xml");
    const TCliRun R = Run({"confirm", Input, "--date=" + std::string(Typed), "-o", Out});
    EXPECT_EQ(R.Exit, 0) << Typed << R.Err;
    EXPECT_EQ(R.Out, Input + ": Empfang zum " + Iso.substr(8, 2) + "." + Iso.substr(5, 2) + "." + Iso.substr(0, 4) +
                         " bestätigt: " + Out + ", " + Path("datum" + std::to_string(N) + "/xjustiz_nachricht.pdf") +
                         "\n");
    EXPECT_THAT(ReadBytes(Out), HasSubstr("<tns:empfangsbestaetigung>" + Iso + "<")) << Typed;
    ExpectValid(Out);
    EXPECT_TRUE(PassesQpdfCheck(Path("datum" + std::to_string(N) + "/xjustiz_nachricht.pdf")));
  }
}

TEST_F(Cli, RefusesWithEveryOption) {
  const std::string Input = CopyOfSample("in/anforderung.xml");
  WriteBytes(Path("grund ö.txt"), "\xEF\xBB\xBF  Anlage 3 fehlt\r\n– bitte erneut senden \n");
  const TJson All = RunJson({"refuse", "--reason", "2", "--text-file", Path("grund ö.txt"), "--deviating-recipient",
                             "--yes", "--json", Input, "--output-dir", Path("aus")},
                            0);
  const std::string Folder = Path("aus/" + SampleFolder);
  ASSERT_EQ(All.size(), 1u);
  EXPECT_EQ(All[0].at("entscheidung"), "abgelehnt");
  EXPECT_EQ(All[0].at("ablehnungsgrund"), "2");
  EXPECT_TRUE(All[0].at("empfangsdatum").is_null());
  EXPECT_EQ(All[0].at("geschrieben"),
            TJson::array({Folder + "/xjustiz_nachricht.xml", Folder + "/xjustiz_nachricht.pdf"}));
  EXPECT_TRUE(All[0].at("fragen").empty());
  EXPECT_EQ(All[0].at("schemakonform"), true);
  const std::string Bytes = ReadBytes(Folder + "/xjustiz_nachricht.xml");
  EXPECT_THAT(Bytes, HasSubstr("<code>2</code>"));
  EXPECT_THAT(Bytes, HasSubstr("<tns:stoerungsGrund>Anlage 3 fehlt\r\n- bitte erneut senden</tns:stoerungsGrund>"));
  EXPECT_THAT(Bytes, HasSubstr("<tns:zustellungsempfaenger.abweichend>true<"));
  EXPECT_THAT(Bytes, Not(HasSubstr("empfangsbestaetigung")));
  ExpectValid(Folder + "/xjustiz_nachricht.xml");
  EXPECT_TRUE(PassesQpdfCheck(Folder + "/xjustiz_nachricht.pdf"));

  // "Sonstige" with its text from standard input, asked about and answered by --yes.
  WriteBytes(Path("stdin.txt"), "Zustellung an die Kanzlei Müller");
  const TCliRun R = Run({"refuse", "--reason=4", "--text-file", "-", "--no-pdf", "--yes", Input, "-o",
                         Path("sonstige/xjustiz_nachricht.xml")},
                        Path("stdin.txt"));
  EXPECT_EQ(R.Exit, 0) << R.Err;
  // The one answer the schema would reject as written: the line and the JSON say so.
  EXPECT_EQ(R.Out, Input + ": abgelehnt (Grund 4: Sonstige): " + Path("sonstige/xjustiz_nachricht.xml") +
                       "; Hinweis: Code 4 steht nicht in der XJustiz-Codeliste, ein Gericht, das gegen das Schema "
                       "prüft, kann die Antwort zurückweisen\n");
  EXPECT_THAT(
      ReadBytes(Path("sonstige/xjustiz_nachricht.xml")),
      HasSubstr("<code>4</code>\r\n            </tns:stoerungsID>\r\n            <tns:stoerungsGrund>Zustellung "
                "an die Kanzlei Müller<"));
  ExpectValid(Path("sonstige/xjustiz_nachricht.xml"));
  const TJson Other = RunJson({"refuse", "--reason", "4", "--text", "Zustellung an die Kanzlei Müller", "--yes",
                               "--json", Input, "-o", Path("sonstige2/xjustiz_nachricht.xml")},
                              0);
  EXPECT_EQ(Other[0].at("schemakonform"), false);
  ExpectValid(Path("sonstige2/xjustiz_nachricht.xml"));
  EXPECT_TRUE(PassesQpdfCheck(Path("sonstige2/xjustiz_nachricht.pdf")));
}

// Messages whose folder names are one, also spelt in another case, each get the next free folder, in the
// order of the files.
TEST_F(Cli, RequestsOfOneFolderNameGetFoldersOneAfterAnother) {
  const std::string& Id = SampleRequestId;
  const std::string FileNumber = "<tns:aktenzeichen>1 C 23/24<";
  int N = 0;
  for (const char* Name : {"a.xml", "b.xml", "c.xml", "d.xml"}) {
    std::string Request = ReadBytes(SampleRequest);
    ASSERT_NE(Request.find(Id), std::string::npos);
    Request.replace(Request.find(Id) + Id.size() - 1, 1, std::to_string(++N));  // another message, same start
    if (std::string(Name) == "b.xml")
      Request.replace(Request.find(FileNumber), FileNumber.size(), "<tns:aktenzeichen>1 c 23/24<");
    WriteBytes(Path(std::string("posteingang/") + Name), Request);
  }
  const TJson Answers =
      RunJson({"confirm", "--date", "heute", "--json", Path("posteingang"), "--output-dir", Path("aus")}, 0);
  std::vector<std::string> Folders;
  for (const TJson& A : Answers)
    Folders.push_back(fs::path(A.at("ausgabe").get<std::string>()).parent_path().filename().string());
  EXPECT_EQ(Folders,
            (std::vector<std::string>{SampleFolder, "1_c_23_24_a0512833_2", SampleFolder + "_3", SampleFolder + "_4"}));
}

// A folder stands for its *.xml files, not those below it; a batch goes on past failed requests and
// prints one line per request; two requests never share a folder; an earlier run's answer is replaced only
// with --yes.
TEST_F(Cli, AnswersAFolderGoingOnPastFailures) {
  CopyOfSample("posteingang/a.xml");
  // Another message of the same case whose id starts alike: both want the same folder name.
  OtherMessage("posteingang/b.xml", "a0512833-0000-4000-8000-000000000002");
  WriteBytes(Path("posteingang/c.xml"), ReadBytes(NoEeb));
  OtherMessage("posteingang/d.xml", "d0512833-0000-4000-8000-000000000004");
  WriteBytes(Path("posteingang/notiz.txt"), "no request");
  CopyOfSample("posteingang/unten/e.xml");
  // Root reads any file: the program then runs as nobody, who cannot read d.xml.
  const TUnprivileged As = Unprivileged();
  ASSERT_EQ(::chmod(Path("posteingang/d.xml").c_str(), 0), 0);
  const std::string In = Path("posteingang");
  const TCliRun R =
      Run({"confirm", "--date", "heute", In, "--output-dir", Path("ausgang")}, "/dev/null", As.Program, As.Prefix);
  EXPECT_EQ(R.Exit, 1);
  const std::string First = Path("ausgang/" + SampleFolder), Second = First + "_2";
  const std::string Day = FormatGermanDate(TodayInGermany());
  EXPECT_EQ(Lines(R.Out),
            (std::vector<std::string>{In + "/a.xml: Empfang zum " + Day + " bestätigt: " + First +
                                          "/xjustiz_nachricht.xml, " + First + "/xjustiz_nachricht.pdf",
                                      In + "/b.xml: Empfang zum " + Day + " bestätigt: " + Second +
                                          "/xjustiz_nachricht.xml, " + Second + "/xjustiz_nachricht.pdf"}));
  const std::vector<std::string> Errors = Lines(R.Err);
  ASSERT_EQ(Errors.size(), 2u) << R.Err;
  EXPECT_EQ(Errors[0], In + "/c.xml: nicht beantwortet: Für diese Nachricht ist kein elektronisches "
                            "Empfangsbekenntnis angefordert.");
  EXPECT_THAT(Errors[1], StartsWith(In + "/d.xml: nicht beantwortet: Die Datei „d.xml“ konnte nicht gelesen werden. "));
  EXPECT_THAT(Errors[1], HasSubstr("(Cannot open file \"" + In + "/d.xml\". "));
  const std::string Written = "ausgang\nausgang/" + SampleFolder + "\nausgang/" + SampleFolder +
                              "/xjustiz_nachricht.pdf\nausgang/" + SampleFolder + "/xjustiz_nachricht.xml\nausgang/" +
                              SampleFolder + "_2\nausgang/" + SampleFolder + "_2/xjustiz_nachricht.pdf\nausgang/" +
                              SampleFolder + "_2/xjustiz_nachricht.xml\n";
  EXPECT_THAT(Listing(), HasSubstr(Written));
  for (const std::string& F : {First, Second}) {
    ExpectValid(F + "/xjustiz_nachricht.xml");
    EXPECT_TRUE(PassesQpdfCheck(F + "/xjustiz_nachricht.pdf"));
  }

  // The same batch again: the answers there are not replaced without --yes.
  fs::remove(Path("posteingang/d.xml"));
  const std::string Before = Listing();
  const TJson Again = RunJson({"confirm", "--date", "heute", "--json", In, "--output-dir", Path("ausgang")}, 1);
  ASSERT_EQ(Again.size(), 3u);
  for (const int I : {0, 1}) {
    EXPECT_EQ(Again[I].at("fehler").at("art"), "frage-ohne-yes") << I;
    EXPECT_EQ(Arts(Again[I].at("fragen")), std::vector<std::string>{"dateien-ersetzen"}) << I;
    EXPECT_TRUE(Again[I].at("geschrieben").empty());
  }
  EXPECT_EQ(Again[2].at("fehler").at("art"), "kein-eeb-angefordert");
  EXPECT_TRUE(Again[2].at("ausgabe").is_null());
  EXPECT_EQ(Listing(), Before);
}

// Copies of one request, a link to one, the same folder given twice: one court's message gets one answer,
// from the first of its files in the batch's order; every repeat names that file. A message of its own
// that wants the same folder name still gets "_2".
TEST_F(Cli, AnswersEachCourtsMessageOncePerBatch) {
  CopyOfSample("posteingang/b.XML");
  CopyOfSample("posteingang/g.xml");
  fs::create_symlink("g.xml", Path("posteingang/link.xml"));
  CopyOfSample("posteingang/Ärger ß.xml");
  OtherMessage("posteingang/z.xml", "a0512833-0000-4000-8000-000000000002");
  const std::string In = Path("posteingang"), First = In + "/b.XML", Other = In + "/z.xml";
  const TJson All = RunJson({"confirm", "--date", "heute", "--json", In, In, "--output-dir", Path("ausgang")}, 0);
  ASSERT_EQ(All.size(), 10u);
  const std::string Folder = Path("ausgang/" + SampleFolder);
  EXPECT_EQ(All[0].at("datei"), First);
  EXPECT_EQ(All[0].at("geschrieben"),
            TJson::array({Folder + "/xjustiz_nachricht.xml", Folder + "/xjustiz_nachricht.pdf"}));
  EXPECT_EQ(All[3].at("datei"), Other);
  EXPECT_EQ(All[3].at("ausgabe"), Folder + "_2/xjustiz_nachricht.xml");
  for (const int I : {0, 3}) {
    EXPECT_EQ(All[I].at("ok"), true) << I;
    EXPECT_TRUE(All[I].at("gleicheNachrichtWie").is_null()) << I;
  }
  for (const int I : {1, 2, 4, 5, 6, 7, 8, 9}) {
    EXPECT_EQ(All[I].at("ok"), false) << I;
    EXPECT_EQ(All[I].at("fehler").at("art"), "doppelt") << I;
    EXPECT_EQ(All[I].at("gleicheNachrichtWie"), I == 8 ? Other : First) << I;
    EXPECT_TRUE(All[I].at("ausgabe").is_null()) << I;
    EXPECT_TRUE(All[I].at("geschrieben").empty()) << I;
  }
  const std::string Rule = " Jede Nachricht wird in einem Aufruf nur einmal beantwortet, mit der ersten Datei.";
  EXPECT_EQ(All[4].at("datei"), In + "/Ärger ß.xml");
  EXPECT_EQ(All[4].at("fehler").at("text"), "Die Datei enthält dieselbe Nachricht des Gerichts (Nachrichten-ID " +
                                                SampleRequestId + ") wie „" + First + "“." + Rule);
  EXPECT_EQ(All[5].at("fehler").at("text"), "Die Datei ist in diesem Aufruf mehrfach angegeben." + Rule);
  const std::string Answers = "ausgang\nausgang/" + SampleFolder + "\nausgang/" + SampleFolder +
                              "/xjustiz_nachricht.pdf\nausgang/" + SampleFolder + "/xjustiz_nachricht.xml\nausgang/" +
                              SampleFolder + "_2\nausgang/" + SampleFolder + "_2/xjustiz_nachricht.pdf\nausgang/" +
                              SampleFolder + "_2/xjustiz_nachricht.xml\n";
  EXPECT_EQ(Listing().substr(0, Answers.size()), Answers);
  for (const std::string& F : {Folder, Folder + "_2"}) {
    ExpectValid(F + "/xjustiz_nachricht.xml");
    EXPECT_TRUE(PassesQpdfCheck(F + "/xjustiz_nachricht.pdf"));
  }

  // A repeat shares the fate of its first file: once that is not answered, the call ends with 1.
  const TCliRun Again = Run({"confirm", "--date", "heute", In, "--output-dir", Path("ausgang")});
  EXPECT_EQ(Again.Exit, 1);
  EXPECT_EQ(Again.Out, "");
  const std::vector<std::string> Errors = Lines(Again.Err);
  ASSERT_EQ(Errors.size(), 5u) << Again.Err;
  EXPECT_THAT(Errors[0], StartsWith(First + ": nicht beantwortet: Rückfrage ohne --yes:"));
  EXPECT_EQ(Errors[1], In +
                           "/g.xml: nicht beantwortet: Die Datei enthält dieselbe Nachricht des Gerichts "
                           "(Nachrichten-ID " +
                           SampleRequestId + ") wie „" + First + "“." + Rule);
}

// A write that fails says why, in the system's words, and leaves no folder it made.
TEST_F(Cli, AFailedWriteSaysWhyAndLeavesNothing) {
  const std::string Input = CopyOfSample("in/a.xml");
  const TUnprivileged As = Unprivileged();
  fs::create_directories(Path("gesperrt"));
  ASSERT_EQ(::chmod(Path("gesperrt").c_str(), 0555), 0);
  std::string Before = Listing();
  const TCliRun Denied = Run({"confirm", "--date", "heute", Input, "--output-dir", Path("gesperrt/ausgang")},
                             "/dev/null", As.Program, As.Prefix);
  EXPECT_EQ(Denied.Exit, 1);
  EXPECT_EQ(Denied.Err, Input + ": nicht beantwortet: " +
                            NotCreated(Path("gesperrt/ausgang/" + SampleFolder + "/xjustiz_nachricht.xml")) +
                            ": Zugriff verweigert. Bitte wählen Sie einen Ordner, in dem Sie Dateien speichern "
                            "dürfen. (Permission denied)\n");
  EXPECT_EQ(Listing(), Before);

  if (!MountSmallFileSystem("voll")) GTEST_SKIP() << "cannot mount a tmpfs here";
  FillUp("voll");
  Before = Listing();
  const TJson Full = RunJson({"confirm", "--date", "heute", "--json", Input, "--output-dir", Path("voll/ausgang")}, 1);
  ASSERT_EQ(Full.size(), 1u);
  EXPECT_EQ(Full[0].at("fehler").at("art"), "schreibfehler");
  EXPECT_EQ(Full[0].at("fehler").at("text"),
            NotWritten(Path("voll/ausgang/" + SampleFolder + "/xjustiz_nachricht.xml")) + DiskFullEnding);
  EXPECT_TRUE(Full[0].at("geschrieben").empty());
  EXPECT_EQ(Listing(), Before);
}

// An answer written without its report is not answered in full: its kind says so, and the answer is listed.
// A report that cannot be written is known before anything changes; one that cannot be made (a broken
// court list beside the program) leaves the answer.
TEST_F(Cli, AnAnswerWithoutItsReportSaysSo) {
  const std::string Input = CopyOfSample("in/a.xml");
  const std::string Xml = Path("out/xjustiz_nachricht.xml");
  WriteBytes(Path("bin/codelisten_typ3/GDS.Gerichte.xml"), "<broken");
  fs::copy_file(EEB_CLI, Path("bin/tandor_eeb_cli"));
  const TCliRun R =
      Run({"confirm", "--date", "heute", "--json", Input, "-o", Xml}, "/dev/null", Path("bin/tandor_eeb_cli"));
  EXPECT_EQ(R.Exit, 1) << R.Err;
  const TJson All = TJson::parse(R.Out);
  ASSERT_EQ(All.size(), 1u);
  EXPECT_EQ(All[0].at("fehler").at("art"), "antwort-ohne-bericht");
  EXPECT_THAT(All[0].at("fehler").at("text").get<std::string>(),
              HasSubstr(" Die Antwort " + Xml + " wurde gespeichert, der Bericht " + Path("out/xjustiz_nachricht.pdf") +
                        " nicht"));
  EXPECT_EQ(All[0].at("geschrieben"), TJson::array({Xml}));
  EXPECT_TRUE(PassesReturnMessageSchema(Xml));
}

// -o names the answer's file: a path that ends in a separator or names a folder is refused before anything
// is made.
TEST_F(Cli, OutputMustNameAFile) {
  const std::string Input = CopyOfSample("in/a.xml");
  fs::create_directories(Path("aus"));
  const std::string Before = Listing();
  // The first path would be a usable file name but for the separator at its end; the second is a
  // folder that exists. Both end with 2, the status of a wrong call, and not with 1, that of a
  // request left unanswered.
  const std::pair<std::string, std::string> Cases[] = {
      {Path("aus/xjustiz_nachricht.xml/"), " endet mit einem Trennzeichen und nennt damit einen Ordner."},
      {Path("aus"), " ist ein Ordner, keine Datei."}};
  for (const auto& [Output, Why] : Cases) {
    const TCliRun R = Run({"confirm", "--date", "heute", Input, "-o", Output});
    EXPECT_EQ(R.Exit, 2) << Output;
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err,
              "tandor_eeb_cli: Die Ausgabe „" + Output + "“" + Why +
                  " Geben Sie bei -o den Pfad der Antwort an, zum Beispiel ORDNER/xjustiz_nachricht.xml, oder "
                  "für eine Antwort in einem eigenen Ordner --output-dir ORDNER.\nHilfe: tandor_eeb_cli --help\n");
  }
  EXPECT_EQ(Listing(), Before);
}

// On Linux a backslash is a character of a name in every rule: the name question and the writer agree
// that the answer is one file of that name, and nothing lands elsewhere.
TEST_F(Cli, ABackslashIsPartOfANameOnLinux) {
  const std::string Input = CopyOfSample("in/a.xml");
  fs::create_directories(Path("aus"));
  const std::string Name = "C:\\Akten\\4711\\eEB\\xjustiz_nachricht.xml";
  const std::string Xml = Path("aus") + "/" + Name;
  const TJson Asked = RunJson({"confirm", "--date", "heute", "--json", "-o", Xml, Input}, 1);
  EXPECT_EQ(Arts(Asked[0].at("fragen")), std::vector<std::string>{"ausgabename"});
  EXPECT_THAT(Asked[0].at("fragen")[0].at("text").get<std::string>(), HasSubstr("„" + Name + "“"));
  const TJson Written = RunJson({"confirm", "--date", "heute", "--json", "--yes", "-o", Xml, Input}, 0);
  const std::string Pdf = Path("aus") + "/C:\\Akten\\4711\\eEB\\xjustiz_nachricht.pdf";
  EXPECT_EQ(Written[0].at("geschrieben"), TJson::array({Xml, Pdf}));
  EXPECT_EQ(Listing(), "aus\naus/C:\\Akten\\4711\\eEB\\xjustiz_nachricht.pdf\naus/" + Name + "\nin\nin/a.xml\n");
  ExpectValid(Xml);
}

// Standard streams: "-" reads the court's message from standard input (a pipe), "-o -" writes the answer's
// XML and nothing else to standard output, the results then on standard error, the report only with --pdf.
// A FIFO given as FILE is read, not called missing. Nothing is left in the temporary folder.
TEST_F(Cli, ReadsAndWritesStandardStreams) {
  // The program's temporary files go into a folder of the test's, which must end empty.
  fs::create_directories(Path("tmp"));
  const std::string Command = "cat '" + SampleRequest + "' | TMPDIR='" + Path("tmp") + "' '" + EEB_CLI +
                              "' confirm --date heute --jsonl -o - - 2>'" + Path("ergebnis.jsonl") + "' | " +
                              XmllintCommand() + " --noout --schema '" + ReturnMessageSchemaPath() + "' -";
  const TCliRun Piped = Run({"-o", "pipefail", "-c", Command}, "/dev/null", "bash");
  EXPECT_EQ(Piped.Exit, 0) << Piped.Err;
  EXPECT_EQ(Piped.Err, "- validates\n");
  const TJson Result = Judged(ReadBytes(Path("ergebnis.jsonl")));
  EXPECT_EQ(Result.at("datei"), "-");
  EXPECT_EQ(Result.at("ausgabe"), "-");
  EXPECT_EQ(Result.at("geschrieben"), TJson::array({"-"}));
  EXPECT_EQ(Result.at("nachrichtenId"), SampleRequestId);

  // The report goes where --pdf says; the XML alone on standard output.
  // A register of this test's own: each run starts with an empty one otherwise.
  const std::string Register = Path("antworten.sqlite");
  const TCliRun WithReport =
      Run({"refuse", "--reason", "2", "--register", Register, "--pdf", Path("bericht.pdf"), "-o", "-", "-"},
          SampleRequest, EEB_CLI, {"env", "TMPDIR=" + Path("tmp")});
  EXPECT_EQ(WithReport.Exit, 0) << WithReport.Err;
  EXPECT_THAT(WithReport.Out, HasSubstr("<code>2</code>"));
  EXPECT_EQ(WithReport.Err,
            "-: abgelehnt (Grund 2: Inhalt der Sendung unklar oder unvollständig): -, " + Path("bericht.pdf") + "\n");
  EXPECT_TRUE(PassesQpdfCheck(Path("bericht.pdf")));

  // The register names the streams and the report's file, not the private copies the answers were made in.
  const TCliRun Listed = Run({"register", "--json", "--register", Register});
  ASSERT_EQ(Listed.Exit, 0) << Listed.Err;
  const TJson Rows = Judged(Listed.Out);
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0].at("dateiDesGerichts").at("pfad"), "-");
  EXPECT_EQ(Rows[0].at("antwort").at("pfad"), "-");
  EXPECT_EQ(Rows[0].at("bericht").at("pfad"), Path("bericht.pdf"));
  const TCliRun Again = Run({"confirm", "--date", "heute", "--register", Register, "-o", "-", "-"}, SampleRequest);
  EXPECT_EQ(Again.Exit, 1);
  EXPECT_THAT(Again.Err, HasSubstr("Die Antwort ging auf die Standardausgabe."));

  ASSERT_EQ(::mkfifo(Path("fifo.xml").c_str(), 0600), 0);
  const pid_t Writer = Start({"-c", "cat '" + SampleRequest + "' > '" + Path("fifo.xml") + "'"}, "/dev/null", "sh");
  const TCliRun FromFifo = Run({"show", "--json", Path("fifo.xml")});
  ::waitpid(Writer, nullptr, 0);
  EXPECT_EQ(FromFifo.Exit, 0) << FromFifo.Err;
  EXPECT_EQ(Judged(FromFifo.Out)[0].at("nachrichtenId"), SampleRequestId);

  EXPECT_TRUE(fs::is_empty(Path("tmp")));
}

// A result that could not be written to standard output is no success, even when the answer was written.
TEST_F(Cli, NeverTakesALostResultForSuccess) {
  const std::string Input = CopyOfSample("in/a.xml");
  const std::string Out = Path("aus/xjustiz_nachricht.xml");
  // Only the first list names its type: the element type is deduced from it, and the other braced
  // lists are converted to it.
  for (const std::vector<std::string>& Args : {std::vector<std::string>{"show", "--json", Input},
                                               {"--help"},
                                               {"confirm", "--date", "heute", "--json", Input, "-o", Out}}) {
    // On Linux /dev/full can be opened, but every write to it fails with "no space left". Status 3
    // is kept apart from 1 and 2, so a script can tell a lost result from a failed request or a
    // wrong call.
    const TCliRun R = Run(Args, "/dev/null", EEB_CLI, {}, "/dev/full");
    EXPECT_EQ(R.Exit, 3) << Args[0];
    EXPECT_EQ(R.Err,
              "tandor_eeb_cli: Das Ergebnis konnte nicht vollständig auf die Standardausgabe geschrieben "
              "werden.\n");
  }
  // The last call wrote its answer before its result was lost. Status 3 therefore does not mean
  // that nothing is on disk.
  ExpectValid(Out);
}

// A batch of ACount requests of their own in AFolder, named in their order.
void MakeBatch(const std::string& AFolder, int ACount) {
  const std::string Bytes = ReadBytes(SampleRequest);
  fs::create_directories(AFolder);
  for (int I = 0; I < ACount; ++I) {
    char Id[40], Name[32];
    std::snprintf(Id, sizeof Id, "a0512833-0000-4000-8000-%012d", I);
    std::snprintf(Name, sizeof Name, "/%05d.xml", I);
    std::string Request = Bytes;
    Request.replace(Request.find(SampleRequestId), SampleRequestId.size(), Id);
    WriteBytes(AFolder + Name, Request);
  }
}

// SIGINT and SIGTERM stop a batch after the answer in progress: every answer on disk has its JSON line,
// printed as it was made, no temporary file is left, and the status says which signal it was.
TEST_F(Cli, StopsABatchAfterTheAnswerInProgressOnASignal) {
  constexpr int Requests = 400;
  constexpr std::size_t LinesBeforeSignal = 3;
  MakeBatch(Path("eingang"), Requests);
  for (const auto& [Signal, Status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    const std::string Out = Path("aus" + std::to_string(Signal));
    const pid_t Pid = Start({"confirm", "--date", "heute", "--jsonl", Path("eingang"), "--output-dir", Out});
    ASSERT_GT(Pid, 0);
    // Lines arrive while the batch runs, not at its end.
    for (int Wait = 0; Lines(ReadBytes(OutFile())).size() < LinesBeforeSignal && Wait < 2000; ++Wait) ::usleep(10000);
    ::kill(Pid, Signal);
    const TCliRun R = Finish(Pid);
    EXPECT_EQ(R.Exit, Status) << R.Err;
    std::set<std::string> Reported;
    const std::vector<std::string> Printed = Lines(R.Out);
    EXPECT_GE(Printed.size(), LinesBeforeSignal);
    EXPECT_LT(Printed.size(), static_cast<std::size_t>(Requests));
    for (const std::string& Line : Printed) {
      const TJson One = Judged(Line);
      EXPECT_EQ(One.at("ok"), true) << Line;
      for (const TJson& F : One.at("geschrieben")) Reported.insert(F.get<std::string>());
    }
    std::set<std::string> OnDisk;
    for (const auto& E : fs::recursive_directory_iterator(Out))
      if (!E.is_directory()) OnDisk.insert(E.path().string());
    EXPECT_EQ(OnDisk, Reported);  // nothing unreported, no temporary file
    EXPECT_THAT(R.Err, HasSubstr("tandor_eeb_cli: Abgebrochen nach " + std::to_string(Printed.size()) + " von " +
                                 std::to_string(Requests) + " Dateien; die übrigen wurden nicht beantwortet.\n"));
  }
}

// A closed pipe is a result that cannot be written: status 3, and the batch stops after the answer in
// progress, so that few answers exist that nobody heard of.
TEST_F(Cli, AClosedPipeEndsTheBatchWithThree) {
  MakeBatch(Path("eingang"), 3);
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  ::close(Pipe[0]);
  const pid_t Pid = Start({"confirm", "--date", "heute", "--jsonl", Path("eingang"), "--output-dir", Path("aus")},
                          "/dev/null", EEB_CLI, {}, "", Pipe[1]);
  ::close(Pipe[1]);
  const TCliRun R = Finish(Pid);
  EXPECT_EQ(R.Exit, 3);
  EXPECT_EQ(R.Err,
            "tandor_eeb_cli: Das Ergebnis konnte nicht vollständig auf die Standardausgabe geschrieben werden.\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("aus")), fs::directory_iterator()), 1);
}

// Nothing to answer is no success: status 4, and the hint to --recursive where requests lie below.
TEST_F(Cli, NothingFoundEndsWithFourAndNamesRecursive) {
  CopyOfSample("eingang/2026/a.xml");
  const TCliRun None = Run({"confirm", "--date", "heute", Path("eingang"), "--output-dir", Path("aus")});
  EXPECT_EQ(None.Exit, 4);
  EXPECT_EQ(None.Out, "");
  EXPECT_EQ(None.Err, "tandor_eeb_cli: Im Ordner „" + Path("eingang") +
                          "“ liegen keine XML-Dateien. Anforderungen in Unterordnern findet --recursive.\n");
  EXPECT_FALSE(fs::exists(Path("aus")));
  const TCliRun Shown = Run({"show", "--json", Path("eingang")});
  EXPECT_EQ(Shown.Exit, 4);
  EXPECT_TRUE(Judged(Shown.Out).empty());
  const TJson Found = RunJson({"show", "--json", "--recursive", Path("eingang")}, 0);
  ASSERT_EQ(Found.size(), 1u);
  EXPECT_EQ(Found[0].at("datei"), Path("eingang") + "/2026/a.xml");
}

// Running out of memory on one request fails that one, with its own kind, and the batch goes on.
TEST_F(Cli, OutOfMemoryIsAnErrorOfItsRequest) {
  EEB_SKIP_UNDER_ADDRESS_SANITIZER();
  constexpr std::uintmax_t Huge = 200u << 20;  // within the reader's bounds, beyond the limit set here
  WriteBytes(Path("gross.xml"), "");
  fs::resize_file(Path("gross.xml"), Huge);
  const std::string Input = CopyOfSample("a.xml");
  constexpr std::uintmax_t Limit = 100u << 20;  // address space: enough for the program, not for the file
  const TCliRun R = Run({"show", "--jsonl", Path("gross.xml"), Input}, "/dev/null", EEB_CLI,
                        {"prlimit", "--as=" + std::to_string(Limit), "--"});
  EXPECT_EQ(R.Exit, 1) << R.Err;
  const std::vector<std::string> Printed = Lines(R.Out);
  ASSERT_EQ(Printed.size(), 2u) << R.Out;
  EXPECT_EQ(Judged(Printed[0]).at("fehler"),
            TJson::parse(
                R"({"art": "kein-speicher", "text": "Der Arbeitsspeicher reicht für diese Anforderung nicht aus."})"));
  EXPECT_EQ(Judged(Printed[1]).at("ok"), true);
}

// One wrong call and the start of the message it must produce. The arguments keep "@" in place of
// the folder, because the table is set up before any test has a folder of its own.
struct TUsageCase {
  const char* Name;
  std::vector<std::string> Args;  // "@x": x inside the test's folder
  const char* Message;            // what the error output says
  const char* Stdin = "/dev/null";
};

// GoogleTest finds this function through the type's namespace and shows the case's name in its
// messages instead of the bytes of the struct.
void PrintTo(const TUsageCase& C, std::ostream* AOut) { *AOut << C.Name; }

class CliUsage : public Cli, public ::testing::WithParamInterface<TUsageCase> {};

// Both requests named in the table exist, so the call itself is what must be refused. "@in/a.xml"
// becomes the full path of in/a.xml; the other arguments go through unchanged. The message is
// compared by its start and the help line by its end, which leaves room for an explanation between
// them.
TEST_P(CliUsage, ExitsWithTwoSaysWhyAndWritesNothing) {
  CopyOfSample("in/a.xml");
  CopyOfSample("in/b.xml");
  std::vector<std::string> Args;
  for (const std::string& A : GetParam().Args) Args.push_back(A.starts_with("@") ? Path(A.substr(1)) : A);
  const std::string Before = Listing();
  const TCliRun R = Run(Args, GetParam().Stdin);
  EXPECT_EQ(R.Exit, 2);
  EXPECT_EQ(R.Out, "");
  EXPECT_THAT(R.Err, StartsWith(std::string("tandor_eeb_cli: ") + GetParam().Message));
  EXPECT_THAT(R.Err, ::testing::EndsWith("\nHilfe: tandor_eeb_cli --help\n"));
  EXPECT_EQ(Listing(), Before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliUsage,
    ::testing::Values(
        TUsageCase{"Nothing", {}, "Es fehlt ein Befehl"},
        TUsageCase{"UnknownCommand", {"bestaetigen", "@in/a.xml"}, "Unbekannter Befehl „bestaetigen“"},
        TUsageCase{"UnknownOption", {"show", "--bericht", "@in/a.xml"}, "Unbekannte Option „--bericht“"},
        TUsageCase{"OptionOfAnotherCommand",
                   {"refuse", "--reason", "1", "--date", "heute", "@in/a.xml", "-o", "@o.xml"},
                   "Die Option --date gibt es beim Befehl refuse nicht."},
        TUsageCase{"NoFile", {"show", "--json"}, "Es fehlt die Datei des Gerichts"},
        TUsageCase{"NoDate", {"confirm", "@in/a.xml", "-o", "@o.xml"}, "confirm braucht das Empfangsdatum"},
        TUsageCase{"ImpossibleDate",
                   {"confirm", "--date", "31.11.2026", "@in/a.xml", "-o", "@o.xml"},
                   "Ungültiges Datum „31.11.2026“"},
        TUsageCase{"DateWithoutValue",
                   {"confirm", "@in/a.xml", "-o", "@o.xml", "--date"},
                   "Der Option --date fehlt ihr Wert."},
        TUsageCase{"NoReason", {"refuse", "@in/a.xml", "-o", "@o.xml"}, "refuse braucht den Ablehnungsgrund"},
        TUsageCase{"UnknownReason",
                   {"refuse", "--reason", "5", "@in/a.xml", "-o", "@o.xml"},
                   "Unbekannter Ablehnungsgrund „5“. Erlaubt sind 1, 2, 3, 4."},
        TUsageCase{"TextTwice",
                   {"refuse", "--reason", "4", "--text", "x", "--text-file", "@in/a.xml", "@in/a.xml", "-o", "@o.xml"},
                   "Geben Sie die Begründung entweder mit --text oder mit --text-file an"},
        TUsageCase{"TextFileMissing",
                   {"refuse", "--reason", "4", "--text-file", "@fehlt.txt", "@in/a.xml", "-o", "@o.xml"},
                   "Die Begründung kann nicht gelesen werden"},
        TUsageCase{"TextFileIsADevice",
                   {"refuse", "--reason", "2", "--text-file", "/dev/zero", "@in/a.xml", "-o", "@o.xml"},
                   "Die Begründung kann nicht gelesen werden: „/dev/zero“ ist keine gewöhnliche Datei."},
        TUsageCase{"TextFromEndlessInput",
                   {"refuse", "--reason", "2", "--text-file", "-", "@in/a.xml", "-o", "@o.xml"},
                   "Die Begründung ist zu lang; erlaubt sind höchstens 10000 Zeichen.",
                   "/dev/zero"},
        TUsageCase{"TextTooLong",
                   {"refuse", "--reason", "2", "--text", std::string(10001, 'x'), "@in/a.xml", "-o", "@o.xml"},
                   "Die Begründung ist zu lang; erlaubt sind höchstens 10000 Zeichen."},
        TUsageCase{"TextNotUtf8",
                   {"refuse", "--reason", "2", "--text", "Gr\xFC\xDF", "@in/a.xml", "-o", "@o.xml"},
                   "Die Begründung ist kein gültiger UTF-8-Text."},
        TUsageCase{"NoOutput", {"confirm", "--date", "heute", "@in/a.xml"}, "Wohin soll die Antwort?"},
        TUsageCase{"BothOutputs",
                   {"confirm", "--date", "heute", "@in/a.xml", "-o", "@o.xml", "--output-dir", "@o"},
                   "Geben Sie entweder -o oder --output-dir an"},
        TUsageCase{"OneOutputForTwoFiles",
                   {"confirm", "--date", "heute", "@in/a.xml", "@in/b.xml", "-o", "@o.xml"},
                   "-o gilt für genau eine Datei"},
        TUsageCase{"OneOutputForAFolder",
                   {"confirm", "--date", "heute", "@in", "-o", "@o.xml"},
                   "-o gilt für genau eine Datei"},
        TUsageCase{"UnknownKindOfQuestion",
                   {"confirm", "--allow", "ausgabename,alles", "--date", "heute", "@in/a.xml", "-o", "@o.xml"},
                   "Unbekannte Art von Rückfrage „alles“ bei --allow. Erlaubt sind ausgabename, dateien-ersetzen, "},
        TUsageCase{"StandardInputTwice",
                   {"refuse", "--reason", "4", "--text-file", "-", "-", "-o", "@o.xml"},
                   "Die Standardeingabe (-) lässt sich nur einmal lesen"},
        TUsageCase{"ReportPathWithoutStandardOutput",
                   {"confirm", "--date", "heute", "--pdf", "@b.pdf", "@in/a.xml", "-o", "@o.xml"},
                   "--pdf gilt nur mit -o -"},
        TUsageCase{"FlagWithValue",
                   {"confirm", "--yes=1", "--date", "heute", "@in/a.xml", "-o", "@o.xml"},
                   "Die Option --yes nimmt keinen Wert."}),
    [](const auto& I) { return std::string(I.param.Name); });

struct TQuestionCase {
  const char* Name;
  std::vector<std::string> Args;  // before FILE; "@x": x inside the test's folder
  const char* Earlier;            // a file there before, inside the test's folder, or nullptr
  const char* Question;
  std::string EarlierBytes = "earlier";
  bool Warning = false;  // --yes never answers it
};

void PrintTo(const TQuestionCase& C, std::ostream* AOut) { *AOut << C.Name; }

class CliQuestions : public Cli, public ::testing::WithParamInterface<TQuestionCase> {
protected:
  // The case's arguments with AMore, and its earlier file made anew.
  std::vector<std::string> Prepared(const std::vector<std::string>& AMore) {
    const TQuestionCase& C = GetParam();
    fs::remove_all(Path("out"));
    if (C.Earlier) WriteBytes(Path(C.Earlier), C.EarlierBytes);
    std::vector<std::string> Args;
    for (const std::string& A : C.Args) Args.push_back(A.starts_with("@") ? Path(A.substr(1)) : A);
    Args.insert(Args.end(), AMore.begin(), AMore.end());
    return Args;
  }
};

// Without --yes no question counts as answered: the request is not answered, and nothing is written.
TEST_P(CliQuestions, AreNeverTakenForYes) {
  // The case's arguments come first, then --json and the request. The file named by Earlier is
  // written before the listing is taken, so the last comparison also shows that it is still there.
  const TQuestionCase& C = GetParam();
  const std::string Input = CopyOfSample("in/a.xml");
  if (C.Earlier) WriteBytes(Path(C.Earlier), C.EarlierBytes);
  std::vector<std::string> Args;
  for (const std::string& A : C.Args) Args.push_back(A.starts_with("@") ? Path(A.substr(1)) : A);
  Args.push_back("--json");
  Args.push_back(Input);
  const std::string Before = Listing();
  const TJson All = RunJson(Args, 1);
  ASSERT_EQ(All.size(), 1u);
  EXPECT_EQ(All[0].at("ok"), false);
  EXPECT_EQ(All[0].at("fehler").at("art"), "frage-ohne-yes");
  EXPECT_EQ(Arts(All[0].at("fragen")), std::vector<std::string>{C.Question});
  // The error repeats the question's own wording, so a reader of the error alone learns what was
  // left open.
  EXPECT_THAT(All[0].at("fehler").at("text").get<std::string>(),
              HasSubstr(All[0].at("fragen")[0].at("text").get<std::string>()));
  EXPECT_TRUE(All[0].at("geschrieben").empty());
  EXPECT_EQ(Listing(), Before);
}

// --yes answers every kind but the warnings; --allow answers the kinds it names, warnings too.
TEST_P(CliQuestions, AreAnsweredByTheirNameAndByYesUnlessAWarning) {
  const TQuestionCase& C = GetParam();
  const std::string Input = CopyOfSample("in/a.xml");
  const TJson ByYes = RunJson(Prepared({"--yes", "--json", Input}), C.Warning ? 1 : 0);
  ASSERT_EQ(ByYes.size(), 1u);
  EXPECT_EQ(ByYes[0].at("fragen")[0].at("zugestimmt"), !C.Warning);
  if (C.Warning) {
    EXPECT_EQ(ByYes[0].at("fehler").at("art"), "frage-ohne-yes");
    EXPECT_THAT(ByYes[0].at("fehler").at("text").get<std::string>(),
                StartsWith("Rückfrage ohne --allow " + std::string(C.Question) + ": "));
    EXPECT_TRUE(ByYes[0].at("geschrieben").empty());
  }
  for (const std::string& Allow : {std::string(C.Question), "ausgabename," + std::string(C.Question)}) {
    const TJson ByName = RunJson(Prepared({"--allow", Allow, "--json", Input}), 0);
    ASSERT_EQ(ByName.size(), 1u);
    EXPECT_EQ(ByName[0].at("fragen")[0].at("zugestimmt"), true) << Allow;
    EXPECT_EQ(ByName[0].at("ok"), true) << Allow;
    ExpectValid(ByName[0].at("geschrieben")[0].get<std::string>());
  }
  // Another kind's name answers nothing of this one.
  const std::string Other = C.Question == std::string("ausgabename") ? "dateien-ersetzen" : "ausgabename";
  const TJson ByOther = RunJson(Prepared({"--allow", Other, "--json", Input}), 1);
  EXPECT_EQ(ByOther[0].at("fehler").at("art"), "frage-ohne-yes");
}

const std::string Tomorrow = FormatGermanDate(TodayInGermany() + 1);

INSTANTIATE_TEST_SUITE_P(
    Table, CliQuestions,
    ::testing::Values(
        TQuestionCase{"OtherName", {"confirm", "--date", "heute", "-o", "@out/antwort.xml"}, nullptr, "ausgabename"},
        TQuestionCase{"EarlierAnswer",
                      {"confirm", "--date", "heute", "-o", "@out/xjustiz_nachricht.xml"},
                      "out/xjustiz_nachricht.xml",
                      "dateien-ersetzen"},
        TQuestionCase{"AnswerToAnotherMessage",
                      {"confirm", "--date", "heute", "-o", "@out/xjustiz_nachricht.xml"},
                      "out/xjustiz_nachricht.xml",
                      "andere-antwort-ersetzen",
                      "<nachricht.eeb.zuruecklaufend.2200007><nachrichtenkopf><empfaenger><fremdeNachrichtenID>x-1"
                      "</fremdeNachrichtenID></empfaenger></nachrichtenkopf></nachricht.eeb.zuruecklaufend.2200007>",
                      true},
        TQuestionCase{"EarlierAnswerInItsFolder",
                      {"confirm", "--date", "heute", "--output-dir", "@out"},
                      "out/1_C_23_24_a0512833/xjustiz_nachricht.xml",
                      "dateien-ersetzen"},
        TQuestionCase{"FutureDate",
                      {"confirm", "--date", Tomorrow, "-o", "@out/xjustiz_nachricht.xml"},
                      nullptr,
                      "empfangsdatum-in-zukunft"},
        TQuestionCase{"DateBeforeTheCourtsMessage",
                      {"confirm", "--date", "13.03.2024", "-o", "@out/xjustiz_nachricht.xml"},
                      nullptr,
                      "empfangsdatum-vor-nachricht"},
        TQuestionCase{"OtherReason",
                      {"refuse", "--reason", "4", "--text", "Anlage fehlt", "-o", "@out/xjustiz_nachricht.xml"},
                      nullptr,
                      "ablehnungsgrund-sonstige"}),
    [](const auto& I) { return std::string(I.param.Name); });

// A batch whose output is one of its own requests: the answer to the first would replace the second's
// file, a court's message, which --yes alone never approves; the second is answered in its own folder.
TEST_F(Cli, KeepsACourtsMessageAtTheOutputWithYesAlone) {
  const std::string First = CopyOfSample("in/a.xml");
  const std::string Second =
      OtherMessage("aus/" + SampleFolder + "/xjustiz_nachricht.xml", "b0512833-0000-4000-8000-000000000002");
  const std::string SecondBytes = ReadBytes(Second);
  const TJson All =
      RunJson({"confirm", "--date", "heute", "--yes", "--json", "--output-dir", Path("aus"), First, Second}, 1);
  ASSERT_EQ(All.size(), 2u);
  EXPECT_EQ(All[0].at("fehler").at("art"), "frage-ohne-yes");
  EXPECT_EQ(Arts(All[0].at("fragen")), std::vector<std::string>{"nachricht-des-gerichts-ersetzen"});
  EXPECT_TRUE(All[0].at("geschrieben").empty());
  EXPECT_EQ(All[1].at("ok"), true);
  EXPECT_EQ(ReadBytes(Second), SecondBytes);
  ExpectValid(Path("aus/1_C_23_24_b0512833/xjustiz_nachricht.xml"));
}

// A receipt date a year or more from the court's message or from today is a slip, not a receipt: refused
// whatever is allowed. Within a year it stays a question.
TEST_F(Cli, ReceiptDatesFarFromTheMessageOrTodayAreRefusedWhateverIsAllowed) {
  const std::string Input = CopyOfSample("in/a.xml");  // created on 14.03.2024
  std::string AllKinds;
  for (const TEEBQuestionKindInfo& K : QuestionKinds) AllKinds += (AllKinds.empty() ? "" : ",") + std::string(K.Id);
  const std::string InAYear = FormatGermanDate(TodayInGermany() + 365);
  const std::string Beyond = FormatGermanDate(TodayInGermany() + 367);
  const std::pair<std::string, const char*> Cases[] = {
      {"3.11.99", "Das Empfangsdatum 03.11.2099 liegt mehr als ein Jahr in der Zukunft. Bitte prüfen Sie das Datum."},
      {Beyond, "liegt mehr als ein Jahr in der Zukunft."},
      {"01.01.0001",
       "Das Empfangsdatum 01.01.0001 liegt mehr als ein Jahr vor dem Erstellungsdatum der Nachricht des "
       "Gerichts (14.03.2024). Bitte prüfen Sie das Datum."},
      {"13.03.2023", "liegt mehr als ein Jahr vor dem Erstellungsdatum"},
      {"14.03.2023", nullptr},
      {InAYear, nullptr},
  };
  int N = 0;
  for (const auto& [Date, Refusal] : Cases) {
    const std::string Out = Path("aus" + std::to_string(++N));
    const TJson All = RunJson({"confirm", "--date", Date, "--allow", AllKinds, "--json", "--output-dir", Out, Input},
                              Refusal ? 1 : 0);
    ASSERT_EQ(All.size(), 1u);
    if (!Refusal) {
      EXPECT_EQ(All[0].at("fragen").size(), 1u) << Date;
      continue;
    }
    EXPECT_EQ(All[0].at("fehler").at("art"), "empfangsdatum-ungueltig") << Date;
    EXPECT_THAT(All[0].at("fehler").at("text").get<std::string>(), HasSubstr(Refusal));
    EXPECT_TRUE(All[0].at("fragen").empty()) << Date;
    EXPECT_TRUE(All[0].at("geschrieben").empty()) << Date;
  }
}

// "heute" is the day in Germany, whatever the process's time zone: at 23:30 UTC it is tomorrow there,
// in summer and in winter. Any case of the word counts.
TEST_F(Cli, TodayIsTheDayInGermany) {
  EEB_SKIP_UNDER_ADDRESS_SANITIZER();
  const std::string Input = CopyOfSample("in/a.xml");
  const std::tuple<const char*, const char*, const char*> Cases[] = {
      {"2026-07-15 23:30:00", "heute", "2026-07-16"},
      {"2026-01-15 23:30:00", "Heute", "2026-01-16"},
      {"2026-01-15 22:30:00", "HEUTE", "2026-01-15"},
  };
  int N = 0;
  for (const auto& [Utc, Word, Day] : Cases) {
    const std::string Out = Path("aus" + std::to_string(++N) + "/xjustiz_nachricht.xml");
    const TCliRun R = Run({"confirm", "--date", Word, "--json", "-o", Out, Input}, "/dev/null", EEB_CLI,
                          {"env", "TZ=UTC", "faketime", Utc});
    ASSERT_EQ(R.Exit, 0) << Utc << R.Err;
    EXPECT_EQ(TJson::parse(R.Out)[0].at("empfangsdatum"), Day) << Utc;
    EXPECT_THAT(ReadBytes(Out), HasSubstr("<tns:empfangsbestaetigung>" + std::string(Day) + "<")) << Utc;
  }
}

// The completion offers what the program's help lists, so a new command or option needs no change there.
TEST_F(Cli, BashCompletionOffersTheCommandsAndOptionsOfTheHelp) {
  const std::string Script = std::string("source \"$1\"\n") +
                             "c() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=();\n"
                             "  _tandor_eeb_cli; echo \"${COMPREPLY[*]}\"; }\n"
                             "c tandor_eeb_cli ''\n"
                             "c tandor_eeb_cli confirm --al\n"
                             "c tandor_eeb_cli confirm --allow ausgabename,and\n"
                             "c tandor_eeb_cli refuse --reason ''\n"
                             "c tandor_eeb_cli show --js\n";
  WriteBytes(Path("bin/tandor_eeb_cli"), "#!/bin/sh\nexec '" + std::string(EEB_CLI) + "' \"$@\"\n");
  ::chmod(Path("bin/tandor_eeb_cli").c_str(), 0755);
  WriteBytes(Path("complete.sh"), Script);
  const char* SystemPath = std::getenv("PATH");
  const TCliRun R = Run({Path("complete.sh"), EEB_CLI_COMPLETION}, "/dev/null", "bash",
                        {"env", "PATH=" + Path("bin") + ":" + (SystemPath ? SystemPath : "")});
  EXPECT_EQ(R.Exit, 0) << R.Err;
  EXPECT_EQ(Lines(R.Out),
            (std::vector<std::string>{"show confirm refuse register pending", "--allow",
                                      "ausgabename,andere-antwort-ersetzen", "1 2 3 4", "--json --jsonl"}));
}

TEST_F(Cli, HelpAndVersion) {
  // -h, --help and --version count wherever an option may stand; a command's help is its own.
  const std::pair<std::vector<std::string>, const char*> Helps[] = {
      {{"--help"}, "Aufruf:\n  tandor_eeb_cli show [--json | --jsonl] [--recursive] DATEI…\n"},
      {{"-h"}, "Aufruf:\n  tandor_eeb_cli show [--json | --jsonl] [--recursive] DATEI…\n"},
      {{"help"}, "Aufruf:\n  tandor_eeb_cli show [--json | --jsonl] [--recursive] DATEI…\n"},
      {{"confirm", "--date", "x", "--help"}, "Aufruf:\n  tandor_eeb_cli confirm --date DATUM DATEI…"},
      {{"help", "refuse"}, "Aufruf:\n  tandor_eeb_cli refuse --reason CODE"},
      {{"show", "-h", "x.xml"},
       "Aufruf:\n  tandor_eeb_cli show [--json | --jsonl] [--recursive] DATEI…\n\ntandor_eeb_cli show zeigt"},
  };
  for (const auto& [Args, Start] : Helps) {
    const TCliRun R = Run(Args);
    EXPECT_EQ(R.Exit, 0) << Args.back();
    EXPECT_EQ(R.Err, "");
    EXPECT_THAT(R.Out, StartsWith(Start));
    EXPECT_THAT(R.Out, HasSubstr("\n  2  falscher Aufruf; nichts wurde gelesen oder geschrieben\n"));
  }
  const TCliRun Own = Run({"refuse", "--help"});
  EXPECT_THAT(Own.Out, HasSubstr("\n  --text-file PFAD      Begründung aus einer UTF-8-Datei"));
  EXPECT_THAT(Own.Out, Not(HasSubstr("--date")));
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"--version"}, {"confirm", "--version"}, {"show", "x.xml", "--version"}}) {
    const TCliRun V = Run(Args);
    EXPECT_EQ(V.Exit, 0);
    EXPECT_EQ(V.Out, std::string("tandor_eeb_cli ") + ProgramVersion + "\n");
  }

  // -h as an option's value or after "--" asks for no help.
  const std::string Input = CopyOfSample("in/a.xml");
  const TJson Refused =
      RunJson({"refuse", "--reason", "2", "--text", "-h", "--json", Input, "-o", Path("aus/xjustiz_nachricht.xml")}, 0);
  ASSERT_EQ(Refused.size(), 1u);
  EXPECT_THAT(ReadBytes(Path("aus/xjustiz_nachricht.xml")), HasSubstr("<tns:stoerungsGrund>-h</tns:stoerungsGrund>"));
  ExpectValid(Path("aus/xjustiz_nachricht.xml"));
  const TJson Shown = RunJson({"show", "--json", "--", "-h"}, 1);
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].at("datei"), "-h");
  EXPECT_EQ(Shown[0].at("fehler").at("art"), "datei-nicht-gefunden");
}

}  // namespace
}  // namespace eeb::test
