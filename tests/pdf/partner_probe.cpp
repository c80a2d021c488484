// Prints the folder it runs from and the display text of each court code given, one per line;
// the code-list tests copy it to folders with and without a court list beside it.
// With --create INPUT XML PDF it instead answers the request as the program would.
#include <exception>
#include <iostream>
#include <string>

#include "eeb/uEEBService.h"
#include "pdf/uEEBPdfBuilder.h"

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--create") {
    try {
      eeb::TEEBService::CreateResponseFile(argv[2], argv[3], argv[4], eeb::TEEBCreateOptions::Default());
      std::cout << "created\n";
    } catch (const std::exception& E) {
      std::cout << "error: " << E.what() << "\n";
    }
    return 0;
  }
  std::cout << eeb::ExecutableDir() << "\n";
  for (int I = 1; I < argc; ++I) {
    try {
      std::cout << eeb::PartnerToText({eeb::TEEBPartnerKind::epGericht, argv[I], ""}) << "\n";
    } catch (const std::exception& E) {
      std::cout << "error: " << E.what() << "\n";
    }
  }
  return 0;
}
