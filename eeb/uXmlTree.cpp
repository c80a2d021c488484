/*
 * Works on views and pointers without copying, so a result lives only as long as the name or the
 * pugixml document it points into.
 */
#include "eeb/uXmlTree.h"

#include <cstring>
#include <string>

#include "eeb/uEEBErrors.h"

namespace eeb {

std::string_view LocalPartOf(std::string_view AQualifiedName) {
  const auto Colon = AQualifiedName.find(':');
  // Cuts at the first colon, so "a:b:c" gives "b:c".
  return Colon == std::string_view::npos ? AQualifiedName : AQualifiedName.substr(Colon + 1);
}

std::string_view LocalPartOf(const char* AQualifiedName) {
  // Prefixes are short: look for the colon by hand, then let strlen measure the rest.
  const char* P = AQualifiedName;
  while (*P && *P != ':') ++P;
  // P stands on the terminating zero here, so the distance is the whole name's length.
  if (!*P) return {AQualifiedName, static_cast<std::size_t>(P - AQualifiedName)};
  return {P + 1, std::strlen(P + 1)};
}

const char* SingleTextOf(pugi::xml_node AElement) {
  const pugi::xml_node First = AElement.first_child();
  if (!First) return "";
  if (!First.next_sibling() && (First.type() == pugi::node_pcdata || First.type() == pugi::node_cdata))
    return First.value();
  throw Exception(std::string("Element \"") + AElement.name() + "\" does not contain a single text node");
}

}  // namespace eeb
