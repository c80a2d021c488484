// tandor_eeb_cli: answers courts' eEB requests without a window, for offices and the programs they use.
// Standard output carries results, the error output messages; the exit status says how it went.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/uCliArgs.h"
#include "cli/uCliPrint.h"
#include "cli/uCliRun.h"
#include "eeb/uDateTime.h"
#include "eeb/uFileInput.h"
#include "eeb/uSystem.h"
#include "eeb/uVersion.h"

namespace {

using namespace eeb;
using namespace eeb::cli;

constexpr int ExitAllAnswered = 0, ExitSomeNotAnswered = 1, ExitUsage = 2;
constexpr const char* ProgramName = "tandor_eeb_cli";

int Run(const TCliArgs& AArgs, TDateTime AToday) {
  TRequestList List = ListRequests(AArgs.Files);
  for (const std::string& Folder : List.EmptyFolders)
    std::cerr << ProgramName << ": Im Ordner „" << Folder << "“ liegen keine XML-Dateien.\n";
  std::vector<TCliResult>& Results = List.Results;
  if (AArgs.Command == TCommand::cmShow) {
    ReadEach(Results);
    if (AArgs.Json)
      std::cout << ShowJson(Results);
    else
      PrintShowText(Results, std::cout, std::cerr);
  } else {
    AnswerEach(Results, AArgs, AToday);
    if (AArgs.Json)
      std::cout << AnswersJson(Results, AArgs);
    else
      PrintAnswersText(Results, AArgs, std::cout, std::cerr);
  }
  for (const TCliResult& R : Results)
    if (!R.Ok()) return ExitSomeNotAnswered;
  return ExitAllAnswered;
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  const TDateTime Today = TodayLocal();
  TCliArgs Args;
  try {
    Args = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), Today);
    if (!Args.Output.empty() && IsFolder(Args.Files.front()))
      throw EUsage("-o gilt für genau eine Datei; für einen Ordner geben Sie --output-dir ORDNER an.");
  } catch (const EUsage& E) {
    std::cerr << ProgramName << ": " << E.what() << "\nHilfe: " << ProgramName << " --help\n";
    return ExitUsage;
  }
  try {
    switch (Args.Command) {
      case TCommand::cmHelp: std::cout << HelpText(); return ExitAllAnswered;
      case TCommand::cmVersion: std::cout << ProgramName << " " << ProgramVersion << "\n"; return ExitAllAnswered;
      default: return Run(Args, Today);
    }
  } catch (const std::exception& E) {  // out of memory and the like: nothing this program can answer
    std::cerr << ProgramName << ": " << E.what() << "\n";
    return ExitSomeNotAnswered;
  }
}
