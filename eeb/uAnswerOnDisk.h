#pragma once

#include <optional>
#include <string>

namespace eeb {

// What an answer already on disk says about the court's message it answers.
struct TAnswerOnDisk {
  std::string CourtMessageId;   // its fremdeNachrichtenID; "" when it names none
  std::string CourtFileNumber;  // the court's file number it names; "" when none
};

// APath read as a return message nachricht.eeb.zuruecklaufend.2200007 (names matched by their local part);
// none for anything else: no regular file, larger than any answer, not well-formed, another document.
std::optional<TAnswerOnDisk> ReadAnswerOnDisk(const std::string& APath);

}  // namespace eeb
