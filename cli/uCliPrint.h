#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/uCliArgs.h"
#include "cli/uCliRun.h"

namespace eeb::cli {

enum class TOutputFormat { ofText, ofJson, ofJsonl };

// Prints each result the moment it is final, flushed. Text: show writes a block per file read and a line
// per failure on the error output; confirm and refuse a line per request, the answered ones on AOut, the
// others with their reason on AErr. JSON: one object per request, the keys as the manual page and the
// JSON Schema give them; --json makes them one array, --jsonl one line each.
class TResultPrinter {
public:
  // AAnswer: the decision of confirm and refuse; nullptr for show. ARegisterFile: where the answers are
  // recorded, "" for nowhere.
  TResultPrinter(TOutputFormat AFormat, const TAnswerArgs* AAnswer, std::string ARegisterFile, std::ostream& AOut,
                 std::ostream& AErr);
  void Print(const TCliResult& AResult);
  // Closes the array of --json; nothing more is printed after it.
  void Finish();

private:
  TOutputFormat FFormat;
  const TAnswerArgs* FAnswer;
  std::string FRegisterFile;
  std::ostream& FOut;
  std::ostream& FErr;
  std::size_t FPrinted = 0;
  std::size_t FShownBlocks = 0;  // show's text: blocks on AOut so far
};

// register: a line per row, newest first; AJson: one JSON array of the rows.
void PrintRegisterRows(const std::vector<TRegisterRow>& ARows, bool AJson, std::ostream& AOut);
// pending: a line per request still open (court, both file numbers, created at, days since AToday); AJson:
// one JSON array.
void PrintPending(const std::vector<TPendingRequest>& AOpen, bool AJson, TDateTime AToday, std::ostream& AOut);

}  // namespace eeb::cli
