// tandor_eeb_cli: answers courts' eEB requests without a window, for offices and the programs they use.
// Standard output carries results, the error output messages; the exit status says how it went.
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/uCliCommands.h"
#include "cli/uCliSignals.h"
#include "eeb/uDateTime.h"
#include "eeb/uFileInput.h"
#include "eeb/uSystem.h"

namespace {

using namespace eeb;
using namespace eeb::cli;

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
  CatchStopSignals();
  int Status = ExitSomeNotAnswered;
  try {
    Status = RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), {TodayInGermany(), std::cout, std::cerr});
  } catch (const std::bad_alloc&) {
    std::cerr << ProgramName << ": Der Arbeitsspeicher reicht nicht aus.\n";
    Status = ExitSomeNotAnswered;
  } catch (const std::exception& E) {  // nothing this program can answer
    std::cerr << ProgramName << ": " << E.what() << "\n";
  } catch (...) {
    std::cerr << ProgramName << ": Unerwarteter Fehler.\n";
  }
  return CheckedOutput(Status);
}
