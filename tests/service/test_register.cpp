// The answer register: one suite for every engine (what each row holds, the check and the record as one
// step, rows left being written), then what only the file register has (privacy, version, damage).
#include <sqlite3.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uRegister.h"
#include "eeb/uSha256.h"
#include "tests/support/TestSupport.h"
#ifdef EEB_WITH_REGISTER_SERVER
#include "tests/support/PgTestCluster.h"
#endif

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives a complete accepted answer in which only the message, the file and the file's hash vary.
// XmlSha256 is taken from AXmlBytes, so a test that lets the register compare files must pass the
// same bytes it writes to disk. The local day, 2026-12-16, is what the day filters and
// DeleteBefore are measured against.
TRegisterRow RowFor(const std::string& AMessageId, const std::string& AXmlFile, const std::string& AXmlBytes = "") {
  TRegisterRow R;
  R.CourtMessageId = AMessageId;
  R.CourtCode = "K1101";
  R.CourtName = "Amtsgericht Köln";
  R.CourtFileNumber = "1 C 23/24";
  R.OwnFileNumber = "M-2024/17";
  R.Kurzrubrum = "Müller ./. Schmidt";
  R.RequestFile = "/in/xjustiz_nachricht.xml";
  R.RequestSha256 = Sha256Hex("request");
  R.Accepted = true;
  R.ReceiptDate = "2026-11-03";
  R.OwnMessageId = "b2a8c0de-0000-4000-8000-000000000001";
  R.CreatedAtUtc = "2026-12-16T09:12:00.000Z";
  R.CreatedAtLocal = "2026-12-16T10:12:00.000";
  R.XmlFile = AXmlFile;
  R.XmlSha256 = Sha256Hex(AXmlBytes);
  R.XJustizVersion = "3.6.2";
  R.ProgramVersion = "1.0.2";
  R.FrontEnd = "kommandozeile";
  return R;
}

TRegisterFilter Filter(const char* ACourtCode, const char* ASince, const char* ASearchText) {
  TRegisterFilter F;
  F.CourtCode = ACourtCode;
  F.Since = ASince;
  F.SearchText = ASearchText;
  return F;
}

// Keeps the order of the rows, so comparing the result with a list of ids checks the sorting as
// well as the choice of rows.
std::vector<std::int64_t> IdsOf(const std::vector<TRegisterRow>& ARows) {
  std::vector<std::int64_t> R;
  for (const TRegisterRow& Row : ARows) R.push_back(Row.Id);
  return R;
}

// Where each engine's register lies for a test; a second engine adds its own entry.
struct TEngine {
  const char* Name;
  // An empty string as the result means the engine cannot run here; SetUp then skips the test.
  std::function<std::string(const fs::path& ADir)> Location;
};

class Register : public TTempDirTest, public ::testing::WithParamInterface<TEngine> {
protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    Where = GetParam().Location(Dir);
    if (Where.empty()) GTEST_SKIP() << GetParam().Name << " is not at hand for this test";
  }
  // Opens the same place anew on each call. A value read through a second Open() must therefore
  // have been stored and cannot come from the memory of the first register.
  std::unique_ptr<TRegister> Open() { return OpenRegister(Where); }
  // Records an answer whose file exists, as an answer does.
  std::int64_t Answer(TRegister& R, const TRegisterRow& ARow, std::int64_t AKnownLatest = 0) {
    // A known latest of 0 says that the caller knows of no earlier answer to this message; Begin
    // throws ERegisterConflict if there is one.
    const std::int64_t Id = R.Begin(ARow, AKnownLatest);
    R.Finish(Id, true);
    return Id;
  }
  std::string Where;
};

