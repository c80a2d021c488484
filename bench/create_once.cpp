// One creation in a fresh process, as one click in the window makes it: the return message and the
// report for one request. Run it under /usr/bin/time beside the real court list and beside a short one.
#include <exception>
#include <iostream>

#include "eeb/uEEBAnswer.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uEEBResponseService.h"
#include "eeb/uXJustizSchema.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: create_once REQUEST.xml ANSWER.xml ANSWER.pdf\n";
    return 2;
  }
  try {
    eeb::TEEBService::CreateResponseFile(argv[1], argv[2], argv[3], eeb::TEEBCreateOptions::Default());
  } catch (const std::exception& E) {
    std::cerr << "error: " << E.what() << "\n";
    return 1;
  }
  return 0;
}
