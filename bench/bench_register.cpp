// What the answer register costs: 1,000 answers with a register of 100,000 rows against the same answers
// without one; listing and searching those 100,000 rows; pending against show over 10,000 court's files.
// Prints figures; not a test.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "eeb/uEEBAnswer.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uEEBResponseService.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uSystem.h"
#include "eeb/uRegister.h"
#include "eeb/uSha256.h"

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int RowsBefore = 100'000;
constexpr int Answers = 1'000;
constexpr int PendingFiles = 10'000;
// Must stand in the sample file exactly as written here: Requests looks it up as text, and
// std::string::replace throws std::out_of_range when find returns npos.
const std::string SampleId = "a0512833-9ead-42ff-849b-e26839529acb";

double MsSince(TClock::time_point AStart) {
  return std::chrono::duration<double, std::milli>(TClock::now() - AStart).count();
}

std::string Sample() {
  std::ifstream In(std::string(EEB_TESTDATA_DIR) + "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

std::string IdOf(int AIndex) {
  char Id[40];
  // The letter and seven padded digits fill the first group of a UUID, so 42 gives
  // b0000042-0000-4000-8000-000000000000. That is 36 characters, as long as SampleId, and fits the
  // buffer with its terminator. From 10,000,000 on the first group would grow past eight
  // characters.
  std::snprintf(Id, sizeof Id, "b%07d-0000-4000-8000-000000000000", AIndex);
  return Id;
}

// ACount court's files with ids of their own in AFolder.
std::vector<std::string> Requests(const fs::path& AFolder, int ACount) {
  const std::string Bytes = Sample();
  fs::create_directories(AFolder);
  std::vector<std::string> R;
  for (int I = 0; I < ACount; ++I) {
    std::string Own = Bytes;
    // Only the first occurrence is replaced; the rest of the file stays the same for each request,
    // so they differ in nothing but this id.
    Own.replace(Own.find(SampleId), SampleId.size(), IdOf(I));
    const fs::path File = AFolder / (std::to_string(I) + ".xml");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before its path is handed out.
    std::ofstream(File, std::ios::binary) << Own;
    R.push_back(File.string());
  }
  return R;
}

// ACount rows of other messages, put in as one transaction: the register a busy office has after years.
void Fill(const std::string& ARegister, int ACount) {
  eeb::OpenRegister(ARegister);  // creates the table
  sqlite3* Db = nullptr;
  sqlite3_open(ARegister.c_str(), &Db);
  // Without the surrounding transaction SQLite would commit each INSERT by itself, and filling the
  // table would take far longer.
  sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* S = nullptr;
  // Four values vary by row: ?1 is the message id and goes into three columns, ?2 the court's file
  // number, ?3 one hash shared by both hash columns that are filled, ?4 the answer's path.
  sqlite3_prepare_v2(Db,
                     "INSERT INTO antworten (zustand, nachricht_schluessel, nachricht_des_gerichts, gericht_code, "
                     "gericht_name, aktenzeichen_gericht, aktenzeichen_eigen, kurzrubrum, datei_gericht, "
                     "datei_gericht_sha256, entscheidung, empfangsdatum, grund_code, grund_text, "
                     "abweichender_empfaenger, eigene_nachrichten_id, erstellt_am, erstellt_am_ortszeit, "
                     "antwort_datei, antwort_sha256, bericht_datei, bericht_sha256, xjustiz_version, programm_version, "
                     "oberflaeche) VALUES ('geschrieben', ?1, ?1, 'K1101', 'Amtsgericht Hamburg', ?2, 'AZ-1', "
                     "'Muster ./. Beispiel', '/in/x.xml', ?3, 'bestaetigt', '2026-11-03', '', '', 0, ?1, "
                     "'2026-12-16T09:12:00.000Z', '2026-12-16T10:12:00.000', ?4, ?3, '', '', '3.6.2', '1.0.2', "
                     "'kommandozeile')",
                     -1, &S, nullptr);
  const std::string Sha = eeb::Sha256Hex("row");
  for (int I = 0; I < ACount; ++I) {
    // The leading c keeps these ids apart from the b ids of the request files, so no filled row
    // belongs to a message answered later. Row 4711 gets c0004711-0000-4000-8000-000000000000 and
    // the number "4711 C 1/26".
    const std::string Id = "c" + IdOf(I).substr(1), Number = std::to_string(I) + " C 1/26",
                      File = "/out/" + std::to_string(I) + "/xjustiz_nachricht.xml";
    // SQLITE_TRANSIENT makes SQLite copy the text, as these strings end with each pass of the
    // loop.
    sqlite3_bind_text(S, 1, Id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(S, 2, Number.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(S, 3, Sha.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(S, 4, File.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(S);
    // A stepped statement must be reset before new values can be bound to it.
    sqlite3_reset(S);
  }
  // Finalized before the close, since sqlite3_close refuses a connection that still has open
  // statements.
  sqlite3_finalize(S);
  sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(Db);
}

// Reads, checks and writes each answer as the command line does; ARegister null: without one.
double AnswerAll(const std::vector<std::string>& AFiles, const fs::path& AOut, eeb::TRegister* ARegister) {
  eeb::TEEBCreateOptions Options = eeb::TEEBCreateOptions::Default();
  Options.CreatePdf = true;
  const auto Start = TClock::now();
  int N = 0;
  for (const std::string& F : AFiles) {
    const eeb::TEEBRequest Request = eeb::ReadRequest(F);
    // The file name is the same for each answer, so the counter gives each its own folder: 0, 1, 2
    // and so on.
    const eeb::TEEBOutput Output = eeb::OutputAt((AOut / std::to_string(N++) / "xjustiz_nachricht.xml").string());
    const eeb::TEEBCheck Check = eeb::CheckAnswer(&Request, Options, Output, eeb::TodayInGermany(), ARegister);
    eeb::CreateAnswer(Request, Options, Output, eeb::NewRun(), {ARegister, "kommandozeile", 0});
    (void)Check;
  }
  return MsSince(Start);
}

}  // namespace

int main() {
  const fs::path Dir = fs::temp_directory_path() / ("bench_register_" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  const std::string Register = (Dir / "antworten.sqlite").string();
  eeb::WarmUp();

  auto Start = TClock::now();
  Fill(Register, RowsBefore);
  std::printf("register filled with %d rows in %.0f ms\n", RowsBefore, MsSince(Start));

  // Both runs answer the same files, written before either clock starts, and put their output into
  // separate folders so that the second does not meet the first one's answers.
  const std::vector<std::string> Files = Requests(Dir / "in", Answers);
  const double Without = AnswerAll(Files, Dir / "ohne", nullptr);
  const auto R = eeb::OpenRegister(Register);
  const double With = AnswerAll(Files, Dir / "mit", R.get());
  std::printf("%d answers without register: %.0f ms (%.2f ms each)\n", Answers, Without, Without / Answers);
  std::printf("%d answers with register of %d rows: %.0f ms (%.2f ms each)\n", Answers, RowsBefore, With,
              With / Answers);
  std::printf("with / without: %.2fx (goal <= 1.25x)\n", With / Without);

  Start = TClock::now();
  // The temporary list is freed at the end of this statement, so the time covers building and
  // releasing it.
  const std::size_t All = R->List({}).size();
  std::printf("list all %zu rows: %.0f ms\n", All, MsSince(Start));
  eeb::TRegisterFilter Newest;
  Newest.Limit = 1000;  // what the answers window shows at once
  Start = TClock::now();
  const std::size_t Shown = R->List(Newest).size();
  std::printf("the newest %zu rows, as the answers window shows them first: %.1f ms (goal <= 100 ms)\n", Shown,
              MsSince(Start));
  eeb::TRegisterFilter Search;
  // Among the filled rows this text occurs in ten file numbers: 4711, 14711, 24711 and so on up to
  // 94711.
  Search.SearchText = "4711 C";
  Search.Limit = Newest.Limit;
  Start = TClock::now();
  const std::size_t Found = R->List(Search).size();
  std::printf("search \"%s\" over %zu rows: %zu found in %.0f ms\n", Search.SearchText.c_str(), All, Found,
              MsSince(Start));

  // Numbering starts at 0 again, so the first 1,000 ids are those of the requests answered above.
  // With these counted as answered, 9,000 of the 10,000 remain open.
  const std::vector<std::string> Many = Requests(Dir / "postfach", PendingFiles);
  Start = TClock::now();
  for (const std::string& F : Many) (void)eeb::ReadRequest(F);
  const double Show = MsSince(Start);
  Start = TClock::now();
  std::vector<std::string> Ids;
  // Reads the files just as the show loop does, so the ratio shows what collecting the ids and
  // asking the register add: 500 ms against 550 ms would print 1.10x.
  for (const std::string& F : Many) Ids.push_back(eeb::ReadRequest(F).Data.OriginalOwnMessageID);
  std::size_t Open = 0;
  // One call takes the whole list of ids; each false in its result counts as an open request.
  for (const bool A : R->Answered(Ids)) Open += A ? 0 : 1;
  const double Pending = MsSince(Start);
  std::printf("show over %d files: %.0f ms; pending: %.0f ms (%zu open); pending / show: %.2fx (goal <= 1.2x)\n",
              PendingFiles, Show, Pending, Open, Pending / Show);
  std::error_code Ec;
  // The overload with an error code does not throw, so a folder that cannot be removed does not
  // end the program with an exception.
  fs::remove_all(Dir, Ec);
}