TEST_P(Register, KeepsEveryValueOfARowAndFindsItByTheCourtsMessageInAnyCase) {
  // The blank, the tab and the capitals are deliberate: the search for "4c3a-ID" must hit this
  // row, yet the id must come back exactly as it was given. Trimming and folding may thus serve
  // the comparison only, never change the stored value.
  TRegisterRow Row = RowFor(" 4C3A-Id\t", "/out/a/xjustiz_nachricht.xml");
  Row.Accepted = false;
  Row.ReceiptDate.clear();
  Row.RejectionCode = "4";
  // The quote and the SQL in this text would break a statement put together from strings; it has
  // to come back letter by letter.
  Row.RejectionText = "Zustellung an falsche Kanzlei; ' OR 1=1; --";
  Row.DeviatingRecipient = true;
  Row.PdfFile = "/out/a/xjustiz_nachricht.pdf";
  Row.PdfSha256 = Sha256Hex("pdf");
  // The register from Open() is a temporary that ends with this statement, so the row is looked up
  // below through a new one.
  const std::int64_t Id = Answer(*Open(), Row);

  const std::vector<TRegisterRow> Found = Open()->Find("4c3a-ID");
  ASSERT_EQ(Found.size(), 1u);
  const TRegisterRow& F = Found[0];
  EXPECT_EQ(F.Id, Id);
  EXPECT_EQ(F.State, TRegisterState::rsWritten);
  EXPECT_EQ(F.ReplacedBy, 0);
  // Puts all text fields into one list, so that a single comparison covers them. The id, the
  // state, ReplacedBy and the two flags are compared on their own, since the row handed in knows
  // nothing of the first three. A new text field has to be added here to be covered.
  const auto Fields = [](const TRegisterRow& R) {
    return std::vector<std::string>{
        R.CourtMessageId, R.CourtCode,      R.CourtName,   R.CourtFileNumber, R.OwnFileNumber, R.Kurzrubrum,
        R.RequestFile,    R.RequestSha256,  R.ReceiptDate, R.RejectionCode,   R.RejectionText, R.OwnMessageId,
        R.CreatedAtUtc,   R.CreatedAtLocal, R.XmlFile,     R.XmlSha256,       R.PdfFile,       R.PdfSha256,
        R.XJustizVersion, R.ProgramVersion, R.FrontEnd};
  };
  EXPECT_EQ(Fields(F), Fields(Row));
  EXPECT_FALSE(F.Accepted);
  EXPECT_TRUE(F.DeviatingRecipient);
  // One flag for each id asked, in the order asked. An empty id counts as not answered.
  EXPECT_EQ(Open()->Answered({"4C3A-ID", "other", ""}), (std::vector<bool>{true, false, false}));
}

TEST_P(Register, ChecksAndRecordsInOneStepAndKeepsReplacedRows) {
  auto R = Open();
  const std::int64_t First = Answer(*R, RowFor("m1", "/out/a.xml"));
  // A second answer must name the first as the one it knows of.
  try {
    // "M1" and "m1" are the same message, so the 0 is wrong here and the exception must carry the
    // earlier row, from which a caller can say what is already there.
    R->Begin(RowFor("M1", "/out/b.xml"), 0);
    FAIL() << "a second answer was recorded without knowing the first";
  } catch (const ERegisterConflict& E) {
    EXPECT_EQ(E.Earlier.Id, First);
    EXPECT_EQ(E.Earlier.XmlFile, "/out/a.xml");
  }
  // The same answer is accepted once it names First as the latest one; First then becomes a
  // replaced row instead of being deleted.
  const std::int64_t Second = Answer(*R, RowFor("m1", "/out/b.xml"), First);
  // An answer to another message at the file of the second takes its place on disk.
  const std::int64_t Third = Answer(*R, RowFor("m2", "/out/b.xml"));
  // Has a message and a file of its own, so it replaces nothing and nothing replaces it.
  const std::int64_t Fourth = Answer(*R, RowFor("m3", "/out/c.xml"));

  const std::vector<TRegisterRow> M1 = R->Find("m1");
  EXPECT_THAT(IdsOf(M1), ElementsAre(Second, First));
  EXPECT_EQ(M1[0].State, TRegisterState::rsReplaced);
  // The second answer to m1 is replaced by a row for m2, because both name /out/b.xml. Replacement
  // therefore follows the file as well as the message, and ReplacedBy may lead to a row of another
  // message.
  EXPECT_EQ(M1[0].ReplacedBy, Third);
  EXPECT_EQ(M1[1].State, TRegisterState::rsReplaced);
  EXPECT_EQ(M1[1].ReplacedBy, Second);
  EXPECT_EQ(R->Find("m2")[0].State, TRegisterState::rsWritten);
  EXPECT_EQ(R->Find("m3")[0].Id, Fourth);
  // Naming a row that is not the newest, or one that is gone, records nothing.
  EXPECT_THROW(R->Begin(RowFor("m1", "/out/d.xml"), First), ERegisterConflict);
  // m4 has no answer at all, so First cannot be its latest one.
  EXPECT_THROW(R->Begin(RowFor("m4", "/out/d.xml"), First), ERegisterError);
  // The four rows are First to Fourth. The three refused calls left none behind, and a list
  // without a filter includes the replaced rows.
  EXPECT_EQ(R->List({}).size(), 4u);
}

