// The register in an SQLite file: WAL journal, a busy timeout, the schema version in user_version, every
// value a bound parameter.

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "eeb/uPath.h"
#include "eeb/uText.h"
#include "service/uRegisterEngine.h"
#include "service/uRegisterSystem.h"

namespace eeb {

namespace {

// How long a register another program is writing is waited for before the answer stops.
constexpr int BusyTimeoutMs = 5000;

// With a timeout of 5000 ms this allows up to about 500 attempts when each one fails at once.
constexpr std::chrono::milliseconds SetUpRetryPause{10};

// A register another program holds: worth waiting for.
class ERegisterBusy : public ERegisterError {
public:
  using ERegisterError::ERegisterError;
};

// Declared ahead of its definition because [[noreturn]] has to stand on a function's first
// declaration.
[[noreturn]] void ThrowFailure(const std::string& APath, int ACode, const char* ADetail);

// Each entry brings the register from the version of its index to the next one.
constexpr std::string_view Migrations[] = {
    R"sql(
CREATE TABLE antworten (
  id INTEGER PRIMARY KEY,
  zustand TEXT NOT NULL CHECK (zustand IN ('wird-geschrieben', 'geschrieben', 'ersetzt')),
  ersetzt_durch INTEGER,
  nachricht_schluessel TEXT NOT NULL,
  nachricht_des_gerichts TEXT NOT NULL,
  gericht_code TEXT NOT NULL,
  gericht_name TEXT NOT NULL,
  aktenzeichen_gericht TEXT NOT NULL,
  aktenzeichen_eigen TEXT NOT NULL,
  kurzrubrum TEXT NOT NULL,
  datei_gericht TEXT NOT NULL,
  datei_gericht_sha256 TEXT NOT NULL,
  entscheidung TEXT NOT NULL CHECK (entscheidung IN ('bestaetigt', 'abgelehnt')),
  empfangsdatum TEXT NOT NULL,
  grund_code TEXT NOT NULL,
  grund_text TEXT NOT NULL,
  abweichender_empfaenger INTEGER NOT NULL,
  eigene_nachrichten_id TEXT NOT NULL,
  erstellt_am TEXT NOT NULL,
  erstellt_am_ortszeit TEXT NOT NULL,
  antwort_datei TEXT NOT NULL,
  antwort_sha256 TEXT NOT NULL,
  bericht_datei TEXT NOT NULL,
  bericht_sha256 TEXT NOT NULL,
  xjustiz_version TEXT NOT NULL,
  programm_version TEXT NOT NULL,
  oberflaeche TEXT NOT NULL CHECK (oberflaeche IN ('fenster', 'kommandozeile'))
);
CREATE INDEX antworten_nach_nachricht ON antworten (nachricht_schluessel, id);
CREATE INDEX antworten_nach_datei ON antworten (antwort_datei);
)sql",
};
// Migrate uses the version as index into the array, so a missing entry would be read past its end.
// A new file has user_version 0 and starts at Migrations[0]. A schema change is a new entry at the
// end, since registers in use have already run the earlier ones.
static_assert(std::size(Migrations) == RegisterSchemaVersion, "one migration per schema version");

// Ends in a space because the callers append their WHERE directly. RowFrom reads by position, so
// the column order here and there must change together. ersetzt_durch is NULL until a later answer
// replaces the row; COALESCE turns that into 0.
const std::string SelectRows =
    "SELECT id, zustand, COALESCE(ersetzt_durch, 0), " + std::string(RegisterRowColumns) + " FROM antworten ";

// Why SQLite failed, told as the user can act on it.
std::string FailureText(const std::string& APath, int ACode, const char* ADetail) {
  const std::string Register = "Das Antwortregister " + APath;
  // The connection reports extended codes, whose low byte is the primary code:
  // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
  switch (ACode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Register + " ist von einem anderen Programm gesperrt.";
    case SQLITE_READONLY: return Register + " ist schreibgeschützt.";
    case SQLITE_FULL: return Register + " kann nicht beschrieben werden: der Datenträger ist voll.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Register + " ist beschädigt oder keine Registerdatei.";
    case SQLITE_CANTOPEN: return Register + " kann nicht geöffnet werden.";
    default:
      // ADetail may be null, and a std::string must not be built from a null pointer.
      return Register + " kann nicht gelesen oder beschrieben werden (" + std::string(ADetail ? ADetail : "") + ").";
  }
}

// The class of the exception decides what Prepare does: it retries on ERegisterBusy and lets every
// other ERegisterError through. Callers that catch ERegisterError get both.
void ThrowFailure(const std::string& APath, int ACode, const char* ADetail) {
  const int Primary = ACode & 0xFF;
  if (Primary == SQLITE_BUSY || Primary == SQLITE_LOCKED) throw ERegisterBusy(FailureText(APath, ACode, ADetail));
  throw ERegisterError(FailureText(APath, ACode, ADetail));
}

// One prepared statement, finalized with the object. A result code that means failure becomes an
// exception in Check, so callers chain Bind and Step without testing codes. Parameters count from
// 1, result columns from 0.
class TStatement {
public:
  // If preparing fails the constructor throws and the destructor does not run; sqlite3_prepare_v2
  // leaves no statement behind in that case. Only the first statement of ASql is compiled, so
  // scripts of several statements go through Exec.
  TStatement(sqlite3* ADb, std::string_view ASql, const std::string& APath) : FDb(ADb), FPath(APath) {
    Check(sqlite3_prepare_v2(ADb, ASql.data(), static_cast<int>(ASql.size()), &FStmt, nullptr));
  }
  ~TStatement() { sqlite3_finalize(FStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int AIndex, std::string_view AText) {
    // SQLITE_TRANSIENT makes SQLite copy the text before the call returns, so a temporary may be
    // bound and be gone by the time of Step.
    Check(sqlite3_bind_text(FStmt, AIndex, AText.data(), static_cast<int>(AText.size()), SQLITE_TRANSIENT));
    return *this;
  }
  TStatement& Bind(int AIndex, std::int64_t AValue) {
    Check(sqlite3_bind_int64(FStmt, AIndex, AValue));
    return *this;
  }
  // A row to read (true) or the end (false).
  bool Step() {
    const int Rc = sqlite3_step(FStmt);
    // SQLITE_ROW and SQLITE_DONE are results, not failures, but differ from SQLITE_OK; they have
    // to be sorted out before Check, which would throw on them.
    if (Rc == SQLITE_ROW) return true;
    if (Rc == SQLITE_DONE) return false;
    Check(Rc);
    return false;
  }
  void Run() {
    while (Step()) {
    }
  }
  void Reset() {
    // sqlite3_reset only repeats the error of the last step, which Step has already thrown, so its
    // result is not looked at. A reset alone would keep the old parameter values.
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
  }
  std::string Text(int AColumn) const {
    // The text is fetched before its length: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then counts the converted bytes. NULL is read as an empty string.
    const auto* P = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, AColumn));
    return P ? std::string(P, static_cast<std::size_t>(sqlite3_column_bytes(FStmt, AColumn))) : std::string();
  }
  std::int64_t Int(int AColumn) const { return sqlite3_column_int64(FStmt, AColumn); }

private:
  void Check(int ARc) const {
    // sqlite3_errmsg tells of the connection's latest call, so it is read before anything else
    // uses FDb.
    if (ARc != SQLITE_OK) ThrowFailure(FPath, ARc, sqlite3_errmsg(FDb));
  }
  sqlite3* FDb;
  // A reference, so the path must outlive the statement; the register passes its own FPath.
  const std::string& FPath;
  sqlite3_stmt* FStmt = nullptr;
};

