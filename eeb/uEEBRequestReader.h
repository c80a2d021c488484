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

}  // namespace eeb
