#include "eeb/uAnswerOnDisk.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include <pugixml.hpp>

#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uFileInput.h"
#include "eeb/uSystem.h"
#include "eeb/uXJustiz.h"
#include "eeb/uXmlTree.h"

namespace eeb {

namespace {

// Far more than an answer takes (a few KB, with the longest reason some 50 KB): a larger file is no
// answer, and is not read just to ask about it.
constexpr std::int64_t MaxAnswerBytes = 1024 * 1024;

// A text that cannot be read counts as none.
std::string TextOrNone(pugi::xml_node ANode) {
  try {
    return TextOfNode(ANode);
  } catch (const Exception&) {
    return {};
  }
}

}  // namespace

std::optional<TAnswerOnDisk> ReadAnswerOnDisk(const std::string& APath) {
  const std::optional<TFileIdentity> File = RegularFileIdentity(APath);
  if (!File || File->Size > MaxAnswerBytes) return std::nullopt;
  TFileBytes Bytes;
  try {
    Bytes = ReadAllBytes(APath);
  } catch (const Exception&) {
    return std::nullopt;
  }
  pugi::xml_document Doc;
  if (!Doc.load_buffer_inplace(Bytes.Data.get(), Bytes.Size)) return std::nullopt;
  const pugi::xml_node Root = Doc.document_element();
  if (LocalPartOf(Root.name()) != ReturnMessageName) return std::nullopt;
  const pugi::xml_node Court =
      FindDirectChildByLocalName(FindDirectChildByLocalName(Root, "nachrichtenkopf"), "empfaenger");
  return TAnswerOnDisk{TextOrNone(FindDirectChildByLocalName(Court, "fremdeNachrichtenID")),
                       TextOrNone(FindNodeByLocalName(Court, "aktenzeichen.freitext"))};
}

}  // namespace eeb