// Reads the columns in the order of SelectRows: id, zustand and ersetzt_durch are 0 to 2, the
// RegisterRowColumns follow as 3 to 25. A column added in the middle shifts all that come after
// it, here and in BindRow.
TRegisterRow RowFrom(const TStatement& S) {
  TRegisterRow R;
  int C = 0;
  R.Id = S.Int(C++);
  R.State = RegisterStateFromId(S.Text(C++));
  R.ReplacedBy = S.Int(C++);
  R.CourtMessageId = S.Text(C++);
  R.CourtCode = S.Text(C++);
  R.CourtName = S.Text(C++);
  R.CourtFileNumber = S.Text(C++);
  R.OwnFileNumber = S.Text(C++);
  R.Kurzrubrum = S.Text(C++);
  R.RequestFile = S.Text(C++);
  R.RequestSha256 = S.Text(C++);
  // Any text but AcceptedId reads as refused; the table's CHECK admits just two texts.
  R.Accepted = S.Text(C++) == AcceptedId;
  R.ReceiptDate = S.Text(C++);
  R.RejectionCode = S.Text(C++);
  R.RejectionText = S.Text(C++);
  R.DeviatingRecipient = S.Int(C++) != 0;
  R.OwnMessageId = S.Text(C++);
  R.CreatedAtUtc = S.Text(C++);
  R.CreatedAtLocal = S.Text(C++);
  R.XmlFile = S.Text(C++);
  R.XmlSha256 = S.Text(C++);
  R.PdfFile = S.Text(C++);
  R.PdfSha256 = S.Text(C++);
  R.XJustizVersion = S.Text(C++);
  R.ProgramVersion = S.Text(C++);
  R.FrontEnd = S.Text(C++);
  return R;
}

