// Prints the folder it runs from and the display text of each court code given, one per line;
// the code-list tests copy it to folders with and without a court list beside it.
#include <exception>
#include <iostream>

#include "pdf/uEEBPdfBuilder.h"

int main(int argc, char** argv) {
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
