// Answers a court's request through the core's declared interface alone.
// Usage: eeb_consumer REQUEST ANSWER_FOLDER
#include <filesystem>
#include <iostream>

#include "eeb/uEEBAnswer.h"
#include "eeb/uXJustiz.h"

// Exit code 2 stands for a wrong call, 1 for a refused or failed answer and 0 for an answer found
// on disk.
int main(int AArgc, char** AArgv) {
  if (AArgc != 3) {
    std::cerr << "usage: eeb_consumer REQUEST ANSWER_FOLDER\n";
    return 2;
  }
  try {
    const eeb::TEEBRequest Request = eeb::ReadRequest(AArgv[1]);
    eeb::TEEBCreateOptions Options = eeb::TEEBCreateOptions::Default();
    const eeb::TEEBOutput Output = eeb::OutputAt(std::string(AArgv[2]) + "/xjustiz_nachricht.xml");
    const eeb::TEEBCheck Check = eeb::CheckAnswer(&Request, Options, Output, eeb::TodayLocal());
    // The check comes before CreateAnswer, so a request with errors ends here. Of several errors
    // only the first is printed.
    if (!Check.Errors.empty()) {
      std::cerr << Check.Errors.front().Text << "\n";
      return 1;
    }
    const eeb::TEEBCreated Created = eeb::CreateAnswer(Request, Options, Output, eeb::NewRun());
    std::cout << "answered in XJustiz " << Created.Version->Name << ": " << Created.Written.front() << "\n";
    // Success rests on the file being at Output.XmlFile, not merely on CreateAnswer having
    // returned.
    return std::filesystem::is_regular_file(Output.XmlFile) ? 0 : 1;
  } catch (const eeb::Exception& E) {
    std::cerr << eeb::ErrorKindId(E.Kind()) << ": " << E.what() << "\n";
    return 1;
  }
}
