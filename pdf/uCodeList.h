#pragma once

#include <string>

#include "eeb/uEEBRecords.h"

namespace eeb {

// The "wert" cell of the first row whose "code" cell equals ACode (ASCII case ignored), or "".
std::string FindCodeListValue(const std::string& AFileName, const std::string& ACode);
// A partner as a person reads it; courts by name from the code list beside the executable.
std::string PartnerToText(const TEEBPartner& P);
std::string IsoDateToGermanDate(const std::string& S);
std::string IsoDateTimeToGermanDateTime(const std::string& S);

// The folder that holds the running executable, without a trailing separator.
std::string ExecutableDir();

}  // namespace eeb
