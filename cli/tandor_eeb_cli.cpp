// tandor_eeb_cli: answers courts' eEB requests without a window, for offices and the programs they use.
// Standard output carries results, the error output messages; the exit status says how it went.
#include <exception>
#include <iostream>
#include <new>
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

constexpr int ExitAllAnswered = 0, ExitSomeNotAnswered = 1, ExitUsage = 2, ExitOutputLost = 3;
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
  // A repeat of a court's message shares the fate of the file that stands for it.
  for (const TCliResult& R : Results)
    if (!R.Ok() && !R.IsRepeat()) return ExitSomeNotAnswered;
  return ExitAllAnswered;
}

int RunCommand(const std::vector<std::string>& AArgs) {
  const TDateTime Today = TodayLocal();
  TCliArgs Args;
  try {
    Args = ParseCommandLine(AArgs, Today);
    if (!Args.Output.empty() && IsFolder(Args.Files.front()))
      throw EUsage("-o gilt für genau eine Datei; für einen Ordner geben Sie --output-dir ORDNER an.");
  } catch (const EUsage& E) {
    std::cerr << ProgramName << ": " << E.what() << "\nHilfe: " << ProgramName << " --help\n";
    return ExitUsage;
  }
  switch (Args.Command) {
    case TCommand::cmHelp: std::cout << HelpText(); return ExitAllAnswered;
    case TCommand::cmVersion: std::cout << ProgramName << " " << ProgramVersion << "\n"; return ExitAllAnswered;
    default: return Run(Args, Today);
  }
}

// A script must not take a result it never got for success: a full disk or a closed pipe on standard
// output ends the call with its own status.
int CheckedOutput(int AStatus) {
  std::cout.flush();
  if (std::cout) return AStatus;
  std::cerr << ProgramName << ": Das Ergebnis konnte nicht vollständig auf die Standardausgabe geschrieben werden.\n";
  return ExitOutputLost;
}

}  // namespace

int main(int argc, char** argv) {
  UseBinaryStandardStreams();
  int Status = ExitSomeNotAnswered;
  try {
    Status = RunCommand(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::cerr << ProgramName << ": Der Arbeitsspeicher reicht nicht aus.\n";
  } catch (const std::exception& E) {  // nothing this program can answer
    std::cerr << ProgramName << ": " << E.what() << "\n";
  } catch (...) {
    std::cerr << ProgramName << ": Unerwarteter Fehler.\n";
  }
  return CheckedOutput(Status);
}