// Binds ARow's values to ?AFirst and the parameters after it, in the order of RowColumns.
void BindRow(TStatement& S, int AFirst, const TRegisterRow& ARow) {
  // Two arrays, because the one integer column stands between the texts. With AFirst 3, as in
  // Begin, Texts fill ?3 to ?14, DeviatingRecipient ?15 and MoreTexts ?16 to ?25.
  const std::string_view Texts[] = {ARow.CourtMessageId,  ARow.CourtCode,     ARow.CourtName,
                                    ARow.CourtFileNumber, ARow.OwnFileNumber, ARow.Kurzrubrum,
                                    ARow.RequestFile,     ARow.RequestSha256, ARow.Accepted ? AcceptedId : RefusedId,
                                    ARow.ReceiptDate,     ARow.RejectionCode, ARow.RejectionText};
  const std::string_view MoreTexts[] = {
      ARow.OwnMessageId, ARow.CreatedAtUtc, ARow.CreatedAtLocal, ARow.XmlFile,        ARow.XmlSha256,
      ARow.PdfFile,      ARow.PdfSha256,    ARow.XJustizVersion, ARow.ProgramVersion, ARow.FrontEnd};
  int P = AFirst;
  for (const std::string_view T : Texts) S.Bind(P++, T);
  S.Bind(P++, std::int64_t{ARow.DeviatingRecipient ? 1 : 0});
  for (const std::string_view T : MoreTexts) S.Bind(P++, T);
  // Catches a forgotten value, 12 + 1 + 10 = 23, but not two values in the wrong order.
  static_assert(std::size(Texts) + 1 + std::size(MoreTexts) == RegisterRowColumnCount, "a value for each column");
}

// For 3 the result is "?, ?, ?", for 0 it is empty.
std::string Placeholders(int ACount) {
  std::string R;
  for (int I = 0; I < ACount; ++I) R += I == 0 ? "?" : ", ?";
  return R;
}

