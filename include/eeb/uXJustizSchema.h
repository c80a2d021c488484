#pragma once

#include <string_view>

#include "eeb/uXJustiz.h"

namespace eeb {

// The DIN 91379 datatypes of the texts the return message carries.
enum class TDinType { dtC, dtD };

// Whether AText is a value of the datatype, by the datatype's own pattern in the built-in schema.
bool IsDinTypeValue(std::string_view AText, TDinType AType);

// Validates a return message against the schema of AVersion built into the library (or brought by the
// version). Throws EEEBServiceError saying in German which element is wrong and why, with libxml2's line as
// technical detail; a schema that cannot be loaded is an error too. Safe on any thread.
void ValidateReturnMessage(std::string_view AXml, const TXJustizVersion& AVersion);
// The same against the version a request of no known version is answered in today.
void ValidateReturnMessage(std::string_view AXml);

// Loads what the calls above need for AVersion once per process (its schema and the DIN 91379 patterns),
// so that the first message pays nothing for it; throws as they would when it cannot be loaded.
void LoadXJustizSchema(const TXJustizVersion& AVersion);

}  // namespace eeb
