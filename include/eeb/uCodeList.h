#pragma once

#include <string>

#include "eeb/uDateTime.h"  // IsoDateToGermanDate, IsoDateTimeToGermanDateTime
#include "eeb/uEEBRecords.h"

namespace eeb {

// The "wert" cell of the first row whose "code" cell equals ACode (ASCII case ignored), or "".
// Each list is read once per process into a table, and again when the file changes.
std::string FindCodeListValue(const std::string& AFileName, const std::string& ACode);
// The list's version as its Identification states it, or "" when the file is missing or unreadable.
std::string FindCodeListVersion(const std::string& AFileName);
// The court list GDS.Gerichte the program ships, in codelisten_typ3 beside the executable.
std::string CourtCodeListPath();
// A court partner's name in the court list beside the executable; "" for another kind or a code it lacks.
std::string CourtNameOf(const TEEBPartner& P);
// A partner as a person reads it; a court by ACourtName, its name in the court list ("" for none).
std::string PartnerToText(const TEEBPartner& P, const std::string& ACourtName);
// The same with the court's name from the code list beside the executable.
std::string PartnerToText(const TEEBPartner& P);

// The folder that holds the running executable, without a trailing separator.
std::string ExecutableDir();

}  // namespace eeb
