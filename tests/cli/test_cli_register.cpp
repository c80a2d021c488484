// The register through the real command line: a second answer asked about, a batch run again with
// --skip-answered, a register that cannot be used, two programs at once, and kill -9 at any moment.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "eeb/uRegister.h"
#include "eeb/uSha256.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using TJson = nlohmann::json;

// Each test runs the built program against a SQLite register in its own temporary folder. It then
// opens the same register through OpenRegister, so that exit code, output, files and rows can be
// checked against one another.
class CliRegister : public TTempDirTest {
protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    // This sets only the path. The register comes into being when a command or OpenRegister first
    // uses it, and a test may put a broken file there beforehand.
    Register = Path("register/antworten.sqlite");
  }
  // A court's message: the sample with its message id changed when AId is given.
  std::string Message(const std::string& ARelative, const std::string& AId = SampleRequestId) {
    // The full path is returned so that a call can stand directly in an argument list.
    WriteBytes(Path(ARelative), SampleRequestWithId(AId));
    return Path(ARelative);
  }
  // Cli and Start both build on this, so whatever they run uses the fixture's register. A test
  // that needs another register, or none, has to call RunCommand itself.
  std::vector<std::string> Command(const std::vector<std::string>& AArgs) const {
    std::vector<std::string> R = {EEB_CLI};
    R.insert(R.end(), AArgs.begin(), AArgs.end());
    R.push_back("--register=" + Register);
    return R;
  }
  // Joins the quoted words into one command line, so that blanks and umlauts in paths and search
  // words stay within their argument, and waits for the program to end.
  TCommandResult Cli(const std::vector<std::string>& AArgs) const {
    std::string Line;
    for (const std::string& W : Command(AArgs)) Line += Quoted(W) + " ";
    return RunCommand(Line);
  }
  TJson CliJson(const std::vector<std::string>& AArgs, int AExit) const {
    std::vector<std::string> Args = AArgs;
    Args.push_back("--json");
    const TCommandResult R = Cli(Args);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to return
    // one. When the exit code is wrong, the program's output is shown with the failure; output
    // that is not JSON makes the parse throw, which also fails the test.
    EXPECT_EQ(R.ExitCode, AExit) << R.Output;
    return TJson::parse(R.Output);
  }
  // Starts the program with its output thrown away; the caller waits for it or kills it.
  pid_t Start(const std::vector<std::string>& AArgs) const { return StartProcess(Command(AArgs)); }
  static int Wait(pid_t APid) { return WaitForExit(APid); }
  // Every answer in AFolder's subfolders has its row with the same SHA-256, and every row counted as
  // written has its file with that SHA-256; opening the register settles a row left being written.
  void ExpectFolderAndRegisterAgree(const std::string& AFolder) {
    auto R = OpenRegister(Register);
    // Read once after the register is opened, so that both loops below judge the same settled
    // state.
    const std::vector<TRegisterRow> Rows = R->List({});
    std::size_t Answers = 0;
    for (const auto& E : fs::recursive_directory_iterator(AFolder)) {
      // The file name alone tells an answer from a request. The test with two programs passes the
      // whole temporary folder, where the requests are called 0.xml to 7.xml and are passed over
      // here.
      if (E.path().filename() != "xjustiz_nachricht.xml") continue;
      ++Answers;
      const std::string File = Utf8Path(E.path());
      // Paths are compared as text, so AFolder has to be spelled the way the program was given its
      // output folder; another spelling of the same place would find no row.
      const auto Row = std::find_if(Rows.begin(), Rows.end(), [&](const TRegisterRow& X) { return X.XmlFile == File; });
      // Has to stop before Row is dereferenced. ASSERT leaves only this helper and not the test
      // that called it, so a caller that loops must check HasFailure itself.
      ASSERT_NE(Row, Rows.end()) << "an answer without its row: " << File;
      EXPECT_EQ(Row->XmlSha256, Sha256HexOfFile(File)) << File;
    }
    std::size_t Written = 0;
    for (const TRegisterRow& Row : Rows) {
      // A row in any other state is not required to have its file, so it stays out of the count.
      if (Row.State != TRegisterState::rsWritten) continue;
      ++Written;
      ASSERT_TRUE(fs::exists(Row.XmlFile)) << "a row without its answer: " << Row.XmlFile;
      EXPECT_EQ(Sha256HexOfFile(Row.XmlFile), Row.XmlSha256);
    }
    // Equal counts catch what the loops let through: two written rows naming one file with the
    // same SHA-256 pass both of them, but give Written 2 against Answers 1.
    EXPECT_EQ(Written, Answers);  // here no answer replaces another to the same message
    // The sqlite3 tool prints the single line "ok" for a sound database, so anything else,
    // including a missing tool, fails here.
    EXPECT_EQ(RunCommand("sqlite3 " + Quoted(Register) + " 'PRAGMA integrity_check'").Output, "ok\n");
  }
  std::string Register;
};

