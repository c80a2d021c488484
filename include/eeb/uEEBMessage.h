#pragma once

// The court's request and our return message as files and text, for a program that needs them without
// the answer service (uEEBAnswer.h): reading the request, building the message.

#include <string>

#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRun.h"
#include "eeb/uFingerprint.h"

namespace eeb {

// Reads the court's request; throws on anything that is not an eEB request, each failure with its kind
// (ekMalformedRequest where no other fits). AFingerprint, where given, gets the fingerprint of the bytes read.
TEEBRequestData LoadRequestDataFromFile(const std::string& AInputXJustizFile, TFingerprint* AFingerprint = nullptr);
// The same of any court's message, whether or not it asks for an eEB (EEBRequested says which); an answer
// or a file that is no XJustiz message is still refused.
TEEBRequestData LoadMessageDataFromFile(const std::string& AInputXJustizFile, TFingerprint* AFingerprint = nullptr);

// The whole return message nachricht.eeb.zuruecklaufend.2200007 in the version of ARun (VersionOf), CR LF
// line ends. Every text is first fitted to its XJustiz datatype (FitToReturnMessage); throws on invalid
// refusal data. Stamped with ARun's time and message id; a court without list version gets ARun's. Reads
// neither clock nor random source nor files.
std::string BuildResponseXml(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun);
// BuildResponseXml under the name its callers know.
std::string BuildResponseXml362(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun);
// The same as of now (NewRun): the clock, a fresh message id, the default court-list version.
std::string BuildResponseXml362(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions);

}  // namespace eeb
