#include "eeb/uXmlTree.h"

#include <string>

#include "eeb/uEEBErrors.h"

namespace eeb {

std::string_view LocalPartOf(std::string_view AQualifiedName) {
  const auto Colon = AQualifiedName.find(':');
  return Colon == std::string_view::npos ? AQualifiedName : AQualifiedName.substr(Colon + 1);
}

const char* SingleTextOf(pugi::xml_node AElement) {
  const pugi::xml_node First = AElement.first_child();
  if (!First) return "";
  if (!First.next_sibling() && (First.type() == pugi::node_pcdata || First.type() == pugi::node_cdata))
    return First.value();
  throw Exception(std::string("Element \"") + AElement.name() + "\" does not contain a single text node");
}

}  // namespace eeb