// After one recorded confirmation, three other ways to answer the same message must each end with
// exit code 1 and write nothing. Permission by name then lets a second answer through, and the
// first row stays, linked to its successor.
TEST_F(CliRegister, AsksBeforeASecondAnswerFromAnotherFolderOrWithAnotherDecision) {
  const std::string In = Message("in/a.xml");
  ASSERT_EQ(Cli({"confirm", "--date", "03.11.2026", In, "--output-dir", Path("erste")}).ExitCode, 0);
  const std::vector<std::vector<std::string>> Seconds = {
      {"confirm", "--date", "03.11.2026", In, "--output-dir", Path("zweite")},
      {"refuse", "--reason", "1", In, "-o", Path("zweite/xjustiz_nachricht.xml")},
      // the court's message copied elsewhere is the same message
      {"confirm", "--date", "04.11.2026", Message("kopie/b.xml"), "--output-dir", Path("zweite")},
  };
  for (const auto& Args : Seconds) {
    // Taken after Seconds is complete, because building that list already writes kopie/b.xml. A
    // difference found later can then come only from the command.
    const std::string Listed = Listing();
    const TJson All = CliJson(Args, 1);
    ASSERT_EQ(All.size(), 1u);
    EXPECT_EQ(All[0].at("fehler").at("art"), "frage-ohne-yes");
    // The last question is the one looked at, so others may stand before it.
    EXPECT_EQ(All[0].at("fragen").back().at("art"), "bereits-beantwortet");
    // The text describes the recorded answer and not the attempted one: it says 03.11.2026 even
    // for the third attempt, which asks for 04.11.2026.
    EXPECT_THAT(All[0].at("fragen").back().at("text").get<std::string>(),
                HasSubstr("Empfang zum 03.11.2026 bestätigt. Die Antwort liegt in " + Path("erste/")));
    EXPECT_EQ(All[0].at("bereitsBeantwortet").at("entscheidung"), "bestaetigt");
    EXPECT_TRUE(All[0].at("geschrieben").empty());
    EXPECT_EQ(Listing(), Listed);
  }
  // A yes to everything is no yes to this warning: only its name is.
  const TJson Yes = CliJson({"refuse", "--reason", "1", In, "--output-dir", Path("zweite"), "--yes"}, 1);
  EXPECT_EQ(Yes[0].at("fehler").at("art"), "frage-ohne-yes");
  const TJson Allowed =
      CliJson({"refuse", "--reason", "1", In, "--output-dir", Path("zweite"), "--allow", "bereits-beantwortet"}, 0);
  EXPECT_EQ(Allowed[0].at("register"), Register);
  const auto R = OpenRegister(Register);
  const std::vector<TRegisterRow> Rows = R->Find(SampleRequestId);
  // Guards the two indexes below. Find gives the newest row first, so Rows[0] is the refusal just
  // allowed and Rows[1] the first confirmation, which now points to it.
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Allowed[0].at("registerZeile"), Rows[0].Id);
  EXPECT_EQ(Rows[1].ReplacedBy, Rows[0].Id);
}

