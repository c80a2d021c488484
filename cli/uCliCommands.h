#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/uCliArgs.h"
#include "eeb/uDateTime.h"

namespace eeb::cli {

// The exit statuses, as the manual page documents them.
enum TExitStatus : int {
  ExitAllAnswered = 0,      // every request answered (show: every file read)
  ExitSomeNotAnswered = 1,  // at least one not
  ExitUsage = 2,            // wrong usage; nothing read or written
  ExitOutputLost = 3,       // the results could not be written
  ExitNothingFound = 4,     // no court's file in what was named
  ExitInterrupted = 130,    // SIGINT
  ExitTerminated = 143,     // SIGTERM
};

inline constexpr std::string_view ProgramName = "tandor_eeb_cli";

// What a command runs with besides its words.
struct TCliContext {
  TDateTime Today;  // what "heute" means
  std::ostream& Out;
  std::ostream& Err;
};

// One command: its name, its options, its help and what it does. A new command is one more entry.
struct TCommandEntry {
  std::string_view Name;
  std::string_view Summary;                // its line in the general help
  std::vector<std::string_view> Synopsis;  // how it is called, without the program's name, a line each
  std::vector<std::string_view> Options;   // names from OptionTable, in the order its help lists them
  std::string Description;                 // its own help after the synopsis; may be ""
  // Checks the words first (throws EUsage before anything is read or written), then runs; the exit status.
  int (*Run)(const TWords& AWords, const TCliContext& AContext);
};

const std::vector<TCommandEntry>& CommandTable();
const TCommandEntry* FindCommand(std::string_view AName);

// The help of all commands, and of one; each ends with a line break.
std::string HelpText();
std::string CommandHelpText(const TCommandEntry& ACommand);

// The whole call: AArgs without the program's name. Usage errors are reported here (status 2).
int RunCommandLine(const std::vector<std::string>& AArgs, const TCliContext& AContext);

}  // namespace eeb::cli
