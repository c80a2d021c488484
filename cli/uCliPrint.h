#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/uCliArgs.h"
#include "cli/uCliRun.h"

namespace eeb::cli {

// Text: what each request asks on standard output, a block per file; a file that cannot be read as one
// line on the error output.
void PrintShowText(const std::vector<TCliResult>& AResults, std::ostream& AOut, std::ostream& AErr);
// Text: one line per request, answered ones on standard output, the others with their reason on the
// error output.
// ARegisterFile: where the answers were recorded, "" for nowhere.
void PrintAnswersText(const std::vector<TCliResult>& AResults, const TAnswerArgs& AArgs,
                      const std::string& ARegisterFile, std::ostream& AOut, std::ostream& AErr);

// JSON: one array with one object per request; the keys are documented in the manual page.
std::string ShowJson(const std::vector<TCliResult>& AResults);
std::string AnswersJson(const std::vector<TCliResult>& AResults, const TAnswerArgs& AArgs,
                        const std::string& ARegisterFile);

}  // namespace eeb::cli
