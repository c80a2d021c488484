#pragma once

#include <string>
#include <string_view>

#include "eeb/uEEBRecords.h"
#include "eeb/uXJustizSchema.h"

namespace eeb {

// Brings a text into its DIN 91379 datatype before the return message carries it:
// - a character XML cannot carry becomes a space (as the message always wrote it);
// - a typographic character outside the type becomes its plain form, by the table in the source;
// - in a type without line breaks (datatypeD) each run of line breaks, with the blanks around it,
//   becomes ", "; at either end of the text it is dropped.
// A text that already fits comes back unchanged. A character still outside the type throws
// EEEBServiceError naming the character and AWhere, the field in German ("in der Begründung der Ablehnung").
std::string FitToDinType(std::string_view AText, TDinType AType, std::string_view AWhere);

// The request's values and the decision as the return message writes them: every text it carries
// fitted to the datatype of its element. The same values go into the report.
void FitToReturnMessage(TEEBRequestData& AData, TEEBCreateOptions& AOptions);

}  // namespace eeb