// The first run answers a and b, then c arrives. The same command with --skip-answered must report
// all three but write only c, and it must skip only where the recorded decision is the one asked
// for again.
TEST_F(CliRegister, RunningABatchAgainWithSkipAnsweredWritesNothing) {
  Message("eingang/a.xml");
  Message("eingang/b.xml", "b0000000-0000-4000-8000-000000000002");
  // The date has to stay at index 2, where the last part of the test replaces it.
  const std::vector<std::string> Batch = {"confirm",       "--date",       "03.11.2026",
                                          Path("eingang"), "--output-dir", Path("ausgang")};
  ASSERT_EQ(Cli(Batch).ExitCode, 0);
  Message("eingang/c.xml", "c0000000-0000-4000-8000-000000000003");  // new since
  std::vector<std::string> Again = Batch;
  Again.push_back("--skip-answered");
  const TJson All = CliJson(Again, 0);
  ASSERT_EQ(All.size(), 3u);
  // The indexes rely on the results coming in the order a, b, c.
  for (const int I : {0, 1}) {
    EXPECT_TRUE(All[I].at("uebersprungen").get<bool>()) << I;
    EXPECT_TRUE(All[I].at("geschrieben").empty()) << I;
    // The register's date comes back in ISO form, although it was typed as 03.11.2026.
    EXPECT_EQ(All[I].at("bereitsBeantwortet").at("empfangsdatum"), "2026-11-03");
  }
  EXPECT_FALSE(All[2].at("uebersprungen").get<bool>());
  EXPECT_EQ(All[2].at("geschrieben").size(), 2u);
  // Two rows from the first run and one for c: a skipped message adds no row.
  EXPECT_EQ(OpenRegister(Register)->List({}).size(), 3u);

  // Another date is another decision: still the question.
  const std::string Before = Listing();
  Again[2] = "04.11.2026";
  const TJson Other = CliJson(Again, 1);
  // By now c has its answer for 03.11.2026 too, so all three messages lead to the question and
  // none is skipped.
  for (const TJson& One : Other) EXPECT_EQ(One.at("fehler").at("art"), "frage-ohne-yes");
  EXPECT_EQ(Listing(), Before);
}

TEST_F(CliRegister, ARegisterThatCannotBeUsedStopsTheAnswerUnlessNoRegisterIsGiven) {
  const std::string In = Message("in/a.xml");
  // A SQLite file starts with a fixed header text, so 4096 times "x" can't be taken for a
  // database.
  WriteBytes(Register, std::string(4096, 'x'));
  const std::string Before = Listing();
  const TCommandResult Refused = Cli({"confirm", "--date", "heute", In, "--output-dir", Path("aus")});
  EXPECT_EQ(Refused.ExitCode, 1);
  // The whole output is compared, so the command may print nothing besides this one message with
  // the path and the way out.
  EXPECT_EQ(Refused.Output, In + ": nicht beantwortet: Das Antwortregister " + Register +
                                " ist beschädigt oder keine Registerdatei. Ohne Antwortregister antworten Sie mit "
                                "--no-register.\n");
  EXPECT_EQ(Listing(), Before);

  // A register of a newer program is refused and left as it was.
  const std::string Newer = Path("neuer/antworten.sqlite");
  // The returned register is dropped at the end of the statement, before the sqlite3 tool changes
  // the file. The call is there to create a valid register.
  OpenRegister(Newer);
  // SQLite keeps user_version for the application's own use; here 9 stands for a layout newer than
  // the program knows.
  RunCommand("sqlite3 " + Quoted(Newer) + " 'PRAGMA user_version = 9'");
  const std::string NewerBytes = ReadBytes(Newer);
  // This command and the one with --no-register are put together by hand, because Cli would append
  // the fixture's damaged register to them.
  const TCommandResult Old = RunCommand(Quoted(EEB_CLI) + " confirm --date heute " + Quoted(In) + " --output-dir " +
                                        Quoted(Path("aus")) + " --register " + Quoted(Newer));
  EXPECT_EQ(Old.ExitCode, 1);
  EXPECT_THAT(Old.Output, HasSubstr("stammt von einer neueren Version von Tandor eEB"));
  EXPECT_EQ(ReadBytes(Newer), NewerBytes);

  const TCommandResult Without = RunCommand(Quoted(EEB_CLI) + " confirm --date heute --no-register " + Quoted(In) +
                                            " --output-dir " + Quoted(Path("aus")));
  EXPECT_EQ(Without.ExitCode, 0) << Without.Output;
  EXPECT_THAT(Without.Output, HasSubstr("; nicht im Antwortregister festgehalten\n"));
}

