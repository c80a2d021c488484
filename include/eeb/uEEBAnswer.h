#pragma once

// One answer to a court's request, as every front end makes it: read the court's file once, check the
// decision (errors first, then the questions that need a yes), create the files. The window and the
// command line call these; the rules of a good answer live here and nowhere else.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRun.h"
#include "eeb/uFingerprint.h"
#include "eeb/uRegister.h"

namespace eeb {

// The decision's error for a receipt date that is no whole date; a front end may show it as a hint.
inline constexpr std::string_view InvalidReceiptDateMessage =
    "Bitte geben Sie das Empfangsdatum als Tag.Monat.Jahr ein, zum Beispiel 03.11.2026.";

// The error of a court's file that no longer holds what was read (ekRequestChanged).
inline constexpr std::string_view RequestChangedMessage =
    "Die Datei des Gerichts hat sich seit dem Einlesen geändert. Bitte wählen Sie sie erneut aus.";

// The court's request as read once, with everything shown or written from it.
// The name of standard input or output, as the command line takes it and the register records it.
inline constexpr std::string_view StandardStreamName = "-";

struct TEEBRequest {
  std::string Path;  // as given to ReadRequest
  TEEBRequestData Data;
  TFingerprint Fingerprint;  // of the bytes read
  // The court list's names of the request's sender and recipient ("" for none), the list version written
  // for a court named without one, and the list's own error: a broken list fails only the report.
  std::string AbsenderHinName, EmpfaengerHinName;
  std::string CourtListVersion;
  std::string CourtListError;
  // What the register records as the court's file when Path is a copy of a stream (standard input:
  // StandardStreamName); "" for Path.
  std::string RecordedPath = {};
};

// Reads the court's file; throws Exception with the kind of the failure.
TEEBRequest ReadRequest(const std::string& APath);
// The same for showing any court's message, also one without an eEB request (Data.EEBRequested false).
TEEBRequest ReadMessage(const std::string& APath);

// Where an answer goes. PdfFile counts only when a report is asked for.
// OwnFolder: a folder of XmlFile's path that the program named itself (one folder per answer), "" for none;
// a link there is refused like one at the file, so that a link planted at that name never sends the
// answer elsewhere.
struct TEEBOutput {
  std::string XmlFile, PdfFile;
  std::string OwnFolder = {};
  // Where the register says the files are kept when they are delivered elsewhere once written (the
  // answer to standard output: StandardStreamName; a report copied to another file); "" for where written.
  std::string RecordedXmlFile = {}, RecordedPdfFile = {};
};
// The answer at AXmlFile and the report beside it (ReportFileNameFor).
TEEBOutput OutputAt(const std::string& AXmlFile);
// The report an answer at AOutput would delete because it describes the answer being replaced: the
// report's path when no report is asked for and both it and the answer exist as files (never the court's
// file AInputFile or the answer itself); "" otherwise.
std::string StaleReportFile(const std::string& AInputFile, const TEEBOutput& AOutput,
                            const TEEBCreateOptions& AOptions);
// Throws the first error of the output for an answer to the court's file AInputFile ("" for none): a path
// for each file written, the report not the message's own file, neither of them the court's file, each of
// them a regular file or free (no device, FIFO, socket, folder or link; OwnFolder no link).
void CheckOutputPaths(const std::string& AInputFile, const TEEBOutput& AOutput, const TEEBCreateOptions& AOptions);

struct TEEBError {
  TEEBErrorKind Kind = TEEBErrorKind::ekOther;
  std::string Text;
};

// The questions before writing, in the order they are asked.
enum class TEEBQuestionKind : std::uint8_t {
  qkOutputName,                // not the name the court expects
  qkReplaceFiles,              // files there are replaced or removed
  qkReplaceOtherAnswer,        // the same, and the answer replaced is to another of the court's messages
  qkReplaceCourtMessage,       // the file replaced is a court's message
  qkAlreadyAnswered,           // the register holds an answer to this message already
  qkFutureReceiptDate,         // confirmation only
  qkReceiptDateBeforeMessage,  // confirmation only
  qkOtherReason,               // "Sonstige", no code of the XJustiz list
};
// A stable name of each kind for scripts; never changed once published.
std::string_view QuestionKindId(TEEBQuestionKind AKind);

// Every kind of question, in the order asked. A warning tells of losing or contradicting something: a
// general yes ("--yes") never answers it, only its own name does.
struct TEEBQuestionKindInfo {
  TEEBQuestionKind Kind;
  std::string_view Id;
  bool Warning;
};
inline constexpr TEEBQuestionKindInfo QuestionKinds[] = {
    {TEEBQuestionKind::qkOutputName, "ausgabename", false},
    {TEEBQuestionKind::qkReplaceFiles, "dateien-ersetzen", false},
    {TEEBQuestionKind::qkReplaceOtherAnswer, "andere-antwort-ersetzen", true},
    {TEEBQuestionKind::qkReplaceCourtMessage, "nachricht-des-gerichts-ersetzen", true},
    {TEEBQuestionKind::qkAlreadyAnswered, "bereits-beantwortet", true},
    {TEEBQuestionKind::qkFutureReceiptDate, "empfangsdatum-in-zukunft", false},
    {TEEBQuestionKind::qkReceiptDateBeforeMessage, "empfangsdatum-vor-nachricht", false},
    {TEEBQuestionKind::qkOtherReason, "ablehnungsgrund-sonstige", false},
};
// The kind of the name AId; nullptr for none.
const TEEBQuestionKindInfo* FindQuestionKind(std::string_view AId);
const TEEBQuestionKindInfo& QuestionKindInfo(TEEBQuestionKind AKind);
// Every kind a general yes approves: all but the warnings.
const std::vector<TEEBQuestionKind>& KindsApprovedByPlainYes();

struct TEEBQuestion {
  TEEBQuestionKind Kind = TEEBQuestionKind::qkOtherReason;
  std::string Text;  // German, ends with the question; a yes writes
};

struct TEEBCheck {
  std::vector<TEEBError> Errors;         // nothing can be written while there is one; the first is the one to show
  std::vector<TEEBQuestion> Questions;   // each needs a yes before writing
  std::optional<TRegisterRow> Answered;  // the register's newest answer to the court's message
};

// The refusal's text as every answer carries it: without the blanks and line breaks around it (U+0000 to
// U+0020). The checks and CreateAnswer take it so themselves; a front end may show or measure it so.
std::string NormalizedRefusalText(std::string_view AText);

// What is known before an output is chosen, in the order the user meets it: a request chosen (ARequest
// not null), a valid receipt date (only a confirmation carries one), a known refusal reason, its text
// where the reason needs one, every text of the answer within its XJustiz character set. Errors only.
TEEBCheck CheckDecision(const TEEBRequest* ARequest, const TEEBCreateOptions& AOptions);

// A refusal with a code the XJustiz list lacks ("Sonstige"): asked about, and the one answer that is not
// valid against the schema as written (it is checked with a listed code in its place).
bool IsOtherReason(const TEEBCreateOptions& AOptions);

// Everything before writing: CheckDecision's errors, then the output's (a path for each file written,
// the report not the message's own file, neither of them the court's file), then a receipt date more
// than a year after AToday or before the court's message, which no yes can pass; then the questions: an
// output name other than xjustiz_nachricht.xml, the files replaced or removed (named; a warning of its
// own kind when the answer there is to another of the court's messages, naming that message), a receipt
// date after AToday or before the court's message (confirmation only), "Sonstige" last. Only the question
// about replacing the answer to this very message (qkReplaceFiles) should default to yes. With ARegister,
// after the questions about the files the register's earlier answer to the court's message, wherever it
// lies (qkAlreadyAnswered, named in Answered); a register that cannot be read is an error.
TEEBCheck CheckAnswer(const TEEBRequest* ARequest, const TEEBCreateOptions& AOptions, const TEEBOutput& AOutput,
                      TDateTime AToday, TRegister* ARegister = nullptr);

// Where an answer is recorded: nowhere without a register.
struct TEEBRecording {
  TRegister* Register = nullptr;
  std::string_view FrontEnd;     // "fenster" or "kommandozeile"
  std::int64_t KnownLatest = 0;  // the earlier answer the user was asked about (CheckAnswer's Answered), 0: none
};

// What became of the report an answer asks for. The answer itself is written whenever CreateAnswer returns.
enum class TEEBFileState : std::uint8_t {
  fsNotAsked,    // no report asked for
  fsWritten,     // written beside the answer
  fsNotWritten,  // asked for and not written; the answer stands without it
};

// The files an answer wrote and removed, the answer itself first; the report's state; the version the
// answer is written in.
struct TEEBCreated {
  std::vector<std::string> Written, Removed;
  TEEBFileState ReportState = TEEBFileState::fsNotAsked;
  // For a report not written: why, and which file is in which state, in German for the user.
  std::string ReportProblem;
  const TXJustizVersion* Version = nullptr;
  std::int64_t RegisterRow = 0;  // the answer's row in the register; 0 when not recorded
};

// Writes the answer of AOptions to ARequest: refuses (writing nothing) on any error of CheckAnswer or when
// the court's file no longer has the fingerprint read; fits every text once, builds the message and the
// report from those values with ARun (time and message id; court names and list version come from the
// request) and checks the message against the XJustiz schema, all before anything is written.
// Then, one answer at a time: it locks the court's message id and the answer's path (waiting a few
// seconds for another process or window, then ekLocked), checks the paths again and asks the questions
// about the files there again: one whose kind is not in AApproved (the kinds the user said yes to; by
// default those a general yes approves) ends it with ekOutputChanged. The message and the report are
// written to temporary files beside their targets and made durable; only then the earlier report is
// removed, the message and then the report put in place. A failure before that leaves every file as it
// was. A report that cannot be made (a broken court list) or put in place leaves the answer written and
// is returned as the report's state, not thrown; a failure of putting the message in place after the
// earlier report was removed throws EEEBPartlyCreated, saying which file is in which state.
// With a register the answer is recorded as one step of it: the row, checked against KnownLatest, is
// recorded as being written before any file changes (a register that cannot take it stops the answer,
// ekRegister), and settled once the files are in place or removed when none was.
TEEBCreated CreateAnswer(const TEEBRequest& ARequest, const TEEBCreateOptions& AOptions, const TEEBOutput& AOutput,
                         TEEBRun ARun, const TEEBRecording& ARecording = {},
                         const std::vector<TEEBQuestionKind>& AApproved = KindsApprovedByPlainYes());

// A failure of CreateAnswer after it had changed files: what it had written and removed by then, so that
// a front end states exactly that.
class EEEBPartlyCreated : public EEEBServiceError {
public:
  EEEBPartlyCreated(const std::string& AMessage, TEEBErrorKind AKind, TEEBCreated ADone)
      : EEEBServiceError(AMessage, AKind), Done(std::move(ADone)) {}
  TEEBCreated Done;
};

// Loads once what the first answer of a process would otherwise wait for: the XJustiz schema, the DIN
// 91379 patterns and the court list. Safe to run on another thread while the user decides; a failure
// is left for the answer that needs the part to report, so nothing is thrown.
void WarmUp() noexcept;

}  // namespace eeb
