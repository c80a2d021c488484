#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBAnswer.h"

namespace eeb::cli {

// Wrong usage: the message says what is wrong; the program adds the hint to --help and ends with status 2.
class EUsage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One option of the command line. A command names the options it takes (uCliCommands).
struct TOption {
  std::string_view Name;       // "--date", "-o"
  std::string_view ValueName;  // "DATUM"; "" for a flag
  std::string Help;            // its lines in the help, after the name; further lines start with a line break
};

// Every option of every command; a name appears once.
const std::vector<TOption>& OptionTable();
const TOption* FindOption(std::string_view AName);

// The words of one command's line: its options with their values (a flag maps to "", a repeated option
// keeps its last value), and the files.
struct TWords {
  std::map<std::string, std::string, std::less<>> Values;
  std::vector<std::string> Files;
  bool Has(std::string_view AName) const { return Values.find(AName) != Values.end(); }
  // The value, or nullptr when the option is not given.
  const std::string* Value(std::string_view AName) const;
};

// AArgs after the command's name; only the options AAllowed may appear. "--name=value", "--name value",
// "-o value" and "-ovalue"; "--" ends the options, "-" is a file. Throws EUsage.
TWords SplitWords(const std::vector<std::string>& AArgs, std::string_view ACommand,
                  const std::vector<std::string_view>& AAllowed);

// Where a word that asks for help or the version stands as an option (not as an option's value, not after
// "--").
bool AsksFor(const std::vector<std::string>& AArgs, std::initializer_list<std::string_view> ANames);

std::string Quoted(std::string_view S);

// What confirm and refuse ask for, checked as far as it can be without reading any court's file.
// "-o -": the answer's XML on standard output.
inline constexpr std::string_view StandardOutput = StandardStreamName;

struct TAnswerArgs {
  std::string Output;     // -o: the answer's path, for exactly one file
  std::string OutputDir;  // --output-dir: one folder per answer below it
  std::string PdfFile;    // --pdf: the report's path when the answer goes to standard output (-o -)
  TEEBCreateOptions Decision;
  std::set<TEEBQuestionKind> Allowed;  // the kinds of question answered with yes
  std::string Register;                // --register: the register's file; "" for the usual place
  bool NoRegister = false;             // --no-register
  bool SkipAnswered = false;           // --skip-answered
  bool ToStandardOutput = false;       // -o -, Output then naming the private file the answer is made in
};

// confirm (AAccepted) or refuse: the decision and where the answer goes. AToday stands for "heute".
TAnswerArgs AnswerArgsOf(const TWords& AWords, bool AAccepted, TDateTime AToday);

// The refusal reasons as the help lists them, a line each.
std::string ReasonLines(std::string_view AIndent);

}  // namespace eeb::cli
