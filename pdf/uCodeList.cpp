#include "eeb/uCodeList.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uXmlTree.h"

namespace eeb {

namespace {

std::string_view Prefix(std::string_view AQName) {
  const auto Colon = AQName.find(':');
  return Colon == std::string_view::npos ? std::string_view() : AQName.substr(0, Colon);
}

// pugixml keeps xmlns attributes as plain attributes; the nearest declaration up the tree wins.
// "" stands for no namespace (also an undeclared prefix, which a namespace-aware reader refuses).
std::string NamespaceOf(pugi::xml_node AElement) {
  const std::string_view P = Prefix(AElement.name());
  const std::string Attr = P.empty() ? std::string("xmlns") : "xmlns:" + std::string(P);
  for (pugi::xml_node N = AElement; N && N.type() == pugi::node_element; N = N.parent())
    if (const pugi::xml_attribute A = N.attribute(Attr.c_str())) return A.value();
  return {};
}

// The first child element named exactly ALocalName that is in no namespace or in the parent's.
pugi::xml_node FindChildInParentNamespace(pugi::xml_node AParent, std::string_view ALocalName) {
  std::string ParentNs;
  bool ParentNsKnown = false;
  for (pugi::xml_node C = AParent.first_child(); C; C = C.next_sibling()) {
    if (C.type() != pugi::node_element || LocalPartOf(C.name()) != ALocalName) continue;
    if (!ParentNsKnown) {
      ParentNs = NamespaceOf(AParent);
      ParentNsKnown = true;
    }
    if (ParentNs.empty()) return C;
    const std::string Ns = NamespaceOf(C);
    if (Ns.empty() || Ns == ParentNs) return C;
  }
  return {};
}

bool IsElementNamed(pugi::xml_node ANode, std::string_view ALocalNameAnyCase) {
  return ANode.type() == pugi::node_element && SameTextAscii(LocalPartOf(ANode.name()), ALocalNameAnyCase);
}

// Comments, processing instructions and white-space text stay in the tree: they break the single-text
// rule of a cell just as in any DOM. The encoding follows the BOM and declaration.
constexpr unsigned ListParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata;

// Without comments, processing instructions, CDATA sections and NUL bytes (an encoding of more than
// one byte has those, and there the markup could not be seen in the bytes) the lighter parse gives
// the same answer to every look-up, with a smaller tree to fill: the published list is such a file.
bool LighterParseAnswersAlike(std::string_view ABytes) {
  const std::string_view Text = ABytes.substr(ABytes.starts_with(Utf8Bom) ? Utf8Bom.size() : 0);
  const std::size_t AfterDeclaration = Text.starts_with("<?xml") ? 1 : 0;
  return Text.find('\0') == std::string_view::npos && Text.find("<!--") == std::string_view::npos &&
         Text.find("<![CDATA[") == std::string_view::npos &&
         Text.find("<?", AfterDeclaration) == std::string_view::npos;
}

// A file changed this long before it was read shows any later change in its identity; within that
// time a change may keep size and time stamps, since the file system's clock moves in ticks.
constexpr std::chrono::seconds ClockTickMargin{2};

bool ChangedRecently(const TFileIdentity& AIdentity, std::chrono::nanoseconds ANow) {
  return std::chrono::nanoseconds(AIdentity.ChangedNs) + ClockTickMargin > ANow;
}

std::chrono::nanoseconds Now() { return std::chrono::system_clock::now().time_since_epoch(); }

// A code list read once: the value of each code up to the first broken row, and what a look-up that
// gets past the known rows raises (the reader's error or that row's).
struct TCodeTable {
  TFileIdentity Identity;
  std::string RecentBytes;  // the file as read while it was recently changed, else empty
  bool Recent = false;
  std::string Error;
  std::unordered_map<std::string, std::string> Values;  // by code with ASCII letters folded; first row wins
  std::string Version;
};

// The list's rows in order, as far as they can be read.
void ReadRows(pugi::xml_node ARoot, TCodeTable& ATable) {
  const pugi::xml_node List = FindChildInParentNamespace(ARoot, "SimpleCodeList");
  for (pugi::xml_node Row = List.first_child(); Row; Row = Row.next_sibling()) {
    if (!IsElementNamed(Row, "Row")) continue;
    std::string Code, Value;
    try {
      for (pugi::xml_node Cell = Row.first_child(); Cell; Cell = Cell.next_sibling()) {
        if (!IsElementNamed(Cell, "Value")) continue;
        const pugi::xml_node Simple = FindChildInParentNamespace(Cell, "SimpleValue");
        if (!Simple) continue;
        const std::string_view Column = Cell.attribute("ColumnRef").value();
        if (SameTextAscii(Column, "code"))
          Code = TrimControl(SingleTextOf(Simple));
        else if (SameTextAscii(Column, "wert"))
          Value = TrimControl(SingleTextOf(Simple));
      }
    } catch (const Exception& E) {
      ATable.Error = E.what();
      return;
    }
    ATable.Values.try_emplace(LowerAscii(Code), std::move(Value));
  }
}

// The Version element's single text as a parse without comments, processing instructions and
// white-space text would see it: the version never depended on those.
std::string VersionOf(pugi::xml_node ARoot) {
  const pugi::xml_node Identification = FindChildInParentNamespace(ARoot, "Identification");
  const pugi::xml_node Version = FindChildInParentNamespace(Identification, "Version");
  pugi::xml_node Text;
  for (pugi::xml_node C = Version.first_child(); C; C = C.next_sibling()) {
    if (C.type() == pugi::node_comment || C.type() == pugi::node_pi) continue;
    if (C.type() == pugi::node_pcdata &&
        std::string_view(C.value()).find_first_not_of(" \t\r\n") == std::string_view::npos)
      continue;
    if (Text || (C.type() != pugi::node_pcdata && C.type() != pugi::node_cdata)) return {};
    Text = C;
  }
  return TrimControl(Text.value());
}

// Only for a file the look-up cannot parse: it may still state a version to a parse without comments.
std::string VersionOfUnparsed(const TFileBytes& ABytes) {
  pugi::xml_document Doc;
  if (!Doc.load_buffer(ABytes.Data.get(), ABytes.Size, pugi::parse_default, pugi::encoding_auto)) return {};
  try {
    return TrimControl(SingleTextOf(
        FindChildInParentNamespace(FindChildInParentNamespace(Doc.document_element(), "Identification"), "Version")));
  } catch (const Exception&) {
    return {};
  }
}

std::shared_ptr<const TCodeTable> BuildTable(const std::string& AFileName, const TFileIdentity& AIdentity,
                                             TFileBytes ABytes) {
  auto Table = std::make_shared<TCodeTable>();
  Table->Identity = AIdentity;
  Table->Recent = ChangedRecently(AIdentity, Now());
  if (Table->Recent) Table->RecentBytes.assign(ABytes.View());

  pugi::xml_document Doc;
  pugi::xml_parse_result Parsed;
  const bool Lighter = LighterParseAnswersAlike(ABytes.View());
  if (Lighter) {
    Parsed = Doc.load_buffer_inplace(ABytes.Data.get(), ABytes.Size, pugi::parse_default, pugi::encoding_auto);
    if (!Parsed) ABytes = ReadAllBytes(AFileName);  // the error as the full parse reports it
  }
  if (!Parsed) Parsed = Doc.load_buffer_inplace(ABytes.Data.get(), ABytes.Size, ListParseOptions, pugi::encoding_auto);
  if (!Parsed) {
    Table->Error =
        std::string(Parsed.description()) + " (\"" + AFileName + "\", offset " + std::to_string(Parsed.offset) + ")";
    // After a failed lighter parse the same parse cannot find the version either.
    if (!Lighter) Table->Version = VersionOfUnparsed(ReadAllBytes(AFileName));
    return Table;
  }
  ReadRows(Doc.document_element(), *Table);
  Table->Version = VersionOf(Doc.document_element());
  return Table;
}

// A recently changed file is compared byte for byte: its identity alone may not show a change.
bool StillCurrent(const TCodeTable& ATable, const std::string& AFileName, const TFileIdentity& AIdentity,
                  TFileBytes& ABytes) {
  if (!(ATable.Identity == AIdentity)) return false;
  if (!ATable.Recent) return true;
  ABytes = ReadAllBytes(AFileName);
  return ABytes.View() == ATable.RecentBytes;
}

// A recent table whose bytes were found unchanged by a read that began after the margin had passed:
// from then on its identity alone shows any change, so the list is no longer read for each look-up.
std::shared_ptr<const TCodeTable> Settled(std::shared_ptr<const TCodeTable> ATable,
                                          std::chrono::nanoseconds AReadStart) {
  if (!ATable->Recent || ChangedRecently(ATable->Identity, AReadStart)) return ATable;
  auto Copy = std::make_shared<TCodeTable>(*ATable);
  Copy->Recent = false;
  Copy->RecentBytes.clear();
  return Copy;
}

// The table of the list at AFileName as it is now, or null when there is no such regular file. Each
// list is read once per process and again only when the file changes.
std::shared_ptr<const TCodeTable> CodeTableOf(const std::string& AFileName) {
  static std::mutex Lock;
  static std::unordered_map<std::string, std::shared_ptr<const TCodeTable>> Tables;
  const std::chrono::nanoseconds Start = Now();
  const std::optional<TFileIdentity> Identity = RegularFileIdentity(AFileName);
  if (!Identity) return nullptr;
  const std::lock_guard<std::mutex> Guard(Lock);
  std::shared_ptr<const TCodeTable>& Table = Tables[AFileName];
  TFileBytes Bytes;
  if (Table && StillCurrent(*Table, AFileName, *Identity, Bytes)) return Table = Settled(Table, Start);
  if (!Bytes.Data) Bytes = ReadAllBytes(AFileName);
  Table = BuildTable(AFileName, *Identity, std::move(Bytes));
  return Table;
}

}  // namespace

std::string FindCodeListValue(const std::string& AFileName, const std::string& ACode) {
  if (IsBlank(AFileName) || IsBlank(ACode)) return {};
  const std::shared_ptr<const TCodeTable> Table = CodeTableOf(AFileName);
  if (!Table) return {};
  const auto Found = Table->Values.find(LowerAscii(ACode));
  if (Found != Table->Values.end()) return Found->second;
  if (!Table->Error.empty()) throw Exception(Table->Error);
  return {};
}

std::string ExecutableDir() {
  const std::string Folder = FolderPart(ExecutablePath());
  if (Folder.empty()) return ".";
  return Folder.size() == 1 ? Folder : Folder.substr(0, Folder.size() - 1);
}

std::string FindCodeListVersion(const std::string& AFileName) {
  if (IsBlank(AFileName)) return {};
  try {
    const std::shared_ptr<const TCodeTable> Table = CodeTableOf(AFileName);
    return Table ? Table->Version : std::string();
  } catch (const Exception&) {
    return {};
  }
}

std::string CourtCodeListPath() { return JoinPath(JoinPath(ExecutableDir(), "codelisten_typ3"), "GDS.Gerichte.xml"); }

std::string CourtNameOf(const TEEBPartner& P) {
  return P.Kind == TEEBPartnerKind::epGericht ? FindCodeListValue(CourtCodeListPath(), P.Value) : std::string();
}

std::string PartnerToText(const TEEBPartner& P) { return PartnerToText(P, CourtNameOf(P)); }

std::string PartnerToText(const TEEBPartner& P, const std::string& ACourtName) {
  switch (P.Kind) {
    case TEEBPartnerKind::epGericht:
      return ACourtName.empty() ? "Gerichtscode: " + P.Value : ACourtName + " (" + P.Value + ")";
    case TEEBPartnerKind::epRvTraeger: return "RV-Träger: " + P.Value;
    case TEEBPartnerKind::epFinanzbehoerde: return "Finanzbehörde: " + P.Value;
    default: return P.Value;
  }
}

}  // namespace eeb
