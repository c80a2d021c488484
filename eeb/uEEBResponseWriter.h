#pragma once

#include <string>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uVersion.h"

namespace eeb {

inline constexpr const char* APP_VERSION = ProgramVersion;

// The whole return message nachricht.eeb.zuruecklaufend.2200007, CR LF line ends.
// Every text is first fitted to its XJustiz datatype (FitToReturnMessage); throws on invalid refusal data.
std::string BuildResponseXml362(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions);
// The message as the schema check reads it: a refusal code the XJustiz code list lacks ("4", "Sonstige")
// stands as the first listed one there, so that everything else of the message is still checked.
std::string ResponseXmlForSchemaCheck(std::string AXml);
void AppendPartnerXml(std::string& SB, const std::string& AIndent, const TEEBPartner& APartner);
std::string XmlEscape(const std::string& S);
std::string NeueNachrichtenID();
std::string FormatIsoDateTimeUTC(TDateTime AValue);
std::string FormatIsoDate(TDateTime AValue);

}  // namespace eeb
