#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "eeb/uEEBRecords.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uFingerprint.h"

namespace eeb {

// Navigation over the request's tree by local names; a null node stands for "none".
std::string LocalNameOf(pugi::xml_node ANode);
pugi::xml_node FirstElementChild(pugi::xml_node ANode);
pugi::xml_node FindDirectChildByLocalName(pugi::xml_node ANode, const std::string& ALocalName);
pugi::xml_node FindNodeByLocalName(pugi::xml_node ANode, const std::string& ALocalName);
std::string TextOfNode(pugi::xml_node ANode);
std::string ChildTextByLocalName(pugi::xml_node ANode, const std::string& ALocalName);
std::string CodeOrTextByLocalName(pugi::xml_node ANode, const std::string& ALocalName);
bool IsEEBRequiredNode(pugi::xml_node ANode);
// True when any ruecksendungEEB.erforderlich in the document says "true" or "1".
bool HasEEBRequired(pugi::xml_node ARoot);
TEEBReportItem ReadReportItemFromSgo(pugi::xml_node ASgoNode);
void CollectReportItems(pugi::xml_node ANode, std::vector<TEEBReportItem>& AItems);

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

}  // namespace eeb
