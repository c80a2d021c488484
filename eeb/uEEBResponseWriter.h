#pragma once

#include <string>
#include <string_view>

#include "eeb/uDateTime.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRun.h"
#include "eeb/uVersion.h"

namespace eeb {

inline constexpr const char* APP_VERSION = ProgramVersion;

// The message of values already checked (CheckRefusal) and fitted (FitToReturnMessage), as they stand.
std::string WriteResponseXml(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun);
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
