#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRecords.h"

namespace eeb::cli {

enum class TCommand { cmHelp, cmVersion, cmShow, cmConfirm, cmRefuse };

// What the command line asks for, checked as far as it can be without reading any court's file.
struct TCliArgs {
  TCommand Command = TCommand::cmHelp;
  std::vector<std::string> Files;  // as given: files or folders
  bool Json = false;
  bool Yes = false;
  std::string Output;     // -o: the answer's path, for exactly one file
  std::string OutputDir;  // --output-dir: one folder per answer below it
  TEEBCreateOptions Decision;
};

// Wrong usage: the message says what is wrong; the program adds the hint to --help and ends with status 2.
class EUsage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// AArgs without the program's name. AToday stands for "heute". Throws EUsage.
TCliArgs ParseCommandLine(const std::vector<std::string>& AArgs, TDateTime AToday);

// The German help text, ending with a line break.
std::string HelpText();

}  // namespace eeb::cli
