#pragma once

#include <string_view>

#include <pugixml.hpp>

// Rules both XML readers of the program follow: the court's request and the court list.
namespace eeb {

// The part of a qualified name after its prefix.
std::string_view LocalPartOf(std::string_view AQualifiedName);
// The same for a node's name, in one pass over it.
std::string_view LocalPartOf(const char* AQualifiedName);

// An element's text where it has one: "" without children, the content of its only child when that is
// text or CDATA; anything else (an element, a comment, a processing instruction, a second child)
// throws "Element "NAME" does not contain a single text node".
const char* SingleTextOf(pugi::xml_node AElement);

}  // namespace eeb