// pending lists exactly the requests without an answer, in the folder and below it; show says how each
// was answered.
TEST_F(CliRegister, PendingListsTheUnansweredRequestsOfAMixedFolder) {
  // The folder gets five files: this request, which is answered below, one left open, a message
  // that calls for no answer, an XML file that is no message, and a ZIP file. Only the open
  // request and the ZIP file may be listed.
  const std::string Answered = Message("posteingang/a.xml");
  const std::string Open = Message("posteingang/2024/b.xml", "b0000000-0000-4000-8000-000000000002");
  WriteBytes(Path("posteingang/2024/kein_eeb.xml"),
             ReadBytes(TestDataPath("samples/xjustiz_nachricht_kein_eeb_v3_2.xml")));
  WriteBytes(Path("posteingang/notiz.xml"), "<notiz/>");
  // The mailbox's export: the message beside its documents in a ZIP file.
  const std::string InZip = Message("zip/xjustiz_nachricht.xml", "d0000000-0000-4000-8000-000000000004");
  const std::string Zip = Path("posteingang/2024/export.zip");
  // The script stands in the shell's single quotes, so its own strings use double quotes.
  ASSERT_EQ(RunCommand("python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], \"w\"); "
                       "z.write(sys.argv[2], \"Nachricht/xjustiz_nachricht.xml\"); z.writestr(\"Nachricht/a.pdf\", "
                       "\"%PDF\"); z.close()' " +
                       Quoted(Zip) + " " + Quoted(InZip))
                .ExitCode,
            0);
  // From here on this request exists only inside the ZIP file.
  fs::remove_all(Path("zip"));
  // The answer lands inside the folder searched: it is no request.
  ASSERT_EQ(Cli({"confirm", "--date", "heute", Answered, "--output-dir", Path("posteingang/antworten")}).ExitCode, 0);

  // Exit code 1 means that something is still open; the last call below expects 0 and empty output
  // once everything is answered.
  const TJson Pending = CliJson({"pending", Path("posteingang")}, 1);
  ASSERT_EQ(Pending.size(), 2u) << Pending.dump();
  EXPECT_EQ(Pending[0].at("datei"), Open);
  EXPECT_EQ(Pending[0].at("aktenzeichenGericht"), "1 C 23/24");
  EXPECT_EQ(Pending[0].at("gericht").at("code"), "K1101");
  // The count grows with the calendar, so only its sign can be checked.
  EXPECT_GT(Pending[0].at("tageOffen").get<long long>(), 0);
  EXPECT_EQ(Pending[1].at("datei"), Zip);
  // The entry names the ZIP file, while the message id comes from the XML inside it.
  EXPECT_EQ(Pending[1].at("nachrichtDesGerichts"), "d0000000-0000-4000-8000-000000000004");
  // Its answer goes where it is told, never into the ZIP file.
  const std::string ZipBytes = ReadBytes(Zip);
  ASSERT_EQ(Cli({"confirm", "--date", "heute", Zip, "--output-dir", Path("posteingang/antworten")}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(Zip), ZipBytes);
  // The row keeps the SHA-256 of the file as it was given, here the whole ZIP file and not the XML
  // in it.
  EXPECT_EQ(OpenRegister(Register)->Find("d0000000-0000-4000-8000-000000000004")[0].RequestSha256, Sha256Hex(ZipBytes));

  const TJson Shown = CliJson({"show", Answered, Open}, 0);
  EXPECT_EQ(Shown[0].at("bereitsBeantwortet").at("entscheidung"), "bestaetigt");
  EXPECT_TRUE(Shown[1].at("bereitsBeantwortet").is_null());
  EXPECT_THAT(Cli({"show", Answered}).Output, HasSubstr("\nAntwortregister: Bereits beantwortet am "));

  // A refusal is an answer too and takes the request off the list.
  ASSERT_EQ(Cli({"refuse", "--reason", "2", Open, "--output-dir", Path("posteingang/antworten")}).ExitCode, 0);
  const TCommandResult None = Cli({"pending", Path("posteingang")});
  EXPECT_EQ(None.ExitCode, 0) << None.Output;
  EXPECT_EQ(None.Output, "");
}

// register lists the rows newest first, filtered; its CSV is what a spreadsheet reads: BOM, ";", quotes.
TEST_F(CliRegister, ListsTheRowsAndExportsThemAsCsv) {
  std::string Tricky = SampleRequestWithId("c0000000-0000-4000-8000-000000000003");
  // A title a spreadsheet would take for a formula, with the separator and quotes in it.
  const std::string Data = "<tns:verfahrensdaten>";
  // Without this guard a missing tag would go unnoticed: npos plus the tag's 21 characters wraps
  // round to 20, and the title would land in the wrong place.
  ASSERT_NE(Tricky.find(Data), std::string::npos);
  Tricky.insert(Tricky.find(Data) + Data.size(), "<tns:kurzrubrum>=SUMME(1;2) \"Weiß\" ./. X</tns:kurzrubrum>");
  WriteBytes(Path("in/c.xml"), Tricky);
  ASSERT_EQ(Cli({"confirm", "--date", "03.11.2026", Message("in/a.xml"), "--output-dir", Path("aus")}).ExitCode, 0);
  ASSERT_EQ(Cli({"refuse", "--reason", "1", Path("in/c.xml"), "--output-dir", Path("aus")}).ExitCode, 0);

  const TJson All = CliJson({"register"}, 0);
  ASSERT_EQ(All.size(), 2u);
  EXPECT_EQ(All[0].at("entscheidung"), "abgelehnt");  // newest first
  // Only the title put in above contains this word, so one of the two rows is left.
  EXPECT_EQ(CliJson({"register", "Weiß"}, 0).size(), 1u);
  // Both answers were made during this test, so "heute" keeps both, while a date in 2999 keeps
  // none.
  EXPECT_EQ(CliJson({"register", "--court", "K1101", "--since", "heute"}, 0).size(), 2u);
  EXPECT_EQ(CliJson({"register", "--court", "X9999"}, 0).size(), 0u);
  EXPECT_EQ(CliJson({"register", "--since", "01.01.2999"}, 0).size(), 0u);

  const TCommandResult Csv = Cli({"register", "--csv"});
  ASSERT_EQ(Csv.ExitCode, 0) << Csv.Output;
  WriteBytes(Path("export.csv"), Csv.Output);
  EXPECT_EQ(Csv.Output.substr(0, 3), "\xEF\xBB\xBF");
  // Python's csv module reads the export independently: utf-8-sig drops the BOM, and newline=''
  // leaves line ends to the reader. The header and two rows give 3; column 5 is the title and
  // column 6 the decision.
  const std::string Reader =
      "import csv, sys\n"
      "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline=''), delimiter=';'))\n"
      "print(len(rows), rows[0][0], rows[0][6], sep='|')\n"
      "print(rows[1][5], rows[1][6], sep='|')\n"
      "print(rows[2][6])\n";
  WriteBytes(Path("read.py"), Reader);
  const TCommandResult Read = RunCommand("python3 " + Quoted(Path("read.py")) + " " + Quoted(Path("export.csv")));
  // The apostrophe before "=" makes a spreadsheet take the title as text. The refusal is rows[1],
  // because the export is newest first as well.
  EXPECT_EQ(Read.Output,
            "3|Beantwortet am|Entscheidung\n"
            "'=SUMME(1;2) \"Weiß\" ./. X|abgelehnt (Grund: Zustellungsempfänger nicht am "
            "Verfahren beteiligt)\n"
            "Empfang zum 03.11.2026 bestätigt\n");
}

// Each program has four messages of its own, so neither has a reason to ask. What they share is
// the register file, and both must get all their rows into it.
TEST_F(CliRegister, TwoProgramsAnsweringAtOnceAreBothRecorded) {
  constexpr int Requests = 8;
  std::vector<pid_t> Running;
  for (int I = 0; I < Requests; ++I) {
    // One digit completes the id's first group of eight characters, so Requests can't go above 10.
    const std::string Id = "e000000" + std::to_string(I) + "-0000-4000-8000-000000000000";
    Message("eingang" + std::to_string(I % 2) + "/" + std::to_string(I) + ".xml", Id);
  }
  // Both are started before either is waited for; otherwise they would run one after the other.
  for (const int Half : {0, 1})
    Running.push_back(Start({"confirm", "--date", "heute", Path("eingang" + std::to_string(Half)), "--output-dir",
                             Path("ausgang" + std::to_string(Half))}));
  for (const pid_t P : Running) EXPECT_EQ(Wait(P), 0);
  EXPECT_EQ(OpenRegister(Register)->List({}).size(), static_cast<std::size_t>(Requests));
  ExpectFolderAndRegisterAgree(Utf8Path(Dir));
}

TEST_F(CliRegister, KilledAtAnyMomentLeavesAnswersAndRowsInStep) {
  constexpr int Rounds = 40;
  // How long one answer takes here, so that the kills spread over all of it.
  const auto Start0 = std::chrono::steady_clock::now();
  // The probe also leaves the answer that later rounds replace.
  ASSERT_EQ(Wait(Start({"confirm", "--date", "heute", Message("probe.xml", "f0000000-0000-4000-8000-0000000000ff"),
                        "-o", Path("ausgang/probe/xjustiz_nachricht.xml")})),
            0);
  const auto Span = std::chrono::steady_clock::now() - Start0;
  for (int I = 0; I < Rounds; ++I) {
    // Two digits fill the last group to twelve characters, which holds for up to 100 rounds, and
    // no round can produce the probe's "ff".
    const std::string Id = "f0000000-0000-4000-8000-0000000000" + std::string(I < 10 ? "0" : "") + std::to_string(I);
    const std::string In = Message("eingang/" + std::to_string(I) + ".xml", Id);
    // Every fourth round answers the probe's message again into the probe's place.
    const std::string Out =
        I % 4 == 3 ? "ausgang/probe/xjustiz_nachricht.xml" : "ausgang/" + std::to_string(I) + "/xjustiz_nachricht.xml";
    // Rounds 3, 7 and so on up to 39 find an answer in their target's place, hence the two
    // permissions. In is still the round's own message with its own id.
    const pid_t P = Start(
        {"confirm", "--date", "heute", "--allow", "dateien-ersetzen,andere-antwort-ersetzen", In, "-o", Path(Out)});
    // The delay grows evenly: if the probe took 200 ms, round 0 kills at once, round 20 after 100
    // ms and round 39 after 195 ms.
    std::this_thread::sleep_for(Span * I / Rounds);
    ::kill(P, SIGKILL);
    // The program has to be gone before the check opens the register and settles its rows. The
    // exit code is ignored, since a late round may finish before the kill.
    Wait(P);
    ExpectFolderAndRegisterAgree(Path("ausgang"));
    // Stops at the first bad round, so that its number is reported and its files aren't overlaid
    // by later rounds.
    if (HasFailure()) FAIL() << "after the kill in round " << I;
  }
}

}  // namespace
}  // namespace eeb::test
