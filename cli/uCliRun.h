#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/uCliArgs.h"
#include "eeb/uEEBAnswer.h"
#include "eeb/uPendingRequests.h"

namespace eeb::cli {

// The kind of the error of a request not answered because a question needed --yes or --allow.
inline constexpr std::string_view QuestionNeedsYesId = "frage-ohne-yes";
// The kind of the error of a file not answered because an earlier file of the batch holds the same court's
// message: a court gets one answer per message.
inline constexpr std::string_view RepeatedMessageId = "doppelt";

// The kind of the error of a request that ran out of memory; the batch goes on with the next.
inline constexpr std::string_view OutOfMemoryId = "kein-speicher";
inline constexpr std::string_view OutOfMemoryMessage = "Der Arbeitsspeicher reicht für diese Anforderung nicht aus.";

// What became of one court's file; lives only until it is printed.
struct TCliResult {
  std::string File;                    // as given, or the folder's path joined with the file's name
  std::optional<TEEBRequest> Request;  // once read
  std::string XmlFile;                 // where the answer goes; "" before that is known
  std::vector<TEEBQuestion> Questions;
  std::string ErrorId, ErrorText;        // "" when the file was read (show) or answered
  std::string SameMessageAs;             // an earlier file of the batch that holds the same court's message
  std::optional<TRegisterRow> Answered;  // the register's earlier answer to its court's message
  bool Skipped = false;                  // --skip-answered: answered before with the same decision
  TEEBCreated Created;
  std::optional<TEEBRun> Run;  // the answer's time and id, once it is written
  bool Ok() const { return ErrorId.empty(); }
  // Its court's message is answered, or not, with the earlier file.
  bool IsRepeat() const { return ErrorId == RepeatedMessageId; }
  // An answer is on disk, whether or not its report is.
  bool Written() const { return Run && !Created.Written.empty(); }
};

// The register a batch of answers records in: none with --no-register or where the build has none.
struct TBatchRegister {
  std::unique_ptr<TRegister> Register;
  std::string Error;  // why it could not be opened, with the way to answer without it
};
TBatchRegister OpenBatchRegister(const TAnswerArgs& AArgs);

// One court's file a call names: a file as it is, or one found in a folder; a folder that cannot be
// listed stands as itself with its error.
struct TListed {
  std::string File;
  std::string ErrorText;
};

struct TRequestList {
  std::vector<TListed> Files;
  std::vector<std::string> EmptyFolders;  // folders given that hold no *.xml file
};

// The requests the files name, in order: a file as it is, a folder by its *.xml files sorted by name,
// ARecursive also those below it (sorted by their paths).
TRequestList ListRequests(const std::vector<std::string>& AFiles, bool ARecursive);

// Each result the moment it is final, in the order of the files.
using TOnResult = std::function<void(const TCliResult&)>;
// Asked before each request: whether the batch is to stop there (a signal, results that cannot be written).
using TStopAsked = std::function<bool()>;

// show: reads each request and, with ARegister, looks up its earlier answer. Returns how many files were
// dealt with.
std::size_t ShowEach(const std::vector<TListed>& AFiles, TRegister* ARegister, const TOnResult& AOnResult,
                     const TStopAsked& AStop);
// The register show looks answers up in; none where it cannot be opened (show still reads the files).
std::unique_ptr<TRegister> OpenRegisterToShow(const std::string& AOption);

// confirm and refuse: first takes each file's fingerprint, so that a file this batch writes is never read
// as one of its requests (it is refused as changed); then reads, checks and answers each in turn. A court's
// message (by its message id) is answered once, from the first of its files. With a register, each answer
// is asked about an earlier one and recorded; a register that cannot be opened answers nothing. Returns how
// many files were dealt with.
std::size_t AnswerEach(const std::vector<TListed>& AFiles, const TAnswerArgs& AArgs, TDateTime AToday,
                       TBatchRegister& ARegister, const TOnResult& AOnResult, const TStopAsked& AStop);

}  // namespace eeb::cli