// Begin stores a row that is still being written. Find a place for it in two views: List and
// Answered pass over it until Finish, while a further Begin for the same message does see it and
// is refused.
TEST_P(Register, RowsBeingWrittenCountOnlyOnceFinishedAndGoWhenAbandoned) {
  auto R = Open();
  const std::int64_t Kept = R->Begin(RowFor("m1", "/out/a.xml"), 0);
  const std::int64_t Dropped = R->Begin(RowFor("m2", "/out/b.xml"), 0);
  EXPECT_TRUE(R->List({}).empty());
  EXPECT_EQ(R->Answered({"m1", "m2"}), (std::vector<bool>{false, false}));
  // One answer to a message at a time: a second while the first is written is refused.
  EXPECT_THROW(R->Begin(RowFor("m1", "/out/c.xml"), 0), ERegisterConflict);
  // Abandon takes the row away for good, which is why m2 counts as unanswered below, while Finish
  // turns the other row into an answer.
  R->Abandon(Dropped);
  R->Finish(Kept, false);
  const std::vector<TRegisterRow> Rows = R->List({});
  ASSERT_EQ(Rows.size(), 1u);
  EXPECT_EQ(Rows[0].Id, Kept);
  EXPECT_EQ(Rows[0].PdfFile, "");  // finished without its report
  EXPECT_EQ(R->Answered({"m1", "m2"}), (std::vector<bool>{true, false}));
}

