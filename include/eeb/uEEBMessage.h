#pragma once

// The court's request and our return message as files and text, for a program that needs them without
// the answer service (uEEBAnswer.h): reading the request, building the message.

#include <cstddef>
#include <string>
#include <string_view>

#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRun.h"
#include "eeb/uFingerprint.h"

namespace eeb {

// A court's file larger than this is refused as implausible; reading stops one byte after it.
inline constexpr std::size_t MaxRequestMegabytes = 256;
inline constexpr std::size_t MaxRequestBytes = MaxRequestMegabytes << 20;

// The reader's messages a caller may tell apart; a path follows the one for a missing file.
inline constexpr std::string_view NoInputFileMessage = "Keine Eingabedatei übergeben.";
inline constexpr std::string_view RequestNotFoundMessage = "XJustiz-Datei nicht gefunden: ";
inline constexpr std::string_view RequestEmptyMessage = "Die XJustiz-Datei ist leer.";
inline constexpr std::string_view NoDocumentElementMessage = "Die XJustiz-Datei enthält kein Root-Element.";
// The start of the message for a file that is not well-formed XML; the reason and its line follow.
inline constexpr std::string_view NotXmlMessage = "Die Datei ist kein gültiges XML: ";
inline constexpr std::string_view DoctypeMessage =
    "Die Datei enthält eine Dokumenttyp-Deklaration (DTD); Nachrichten des Gerichts enthalten keine.";
inline constexpr std::string_view NoEEBRequestedMessage =
    "Für diese Nachricht ist kein elektronisches Empfangsbekenntnis angefordert.";
// Follows the path of a folder given in place of the file.
inline constexpr std::string_view RequestIsFolderMessage = " ist ein Ordner, keine Datei.";
// Files that ask for nothing because they are no court's message: an answer, or no XJustiz message at all.
inline constexpr std::string_view AlreadyAnAnswerMessage =
    "Die gewählte Datei ist bereits eine Antwort auf eine eEB-Anforderung, nicht die Nachricht des Gerichts. "
    "Bitte wählen Sie die Datei xjustiz_nachricht.xml der Nachricht des Gerichts.";
inline constexpr std::string_view NotAnXJustizMessage =
    "Die gewählte Datei ist keine XJustiz-Nachricht. Bitte wählen Sie die Datei xjustiz_nachricht.xml der "
    "Nachricht des Gerichts.";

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
