#pragma once

#include <string_view>

namespace eeb {

// The DIN 91379 datatypes of the texts the return message carries.
enum class TDinType { dtC, dtD };

// Whether AText is a value of the datatype, by the datatype's own pattern in the built-in schema.
bool IsDinTypeValue(std::string_view AText, TDinType AType);

// Validates a return message against the XJustiz 3.6.2 schema built into the library. Throws
// EEEBServiceError saying in German which element is wrong and why, with libxml2's line as technical
// detail; a schema that cannot be loaded is an error too.
void ValidateReturnMessage(std::string_view AXml);

// Loads what the two calls above need once per process (the schema and the DIN 91379 patterns), so that
// the first message pays nothing for it; throws as they would when it cannot be loaded. Safe on any thread.
void LoadXJustizSchema();

}  // namespace eeb