// Owns the connection and is ready for use only after Prepare, which also creates FLock. An answer
// passes through Begin and then either Finish or Abandon, with the shared lock held in between.
// Rows whose writer ended before that are left to SettleUnfinished.
class TSqliteRegister final : public TRegisterEngine {
public:
  TSqliteRegister(const std::string& APath, sqlite3* ADb) : FPath(APath), FDb(ADb) {}
  // The connection closes here in the body, before the member FLock closes the lock file.
  ~TSqliteRegister() override { sqlite3_close_v2(FDb); }

  // Two programs opening a new register at once meet while one of them turns on WAL, where SQLite does not
  // wait by itself: the setup is tried again until the busy timeout has passed.
  void Prepare() {
    sqlite3_busy_timeout(FDb, BusyTimeoutMs);
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    for (;;) {
      try {
        return SetUp();
      } catch (const ERegisterBusy&) {
        // Past the deadline the last attempt's exception goes on to the caller. An attempt may
        // itself wait for the busy timeout, so the whole can take longer than BusyTimeoutMs.
        if (std::chrono::steady_clock::now() > Until) throw;
      }
      std::this_thread::sleep_for(SetUpRetryPause);
    }
  }

  void SetUp() {
    // Both refusals, read-only and too new, come before anything is written: such a register keeps
    // its journal mode and gets no lock file. SQLite opens a write-protected file for reading even
    // when asked for writing, so opening alone does not show it.
    if (sqlite3_db_readonly(FDb, "main") == 1) throw ERegisterError(FailureText(FPath, SQLITE_READONLY, nullptr));
    const long long Version = UserVersion();
    if (Version > RegisterSchemaVersion) throw ERegisterError(NewerRegisterMessage(FPath, Version));
    // Prepare may call SetUp again after a busy failure; a lock file opened by an earlier attempt
    // is kept.
    if (!FLock) FLock.emplace(FPath + "-lock");
    Exec("PRAGMA journal_mode = WAL");
    Exec("PRAGMA synchronous = FULL");
    // This version was read without a lock and only tells whether migrating is worth a try;
    // Migrate reads it again under the write lock.
    if (Version < RegisterSchemaVersion) Migrate();
  }

  std::string Location() const override { return FPath; }

  std::vector<TRegisterRow> Find(std::string_view ACourtMessageId) override {
    // Rows still being written are left out, as their outcome is open. The newest answer comes
    // first.
    TStatement S(FDb, SelectRows + "WHERE nachricht_schluessel = ? AND zustand <> ? ORDER BY id DESC", FPath);
    S.Bind(1, CourtMessageKey(ACourtMessageId)).Bind(2, BeingWritten());
    return Rows(S);
  }

  std::vector<TRegisterRow> List(const TRegisterFilter& AFilter) override {
    // Numbered parameters let one bound value serve in several places, as ?2 does here. The time
    // is compared as text, so Since has to be written in the form of the column.
    std::string Where = "WHERE zustand <> ?1 AND (?2 = '' OR gericht_code = ?2) AND erstellt_am_ortszeit >= ?3";
    if (!AFilter.SearchText.empty()) {
      Where += RegisterSearchCondition("LIKE ?4");
    }
    TStatement S(FDb, SelectRows + Where + " ORDER BY id DESC" + (AFilter.Limit ? " LIMIT ?5" : ""), FPath);
    S.Bind(1, BeingWritten()).Bind(2, AFilter.CourtCode).Bind(3, AFilter.Since);
    // Binds ?4 and ?5 under the same conditions that put them into the SQL: binding an index the
    // statement does not have is an error. With a limit but no search text ?4 is skipped and ?5 is
    // still valid.
    if (!AFilter.SearchText.empty()) S.Bind(4, SearchPattern(AFilter.SearchText));
    if (AFilter.Limit) S.Bind(5, static_cast<std::int64_t>(AFilter.Limit));
    return Rows(S);
  }

