#pragma once

#include <string>
#include <string_view>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRun.h"
#include "eeb/uVersion.h"

namespace eeb {

inline constexpr const char* APP_VERSION = ProgramVersion;

// The whole return message nachricht.eeb.zuruecklaufend.2200007 in the version of ARun (VersionOf), CR LF
// line ends. Every text is first fitted to its XJustiz datatype (FitToReturnMessage); throws on invalid
// refusal data. Stamped with ARun's time and message id; a court without list version gets ARun's. Reads
// neither clock nor random source nor files.
std::string BuildResponseXml(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun);
// The message of values already checked (CheckRefusal) and fitted (FitToReturnMessage), as they stand.
std::string WriteResponseXml(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun);
// BuildResponseXml under the name its callers know.
std::string BuildResponseXml362(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun);
// The same as of now (NewRun): the clock, a fresh message id, the default court-list version.
std::string BuildResponseXml362(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions);
// The request's values the message carries; the report items, which can be many, stay behind.
TEEBRequestData MessageValuesOf(const TEEBRequestData& AData);
// A refusal names one of the reasons, and one that needs a text has one; throws EEEBServiceError otherwise.
void CheckRefusal(const TEEBCreateOptions& AOptions);
// A court without list version gets ACourtListVersion, or the default one.
void AppendPartnerXml(std::string& SB, const std::string& AIndent, const TEEBPartner& APartner,
                      std::string_view ACourtListVersion);
void AppendPartnerXml(std::string& SB, const std::string& AIndent, const TEEBPartner& APartner);
std::string XmlEscape(const std::string& S);
std::string NeueNachrichtenID();

}  // namespace eeb
