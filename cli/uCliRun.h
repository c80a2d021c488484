#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/uCliArgs.h"
#include "service/uEEBAnswer.h"

namespace eeb::cli {

// The kind of the error of a request not answered because a question needed --yes.
inline constexpr std::string_view QuestionNeedsYesId = "frage-ohne-yes";
// The kind of the error of a file not answered because an earlier file of the batch holds the same court's
// message: a court gets one answer per message.
inline constexpr std::string_view RepeatedMessageId = "doppelt";

// What became of one court's file.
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
  bool Ok() const { return ErrorId.empty(); }
  // Its court's message is answered, or not, with the earlier file.
  bool IsRepeat() const { return ErrorId == RepeatedMessageId; }
};

// The register a batch of answers records in: none with --no-register or where the build has none.
struct TBatchRegister {
  std::unique_ptr<TRegister> Register;
  std::string Error;  // why it could not be opened, with the way to answer without it
};
TBatchRegister OpenBatchRegister(const TAnswerArgs& AArgs);

struct TRequestList {
  std::vector<TCliResult> Results;
  std::vector<std::string> EmptyFolders;  // folders given that hold no *.xml file
};

// The requests the files name, in order: a file as it is, a folder by its *.xml files sorted by name
// (not below). A folder that cannot be listed is a result with its error.
TRequestList ListRequests(const std::vector<std::string>& AFiles);

// show: reads each request.
void ReadEach(std::vector<TCliResult>& AResults);

// confirm and refuse: reads every request first, so each has its output before anything is written and a
// file this batch writes is never read as one of its requests; a court's message (by its message id) is
// answered once, from the first of its files; then checks and answers each in turn.
// With a register, each answer is asked about an earlier one and recorded; a register that cannot be opened
// answers nothing.
void AnswerEach(std::vector<TCliResult>& AResults, const TAnswerArgs& AArgs, TDateTime AToday,
                TBatchRegister& ARegister);

}  // namespace eeb::cli
