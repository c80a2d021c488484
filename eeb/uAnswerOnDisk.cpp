#include "eeb/uAnswerOnDisk.h"

#include <cstdint>
#include <memory>

#include <pugixml.hpp>

#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uSystem.h"
#include "eeb/uXJustiz.h"
#include "eeb/uXmlTree.h"

namespace eeb {

namespace {

// Far more than an answer takes (a few KB, with the longest reason some 50 KB), and enough of a court's
// message to hold its header.
constexpr std::size_t MaxReadBytes = 1024 * 1024;

// A text that cannot be read counts as none.
std::string TextOrNone(pugi::xml_node ANode) {
  try {
    return TextOfNode(ANode);
  } catch (const Exception&) {
    return {};
  }
}

// The court's own file number in its header: by the current name, else by the name of older versions.
std::string CourtsFileNumber(pugi::xml_node AKopf) {
  const std::string Current =
      TextOrNone(FindDirectChildByLocalName(FindDirectChildByLocalName(AKopf, "absender"), "aktenzeichen"));
  return Current.empty() ? TextOrNone(FindNodeByLocalName(AKopf, "aktenzeichen.absender")) : Current;
}

}  // namespace

std::optional<TAnswerOnDisk> ReadAnswerOnDisk(const std::string& APath) {
  const std::optional<TFileIdentity> File = RegularFileIdentity(APath);
  if (!File) return std::nullopt;
  const std::size_t Size = std::min(static_cast<std::size_t>(File->Size), MaxReadBytes);
  std::unique_ptr<char[]> Bytes(new char[Size + 1]);
  std::size_t Got = 0;
  try {
    TReadHandle In(APath);
    for (std::size_t N; Got < Size && (N = In.Read(Bytes.get() + Got, Size - Got)) > 0;) Got += N;
  } catch (const Exception&) {
    return std::nullopt;
  }
  pugi::xml_document Doc;
  const bool Whole = Got < MaxReadBytes;
  // Of a file cut short the tree read up to the cut counts; of a whole file only a well-formed one.
  if (!Doc.load_buffer_inplace(Bytes.get(), Got) && Whole) return std::nullopt;
  const pugi::xml_node Root = Doc.document_element();
  const pugi::xml_node Kopf = FindDirectChildByLocalName(Root, "nachrichtenkopf");
  if (LocalPartOf(Root.name()) != ReturnMessageName) {
    if (!Kopf) return std::nullopt;
    return TAnswerOnDisk{true, {}, CourtsFileNumber(Kopf)};
  }
  if (!Whole) return std::nullopt;
  const pugi::xml_node Court = FindDirectChildByLocalName(Kopf, "empfaenger");
  return TAnswerOnDisk{false, TextOrNone(FindDirectChildByLocalName(Court, "fremdeNachrichtenID")),
                       TextOrNone(FindNodeByLocalName(Court, "aktenzeichen.freitext"))};
}

}  // namespace eeb