  // Entry i of the result belongs to AIds[i], duplicates included. One statement is prepared for
  // all ids and run again for each.
  std::vector<bool> Answered(const std::vector<std::string>& AIds) override {
    std::vector<bool> R;
    R.reserve(AIds.size());
    TStatement S(FDb, "SELECT 1 FROM antworten WHERE nachricht_schluessel = ? AND zustand <> ? LIMIT 1", FPath);
    for (const std::string& Id : AIds) {
      S.Bind(1, CourtMessageKey(Id)).Bind(2, BeingWritten());
      R.push_back(S.Step());
      // SQLite refuses to bind to a statement that has been stepped and not reset, so this has to
      // come before the next round.
      S.Reset();
    }
    return R;
  }

  // Checks and inserts in one transaction, so no other program can add an answer between the two.
  // AKnownLatest is the id of the latest answer the caller knows, 0 for none. If the caller knows
  // 7 and the register meanwhile holds 9, row 9 goes back in the conflict.
  std::int64_t Begin(const TRegisterRow& ARow, std::int64_t AKnownLatest) override {
    // Shared from before the row exists until it is settled: nobody settles it while we write.
    if (FPending++ == 0) FLock->LockShared();
    try {
      // The row is on disk before the answer's files are renamed into place.
      Exec("PRAGMA synchronous = FULL");
      TTransaction T(*this);
      // Unlike Find, this also sees a row being written, which has to stop a second answer to the
      // same message.
      TStatement Latest(FDb, SelectRows + "WHERE nachricht_schluessel = ? ORDER BY id DESC LIMIT 1", FPath);
      Latest.Bind(1, CourtMessageKey(ARow.CourtMessageId));
      if (Latest.Step()) {
        TRegisterRow Earlier = RowFrom(Latest);
        if (Earlier.State == TRegisterState::rsBeingWritten)
          throw ERegisterConflict("Diese Nachricht des Gerichts wird gerade von einem anderen Programm beantwortet.",
                                  std::move(Earlier));
        if (Earlier.Id != AKnownLatest)
          throw ERegisterConflict("Diese Nachricht des Gerichts wurde inzwischen beantwortet.", std::move(Earlier));
      } else if (AKnownLatest != 0) {
        // The caller knows an earlier answer, but no row is left for the message, for instance
        // after DeleteBefore.
        throw ERegisterError("Die frühere Antwort auf diese Nachricht des Gerichts steht nicht mehr im Register.");
      }
      TStatement Insert(FDb,
                        "INSERT INTO antworten (zustand, nachricht_schluessel, " + std::string(RegisterRowColumns) +
                            ") VALUES (?, ?, " + Placeholders(RegisterRowColumnCount) + ")",
                        FPath);
      Insert.Bind(1, BeingWritten()).Bind(2, CourtMessageKey(ARow.CourtMessageId));
      BindRow(Insert, 3, ARow);
      Insert.Run();
      // The id is kept per connection, so inserts of other programs do not disturb it.
      const std::int64_t Id = sqlite3_last_insert_rowid(FDb);
      T.Commit();
      return Id;
    } catch (...) {
      // The transaction has already been rolled back here, so the lock is given up only once the
      // row is gone.
      Release();
      throw;
    }
  }

  void Finish(std::int64_t AId, bool AWithReport) override {
    struct TRelease {
      TSqliteRegister& R;
      ~TRelease() { R.Release(); }
    } Release{*this};
    // Lost to a power cut, the row stays being written and the next open settles it by the files: no wait
    // for the disk here.
    Exec("PRAGMA synchronous = NORMAL");
    Store(AId, AWithReport ? TSettled::sdWritten : TSettled::sdWrittenWithoutReport);
  }

  // Drops the row of an answer that was not written, so the message counts as unanswered again
  // unless an earlier answer exists.
  void Abandon(std::int64_t AId) override {
    struct TRelease {
      TSqliteRegister& R;
      ~TRelease() { R.Release(); }
    } Release{*this};
    Exec("PRAGMA synchronous = NORMAL");  // as in Finish
    Store(AId, TSettled::sdNotWritten);
  }

