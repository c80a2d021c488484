#pragma once

#include <optional>
#include <string>

namespace eeb {

// What an XJustiz message already on disk is: an answer (a return message) and the court's message it
// answers, or a court's message (any other XJustiz message) and its file number.
struct TAnswerOnDisk {
  bool CourtsMessage = false;   // a court's message, no answer
  std::string CourtMessageId;   // an answer's fremdeNachrichtenID; "" when it names none
  std::string CourtFileNumber;  // the court's file number it names; "" when none
};

// APath read as an XJustiz message (names matched by their local part): a return message
// nachricht.eeb.zuruecklaufend.2200007, or another message with a nachrichtenkopf, which is the court's;
// none for anything else: no regular file, not well-formed, another document. An answer is never larger
// than a few KB; of a larger file only the start is read, which holds the header of a court's message.
std::optional<TAnswerOnDisk> ReadAnswerOnDisk(const std::string& APath);

}  // namespace eeb
