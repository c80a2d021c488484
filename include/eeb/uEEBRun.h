#pragma once

#include <string>

#include "eeb/uDateTime.h"
#include "eeb/uXJustiz.h"

namespace eeb {

// What one creation takes from outside, read once by the service and handed to the writer and the
// report, which read neither clock nor random source nor files themselves.
struct TEEBRun {
  TDateTime CreatedAt = 0;     // local time: the report names it
  TDateTime CreatedAtUtc = 0;  // the same moment in UTC: the message carries it
  std::string MessageID;       // our own message id
  // Written for a court named without the list's version.
  std::string CourtListVersion = std::string(CourtListDefaultVersion);
  // The court list's names of the request's sender and recipient; "" where it has none or it is no court.
  std::string AbsenderHinName, EmpfaengerHinName;
  // The version the answer is written in; null for the one a request of no known version gets on the run's day.
  const TXJustizVersion* Version = nullptr;
};

// The version an answer of ARun is written in.
const TXJustizVersion& VersionOf(const TEEBRun& ARun);

// A run as of now: the clock, a fresh message id and the default court-list version, no names.
TEEBRun NewRun();

}  // namespace eeb
