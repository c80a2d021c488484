#pragma once

#include <ostream>
#include <string>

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

}  // namespace eeb::cli
