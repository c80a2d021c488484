#pragma once

#include <string>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uVersion.h"

namespace eeb {

inline constexpr const char* APP_VERSION = ProgramVersion;

// The whole return message nachricht.eeb.zuruecklaufend.2200007, CR LF line ends.
std::string BuildResponseXml362(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions);
void AppendPartnerXml(std::string& SB, const std::string& AIndent, const TEEBPartner& APartner);
std::string XmlEscape(const std::string& S);
std::string NeueNachrichtenID();
std::string FormatIsoDateTimeUTC(TDateTime AValue);
std::string FormatIsoDate(TDateTime AValue);

}  // namespace eeb