  std::size_t DeleteBefore(const std::string& ADay) override {
    TTransaction T(*this);
    // The comparison is of text, and a row created on ADay itself stays: a longer text that begins
    // with ADay is not less than it. Rows being written are kept for their writers.
    TStatement S(FDb, "DELETE FROM antworten WHERE erstellt_am_ortszeit < ? AND zustand <> ?", FPath);
    S.Bind(1, ADay).Bind(2, BeingWritten());
    S.Run();
    // Read before any other write on this connection, as sqlite3_changes counts the latest one.
    const auto Count = static_cast<std::size_t>(sqlite3_changes(FDb));
    T.Commit();
    return Count;
  }

  void SettleUnfinished(const std::function<TSettled(const TRegisterRow&)>& ADecide) override {
    if (!FLock->TryLockAlone()) return;  // a writer is at work; its rows are its own
    struct TRelease {
      TRegisterLock& L;
      ~TRelease() { L.Unlock(); }
    } Release{*FLock};
    std::vector<TRegisterRow> Unfinished;
    {
      // All rows are read and the statement is finalized before the first Store changes the table.
      // The order by id matters too: if rows 4 and 6 name the same answer file and both were
      // written, 4 is settled first and then replaced by 6, not the other way round.
      TStatement S(FDb, SelectRows + "WHERE zustand = ? ORDER BY id", FPath);
      S.Bind(1, BeingWritten());
      Unfinished = Rows(S);
    }
    // Each row is settled in its own transaction. If ADecide throws, the rows done so far stay
    // settled and the others wait for the next call.
    for (const TRegisterRow& Row : Unfinished) Store(Row.Id, ADecide(Row));
  }

private:
  // BEGIN IMMEDIATE: the write lock from the start, so that what is checked stays true until the commit.
  class TTransaction {
  public:
    explicit TTransaction(TSqliteRegister& ARegister) : FRegister(ARegister) { FRegister.Exec("BEGIN IMMEDIATE"); }
    ~TTransaction() {
      // Calls SQLite directly because Exec may throw, which a destructor must not do. It also runs
      // when COMMIT itself failed, as FDone is set only after it.
      if (!FDone) sqlite3_exec(FRegister.FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;
    void Commit() {
      FRegister.Exec("COMMIT");
      FDone = true;
    }

  private:
    TSqliteRegister& FRegister;
    bool FDone = false;
  };

  static std::string_view BeingWritten() { return RegisterStateId(TRegisterState::rsBeingWritten); }

  void Exec(const char* ASql) {
    char* Error = nullptr;
    const int Rc = sqlite3_exec(FDb, ASql, nullptr, nullptr, &Error);
    // The message is copied and its memory given back before ThrowFailure leaves the function.
    const std::string Detail = Error ? Error : "";
    sqlite3_free(Error);
    if (Rc != SQLITE_OK) ThrowFailure(FPath, Rc, Detail.c_str());
  }

  long long UserVersion() {
    TStatement S(FDb, "PRAGMA user_version", FPath);
    return S.Step() ? S.Int(0) : 0;
  }

  void Migrate() {
    TTransaction T(*this);
    // Another program may have migrated while this one waited for the lock.
    const long long From = UserVersion();
    if (From > RegisterSchemaVersion) throw ERegisterError(NewerRegisterMessage(FPath, From));
    // All steps and the new version number are committed together, so a failure leaves the
    // register at its old version. From 0 the loop runs each entry; from the current version it
    // runs none.
    for (long long V = From; V < RegisterSchemaVersion; ++V) Exec(std::string(Migrations[V]).c_str());
    // A pragma takes no parameter; the number is the program's own.
    Exec(("PRAGMA user_version = " + std::to_string(RegisterSchemaVersion)).c_str());
    T.Commit();
  }

  static std::vector<TRegisterRow> Rows(TStatement& S) {
    std::vector<TRegisterRow> R;
    while (S.Step()) R.push_back(RowFrom(S));
    return R;
  }

  // Brings a row out of the being-written state in a single transaction, so it must not be called
  // inside another one. The state in the WHERE clauses keeps a row that is already settled from
  // being deleted or updated by the first statement.
  void Store(std::int64_t AId, TSettled AHow) {
    TTransaction T(*this);
    if (AHow == TSettled::sdNotWritten) {
      TStatement S(FDb, "DELETE FROM antworten WHERE id = ? AND zustand = ?", FPath);
      S.Bind(1, AId).Bind(2, BeingWritten());
      S.Run();
    } else {
      // Without a report its file name and checksum, stored by Begin in advance, are emptied.
      TStatement S(FDb,
                   "UPDATE antworten SET zustand = ?2, bericht_datei = CASE WHEN ?3 THEN bericht_datei ELSE '' END, "
                   "bericht_sha256 = CASE WHEN ?3 THEN bericht_sha256 ELSE '' END WHERE id = ?1 AND zustand = ?4",
                   FPath);
      S.Bind(1, AId).Bind(2, RegisterStateId(TRegisterState::rsWritten));
      S.Bind(3, std::int64_t{AHow == TSettled::sdWritten ? 1 : 0}).Bind(4, BeingWritten());
      S.Run();
      // One statement per key, each along its own index: an OR of both would read the whole table.
      for (const char* Column : {"nachricht_schluessel", "antwort_datei"}) {
        // Marks earlier written answers to the same message, or in the same answer file, as
        // replaced by this one. Rows already replaced keep their successor: if 3 points to 5, it
        // still does when 7 replaces 5. Column is put into the text because a name cannot be a
        // parameter; it comes from the fixed list above.
        TStatement Replace(FDb,
                           "UPDATE antworten SET zustand = ?2, ersetzt_durch = ?1 WHERE " + std::string(Column) +
                               " = (SELECT " + Column + " FROM antworten WHERE id = ?1) AND id <> ?1 AND zustand = ?3",
                           FPath);
        Replace.Bind(1, AId).Bind(2, RegisterStateId(TRegisterState::rsReplaced));
        Replace.Bind(3, RegisterStateId(TRegisterState::rsWritten));
        Replace.Run();
      }
    }
    T.Commit();
  }

  void Release() {
    // With two rows pending the first call leaves 1 and keeps the lock, the second reaches 0 and
    // unlocks.
    if (FPending > 0 && --FPending == 0) FLock->Unlock();
  }

  std::string FPath;
  sqlite3* FDb;
  std::optional<TRegisterLock> FLock;  // once the register is known to be ours to write
  int FPending = 0;                    // rows of ours being written
};

}  // namespace

std::unique_ptr<TRegisterEngine> OpenSqliteRegister(const std::string& APath) {
  // The file is made here and not by SQLite, so that it gets the private permissions; the open
  // flags below therefore ask for no creation.
  CreatePrivateFile(FolderPart(APath), APath);
  sqlite3* Db = nullptr;
  const int Rc = sqlite3_open_v2(APath.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, nullptr);
  if (Rc != SQLITE_OK) {
    // SQLite usually hands out a connection even when opening fails. It holds the message, which
    // is copied first, and it still has to be closed.
    const std::string Detail = Db ? sqlite3_errmsg(Db) : "";
    sqlite3_close_v2(Db);
    ThrowFailure(APath, Rc, Detail.c_str());
  }
  std::unique_ptr<TSqliteRegister> R;
  // Until the object exists nobody else closes Db. Once it is built its destructor does, so
  // Prepare stands outside this try, where a failure would otherwise close the connection twice.
  try {
    R = std::make_unique<TSqliteRegister>(APath, Db);
  } catch (...) {
    sqlite3_close_v2(Db);
    throw;
  }
  R->Prepare();
  return R;
}

}  // namespace eeb