TEST_P(Register, ListsNewestFirstFilteredByCourtDayAndTextTakenLiterally) {
  auto R = Open();
  TRegisterRow A = RowFor("a", "/out/a.xml");
  // The path holds both wildcards of SQL's LIKE, a percent sign and an underscore, for the cases
  // that search for them literally.
  TRegisterRow B = RowFor("b", "/out/100%_sicher/b.xml");
  B.CourtCode = "B2201";
  B.CreatedAtLocal = "2026-12-18T08:00:00.000";
  TRegisterRow C = RowFor("c", "/out/c.xml");
  C.Kurzrubrum = "Weiß ./. O'Brien";
  C.CreatedAtLocal = "2026-12-20T23:59:00.000";
  // The three are recorded from left to right, so IdC is the newest and comes first in the lists
  // below.
  const std::int64_t IdA = Answer(*R, A), IdB = Answer(*R, B), IdC = Answer(*R, C);

  struct TCase {
    const char* Name;
    TRegisterFilter Filter;
    std::vector<std::int64_t> Ids;
  };
  // For court and day, A has the right court but is of the 16th, and B is late enough but of
  // another court, which leaves C. "a_xml" would find "a.xml" if the underscore stood for any
  // character. "köln" finds "Amtsgericht Köln", so case does not matter, and "O'Brien" shows that
  // the search also covers the Kurzrubrum.
  const TCase Cases[] = {
      {"everything", Filter("", "", ""), {IdC, IdB, IdA}},
      {"court", Filter("B2201", "", ""), {IdB}},
      {"since a day", Filter("", "2026-12-18", ""), {IdC, IdB}},
      {"court and day", Filter("K1101", "2026-12-17", ""), {IdC}},
      {"text in the court's name", Filter("", "", "köln"), {IdC, IdB, IdA}},
      {"quote", Filter("", "", "O'Brien"), {IdC}},
      {"percent and underscore literally", Filter("", "", "100%_"), {IdB}},
      {"underscore is no wildcard", Filter("", "", "a_xml"), {}},
      {"SQL stays text", Filter("", "", "'; DROP TABLE antworten; --"), {}},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(IdsOf(R->List(Case.Filter)), Case.Ids) << Case.Name;
  TRegisterFilter Newest = Filter("", "", "");
  Newest.Limit = 2;
  EXPECT_EQ(IdsOf(R->List(Newest)), (std::vector<std::int64_t>{IdC, IdB}));
  // All three rows match this text, so a limit of 1 must give the newest match, not an arbitrary
  // one.
  Newest.SearchText = "köln";
  Newest.Limit = 1;
  EXPECT_EQ(IdsOf(R->List(Newest)), (std::vector<std::int64_t>{IdC}));
  EXPECT_EQ(R->List({}).size(), 3u);  // the table is still there

  // The day itself is not included: A of the 16th goes, B of the 18th at 08:00 stays. The result
  // is the number of rows deleted.
  EXPECT_EQ(R->DeleteBefore("2026-12-18"), 1u);
  EXPECT_EQ(IdsOf(R->List({})), (std::vector<std::int64_t>{IdC, IdB}));
}

// A row whose writer ended between Begin and Finish is judged by the next open. If the XML file
// has the recorded hash, the answer counts, with its report only if that is in place too;
// otherwise the row is dropped.
TEST_P(Register, SettlesARowLeftBeingWrittenByTheFilesOnTheNextOpen) {
  // Each answer as a writer that ended after recording it: its files as the case leaves them.
  struct TCase {
    const char* Name;
    bool XmlInPlace, PdfInPlace;
    bool Kept;
    bool WithReport;
  };
  const TCase Cases[] = {
      {"both files in place", true, true, true, true},
      {"the report missing", true, false, true, false},
      {"no answer in place", false, true, false, false},
  };
  // Stays open through the loop, because the rows may only be settled after their writer has gone.
  auto Ended = Open();
  for (const TCase& Case : Cases) {
    const std::string Xml = Path(std::string(Case.Name) + "/xjustiz_nachricht.xml");
    const std::string Pdf = Path(std::string(Case.Name) + "/xjustiz_nachricht.pdf");
    TRegisterRow Row = RowFor(Case.Name, Xml, "answer");
    Row.PdfFile = Pdf;
    Row.PdfSha256 = Sha256Hex("report");
    // The file exists in either case. Without the answer it holds other bytes, as when an earlier
    // answer lies at that path, so finding a file is not enough and its hash has to decide.
    WriteBytes(Xml, Case.XmlInPlace ? "answer" : "the earlier answer");
    if (Case.PdfInPlace) WriteBytes(Pdf, "report");
    // Finish is left out on purpose; the row stays in the state of being written.
    Ended->Begin(Row, 0);
  }
  // While that writer is at work nothing of it is settled; then it ends without a word.
  EXPECT_TRUE(Open()->List({}).empty());
  // Closing the register does not settle the rows by itself here; the Open() that follows finds
  // them without a living writer.
  Ended.reset();
  auto R = Open();
  for (const TCase& Case : Cases) {
    const std::vector<TRegisterRow> Found = R->Find(Case.Name);
    ASSERT_EQ(Found.size(), Case.Kept ? 1u : 0u) << Case.Name;
    if (!Case.Kept) continue;
    EXPECT_EQ(Found[0].State, TRegisterState::rsWritten) << Case.Name;
    // An answer that lost its report is kept with an empty PdfFile, so the register names no file
    // that is not there.
    EXPECT_EQ(!Found[0].PdfFile.empty(), Case.WithReport) << Case.Name;
  }
  EXPECT_EQ(R->List({}).size(), 2u);
}

// Every TEST_P above runs once for each entry, so an engine added here has to pass the whole
// suite.
const TEngine Engines[] = {
    {"Sqlite", [](const fs::path& ADir) { return Utf8Path(ADir / "daten" / "antworten.sqlite"); }},
#ifdef EEB_WITH_REGISTER_SERVER
    {"Postgresql", [](const fs::path& ADir) { return NewServerRegister(Utf8Path(ADir)); }},
#endif
};
// The engine's name becomes part of the test's name, where GoogleTest allows only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Engines, Register, ::testing::ValuesIn(Engines),
                         [](const auto& AInfo) { return std::string(AInfo.param.Name); });

// What only the file register has.
class RegisterFile : public TTempDirTest {
protected:
  // Neither folder exists beforehand, so opening the register has to make both.
  std::string File() const { return Path("neu/tief/antworten.sqlite"); }
  // Asks through the sqlite3 command line, a process of its own, so the answers do not depend on
  // the code under test. The output keeps its line break, hence the "\n" in the expected values.
  std::string Sql(const std::string& AFile, const std::string& AStatement) {
    const TCommandResult R = RunCommand("sqlite3 " + Quoted(AFile) + " " + Quoted(AStatement));
    EXPECT_EQ(R.ExitCode, 0) << R.Output;
    return R.Output;
  }
  // Catches ERegisterError only; another type of exception fails the test. "no error" makes a
  // missing exception show up as a plain difference of texts.
  static std::string Message(const std::function<void()>& AOpen) {
    try {
      AOpen();
    } catch (const ERegisterError& E) {
      return E.what();
    }
    return "no error";
  }
};

