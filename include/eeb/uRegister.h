#pragma once

// The answer register: a journal of every answer written, kept on this machine. The storage is one
// small interface; the engine behind it is chosen by the register's location (a file: SQLite).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRecords.h"

namespace eeb {

// Whether this build keeps a register; without one, OpenRegister and RegisterLocation are not there.
#ifdef EEB_WITH_REGISTER
inline constexpr bool RegisterBuiltIn = true;
#else
inline constexpr bool RegisterBuiltIn = false;
#endif

enum class TRegisterState : std::uint8_t {
  rsBeingWritten,  // recorded before the answer's files are put in place; settled afterwards
  rsWritten,
  rsReplaced,  // a later answer to the same court's message, or at the same file, took its place
};
// The state as the register stores and scripts read it: "wird-geschrieben", "geschrieben", "ersetzt".
std::string_view RegisterStateId(TRegisterState AState);

// One answer. Texts are UTF-8 as written; dates ISO "yyyy-mm-dd", times ISO with "Z" (UTC) or local
// without zone.
struct TRegisterRow {
  std::int64_t Id = 0;  // given by the register
  TRegisterState State = TRegisterState::rsBeingWritten;
  std::int64_t ReplacedBy = 0;  // the row that replaced it, 0 for none
  std::string CourtMessageId;   // as the court wrote it
  std::string CourtCode, CourtName;
  std::string CourtFileNumber, OwnFileNumber, Kurzrubrum;
  std::string RequestFile, RequestSha256;
  bool Accepted = false;
  std::string ReceiptDate;                   // confirmation: "yyyy-mm-dd"
  std::string RejectionCode, RejectionText;  // refusal
  bool DeviatingRecipient = false;
  std::string OwnMessageId;
  std::string CreatedAtUtc, CreatedAtLocal;
  std::string XmlFile, XmlSha256;
  std::string PdfFile, PdfSha256;  // "" when no report stands beside the answer
  std::string XJustizVersion, ProgramVersion;
  std::string FrontEnd;  // "fenster" or "kommandozeile"
  // Who recorded it, where the register keeps that (on a server; given by the register): the workstation,
  // the user signed in there and the register's user on the server.
  std::string Workstation, UserName, ServerRole;
};

// Who recorded the row, for a sentence: " von „anna“ am Arbeitsplatz „SEKR-2“"; "" where unknown.
std::string RecordedByText(const TRegisterRow& ARow);

// Answers to one court's message are found under CourtMessageKey (eeb/uEEBRecords.h).

// What a list shows; an empty field does not filter.
struct TRegisterFilter {
  std::string CourtCode;
  std::string Since;       // "yyyy-mm-dd": answers created on that local day or later
  std::string SearchText;  // found anywhere in the row's texts
  std::size_t Limit = 0;   // at most this many rows, the newest; 0: all
};

// What became of an answer whose row is being written, as its files tell.
enum class TSettled : std::uint8_t { sdWritten, sdWrittenWithoutReport, sdNotWritten };
// The answer is on disk when its file holds the bytes recorded; the same for its report.
TSettled SettledByFiles(const TRegisterRow& ARow);

// A register that cannot be opened or written: the message says why, in German; nothing was written.
class ERegisterError : public Exception {
public:
  explicit ERegisterError(const std::string& AMessage) : Exception(AMessage, TEEBErrorKind::ekRegister) {}
};
// Another answer to the court's message came first: its row is the newest of Earlier.
class ERegisterConflict : public ERegisterError {
public:
  ERegisterConflict(const std::string& AMessage, TRegisterRow AEarlier)
      : ERegisterError(AMessage), Earlier(std::move(AEarlier)) {}
  TRegisterRow Earlier;
};

// The storage. Every method throws ERegisterError.
class TRegister {
public:
  virtual ~TRegister() = default;
  // The location as the user may be shown it.
  virtual std::string Location() const = 0;
  // Every row of the court's message (by CourtMessageKey), newest first; rows being written left out.
  virtual std::vector<TRegisterRow> Find(std::string_view ACourtMessageId) = 0;
  // The rows that pass the filter, newest first; rows being written left out.
  virtual std::vector<TRegisterRow> List(const TRegisterFilter& AFilter) = 0;
  // For each court's message id, whether the register holds an answer to it.
  virtual std::vector<bool> Answered(const std::vector<std::string>& ACourtMessageIds) = 0;
  // Check and record in one transaction, with the court's message locked: when the newest answer to
  // it is not the row AKnownLatest (0: none), throws ERegisterConflict; else records ARow as being
  // written and returns its id. The caller then writes the files, and calls Finish or Abandon.
  virtual std::int64_t Begin(const TRegisterRow& ARow, std::int64_t AKnownLatest) = 0;
  // The answer's files are in place (the report too when AWithReport): the row counts, and the rows of
  // the same court's message or at the same answer file are marked as replaced by it.
  virtual void Finish(std::int64_t AId, bool AWithReport) = 0;
  // Nothing of the answer was put in place: the row goes.
  virtual void Abandon(std::int64_t AId) = 0;
  // Finish or Abandon as the files say.
  void Settle(std::int64_t AId, TSettled AHow) {
    if (AHow == TSettled::sdNotWritten) return Abandon(AId);
    Finish(AId, AHow == TSettled::sdWritten);
  }
  // Removes the rows created before the local day "yyyy-mm-dd" (never a file); returns how many.
  virtual std::size_t DeleteBefore(const std::string& ADay) = 0;
};

// Where the register lies: AOption (--register) if given, else TANDOR_EEB_REGISTER, else the register
// the administrator preset for the machine (Windows' policy key), else the default file of the user's
// data folder. "" when none can be named.
std::string RegisterLocation(const std::string& AOption);

// Opens the register at ALocation, creating it private to the user and bringing an older one up to
// date; a row left being written by a program that ended is settled by the files: kept when its answer
// is on disk, else removed. A register of a newer program is refused unchanged.
std::unique_ptr<TRegister> OpenRegister(const std::string& ALocation);

// The schema version this program writes; an engine refuses a register of a later one.
inline constexpr int RegisterSchemaVersion = 1;

// Whether a register's location names a PostgreSQL server (postgresql://… or postgres://…), not a file.
inline bool IsServerLocation(std::string_view ALocation) {
  return ALocation.starts_with("postgresql://") || ALocation.starts_with("postgres://");
}

}  // namespace eeb