#ifndef _WIN32
mode_t ModeOf(const std::string& APath) {
  struct stat St {};
  EXPECT_EQ(::stat(APath.c_str(), &St), 0) << APath;
  // Drops the file type and keeps the permission bits, so that the result compares with values
  // such as 0600.
  return St.st_mode & 0777;
}
#endif

TEST_F(RegisterFile, IsCreatedPrivateInWalModeAndPassesSqlitesOwnCheck) {
#ifdef _WIN32
  // Windows gives the files the security of the folder they are made in, which is the user's own there.
  auto R = OpenRegister(File());
  R->Finish(R->Begin(RowFor("m1", "/out/a.xml"), 0), true);
  R.reset();
#else
  // With a strict umask the files would be private by chance. At 0 only the modes the register
  // sets itself count.
  const mode_t Before = ::umask(0);  // the register does not rely on the user's umask
  auto R = OpenRegister(File());
  ::umask(Before);
  // Writes a row and leaves R open: SQLite removes the -wal and -shm files when the last
  // connection closes, and their modes are read next.
  R->Finish(R->Begin(RowFor("m1", "/out/a.xml"), 0), true);
  EXPECT_EQ(ModeOf(File()), 0600u);
  EXPECT_EQ(ModeOf(File() + "-wal"), 0600u);
  EXPECT_EQ(ModeOf(File() + "-shm"), 0600u);
  EXPECT_EQ(ModeOf(File() + "-lock"), 0600u);
  EXPECT_EQ(ModeOf(Path("neu/tief")), 0700u);
  EXPECT_EQ(ModeOf(Path("neu")), 0700u);
#endif
  EXPECT_EQ(Sql(File(), "PRAGMA journal_mode"), "wal\n");
  EXPECT_EQ(Sql(File(), "PRAGMA user_version"), "1\n");
  EXPECT_EQ(Sql(File(), "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(Sql(File(), "SELECT aktenzeichen_gericht, entscheidung FROM antworten"), "1 C 23/24|bestaetigt\n");
}

TEST_F(RegisterFile, OfANewerProgramIsRefusedAndLeftUnchanged) {
  {
    auto R = OpenRegister(File());
    R->Finish(R->Begin(RowFor("m1", "/out/a.xml"), 0), true);
  }
  Sql(File(), "PRAGMA user_version = 7");
  // Moves what is still in the write-ahead log into the main file, so that the comparison of bytes
  // covers the changed version too.
  Sql(File(), "PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string Bytes = ReadBytes(File());
  EXPECT_EQ(Message([&] { OpenRegister(File()); }),
            "Das Antwortregister " + File() +
                " stammt von einer neueren Version von Tandor eEB (Registerversion 7, diese Version kennt bis 1). Es "
                "bleibt unverändert. Bitte verwenden Sie die neuere Version von Tandor eEB oder ein anderes Register.");
  EXPECT_EQ(ReadBytes(File()), Bytes);
}

TEST_F(RegisterFile, ThatCannotBeUsedSaysWhyInGerman) {
  WriteBytes(Path("kaputt.sqlite"), std::string(4096, 'x'));
  EXPECT_EQ(Message([&] { OpenRegister(Path("kaputt.sqlite")); }),
            "Das Antwortregister " + Path("kaputt.sqlite") + " ist beschädigt oder keine Registerdatei.");
  EXPECT_EQ(Message([&] { OpenRegister(""); }),
            "Für das Antwortregister ist kein Ort bekannt: Bitte geben Sie eine Registerdatei an.");
  // The path leads through a regular file, so its folder cannot be made.
  EXPECT_THAT(Message([&] { OpenRegister(Path("kaputt.sqlite/unter.sqlite")); }), HasSubstr("Antwortregister"));

  // Locked by another program past the timeout.
  const std::string Locked = Path("gesperrt.sqlite");
  // Opened before the lock is taken, so that the failure comes from Begin and not from opening.
  auto R = OpenRegister(Locked);
  sqlite3* Other = nullptr;
  ASSERT_EQ(sqlite3_open(Locked.c_str(), &Other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once without writing anything, so the register's own
  // write has to wait until its timeout.
  ASSERT_EQ(sqlite3_exec(Other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Message([&] { R->Begin(RowFor("m1", "/out/a.xml"), 0); }),
            "Das Antwortregister " + Locked + " ist von einem anderen Programm gesperrt.");
  sqlite3_exec(Other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(Other);
  R->Finish(R->Begin(RowFor("m1", "/out/a.xml"), 0), true);  // free again

  // Mounting needs rights many machines do not give. The checks above have run by then, though the
  // test is reported as skipped.
  if (!MountSmallFileSystem("klein")) GTEST_SKIP() << "needs the right to mount a small file system";
  const std::string OnSmall = Path("klein/antworten.sqlite");
  // The register must exist before the file system turns read-only, or the failure would be that
  // of creating it.
  OpenRegister(OnSmall);
  ASSERT_TRUE(RemountFileSystem(Path("klein"), true));
  EXPECT_EQ(Message([&] { OpenRegister(OnSmall); }), "Das Antwortregister " + OnSmall + " ist schreibgeschützt.");
}

TEST_F(RegisterFile, LiesWhereTheOptionTheEnvironmentOrTheUsersDataFolderSays) {
  // The user's data folder: XDG_DATA_HOME, else HOME on Linux; LOCALAPPDATA on Windows.
  struct TCase {
    // An empty option means none was given; a null pointer in the other fields means the variable
    // is not set.
    const char* Option;
    const char* Variable;
    const char* DataHome;
    const char* Home;
    std::string Expected;
  };
#ifdef _WIN32
  const char* const Folders[] = {"LOCALAPPDATA"};
  const TCase Cases[] = {
      {"C:\\a\\r.sqlite", "C:\\b\\r.sqlite", "C:\\Users\\u\\AppData\\Local", nullptr, "C:\\a\\r.sqlite"},
      {"", "C:\\b\\r.sqlite", "C:\\Users\\u\\AppData\\Local", nullptr, "C:\\b\\r.sqlite"},
      {"", nullptr, "C:\\Users\\Jürgen\\AppData\\Local", nullptr,
       "C:\\Users\\Jürgen\\AppData\\Local\\Tandor\\tandor_eeb\\antworten.sqlite"},
      {"", nullptr, nullptr, nullptr, ""},
  };
#else
  const char* const Folders[] = {"XDG_DATA_HOME", "HOME"};
  // The option wins over the variable and the variable over the folders. A relative XDG_DATA_HOME
  // is passed over in favour of HOME, as the XDG rules ask, and with nothing set the location is
  // empty, which OpenRegister refuses.
  const TCase Cases[] = {
      {"/a/r.sqlite", "/b/r.sqlite", "/xdg", "/home/u", "/a/r.sqlite"},
      {"", "/b/r.sqlite", "/xdg", "/home/u", "/b/r.sqlite"},
      {"", nullptr, "/xdg", "/home/u", "/xdg/tandor_eeb/antworten.sqlite"},
      {"", nullptr, "relativ", "/home/u", "/home/u/.local/share/tandor_eeb/antworten.sqlite"},
      {"", nullptr, nullptr, "/home/u", "/home/u/.local/share/tandor_eeb/antworten.sqlite"},
      {"", nullptr, nullptr, nullptr, ""},
  };
#endif
  std::vector<std::string> Saved;
  // The process shares its environment with the tests that run after this one, so the folders are
  // put back at the end. A variable that was set but empty comes back as not set.
  for (const char* Name : Folders) Saved.push_back(getenv(Name) ? getenv(Name) : "");
  for (const TCase& Case : Cases) {
    SetEnvironment("TANDOR_EEB_REGISTER", Case.Variable);
    SetEnvironment(Folders[0], Case.DataHome);
    if (std::size(Folders) > 1) SetEnvironment(Folders[1], Case.Home);
    EXPECT_EQ(RegisterLocation(Case.Option), Case.Expected) << Case.Option << Case.Variable;
  }
  SetEnvironment("TANDOR_EEB_REGISTER", nullptr);
  for (std::size_t I = 0; I < std::size(Folders); ++I)
    SetEnvironment(Folders[I], Saved[I].empty() ? nullptr : Saved[I].c_str());
}

TEST(Sha256, MatchesTheStandardsExamples) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace eeb::test
