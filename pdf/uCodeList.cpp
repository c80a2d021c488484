#include "pdf/uCodeList.h"

#include <string_view>
#include <vector>

#include <pugixml.hpp>
#include <unistd.h>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uText.h"

namespace eeb {

namespace {

std::string_view LocalName(std::string_view AQName) {
  const auto Colon = AQName.find(':');
  return Colon == std::string_view::npos ? AQName : AQName.substr(Colon + 1);
}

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
    if (C.type() != pugi::node_element || LocalName(C.name()) != ALocalName) continue;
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
  return ANode.type() == pugi::node_element && SameTextAscii(LocalName(ANode.name()), ALocalNameAnyCase);
}

// No child: "", one text or CDATA child: its content, anything else is an error.
std::string SingleText(pugi::xml_node AElement) {
  const pugi::xml_node First = AElement.first_child();
  if (!First) return {};
  if (!First.next_sibling() && (First.type() == pugi::node_pcdata || First.type() == pugi::node_cdata))
    return First.value();
  throw Exception(std::string("Element \"") + AElement.name() + "\" does not contain a single text node");
}

}  // namespace

std::string FindCodeListValue(const std::string& AFileName, const std::string& ACode) {
  if (IsBlank(AFileName) || IsBlank(ACode) || !IsRegularFile(AFileName)) return {};

  const TFileBytes Bytes = ReadAllBytes(AFileName);
  pugi::xml_document Doc;
  // Comments, processing instructions and white-space text stay in the tree: they break the
  // single-text rule of a cell just as in any DOM. The encoding follows the BOM and declaration.
  const unsigned Options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_ws_pcdata;
  const pugi::xml_parse_result Parsed = Doc.load_buffer(Bytes.Data.get(), Bytes.Size, Options, pugi::encoding_auto);
  if (!Parsed)
    throw Exception(std::string(Parsed.description()) + " (\"" + AFileName + "\", offset " +
                    std::to_string(Parsed.offset) + ")");

  const pugi::xml_node List = FindChildInParentNamespace(Doc.document_element(), "SimpleCodeList");
  if (!List) return {};
  for (pugi::xml_node Row = List.first_child(); Row; Row = Row.next_sibling()) {
    if (!IsElementNamed(Row, "Row")) continue;
    std::string Code, Value;
    for (pugi::xml_node Cell = Row.first_child(); Cell; Cell = Cell.next_sibling()) {
      if (!IsElementNamed(Cell, "Value")) continue;
      const pugi::xml_node Simple = FindChildInParentNamespace(Cell, "SimpleValue");
      if (!Simple) continue;
      const std::string_view Column = Cell.attribute("ColumnRef").value();
      if (SameTextAscii(Column, "code"))
        Code = TrimControl(SingleText(Simple));
      else if (SameTextAscii(Column, "wert"))
        Value = TrimControl(SingleText(Simple));
    }
    if (SameTextAscii(Code, ACode)) return Value;
  }
  return {};
}

std::string ExecutableDir() {
  std::string Buf(4096, '\0');
  for (;;) {
    const ssize_t N = ::readlink("/proc/self/exe", Buf.data(), Buf.size());
    if (N < 0) return ".";
    if (static_cast<std::size_t>(N) < Buf.size()) {
      Buf.resize(static_cast<std::size_t>(N));
      break;
    }
    Buf.resize(Buf.size() * 2);
  }
  const auto Slash = Buf.find_last_of('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? std::string("/") : Buf.substr(0, Slash);
}

std::string FindCodeListVersion(const std::string& AFileName) {
  if (IsBlank(AFileName) || !IsRegularFile(AFileName)) return {};
  try {
    const TFileBytes Bytes = ReadAllBytes(AFileName);
    pugi::xml_document Doc;
    if (!Doc.load_buffer(Bytes.Data.get(), Bytes.Size, pugi::parse_default, pugi::encoding_auto)) return {};
    const pugi::xml_node Identification = FindChildInParentNamespace(Doc.document_element(), "Identification");
    const pugi::xml_node Version = FindChildInParentNamespace(Identification, "Version");
    return TrimControl(SingleText(Version));
  } catch (const Exception&) {
    return {};
  }
}

std::string CourtCodeListPath() { return ExecutableDir() + "/codelisten_typ3/GDS.Gerichte.xml"; }

std::string PartnerToText(const TEEBPartner& P) {
  switch (P.Kind) {
    case TEEBPartnerKind::epGericht: {
      const std::string Name = FindCodeListValue(CourtCodeListPath(), P.Value);
      return Name.empty() ? "Gerichtscode: " + P.Value : Name + " (" + P.Value + ")";
    }
    case TEEBPartnerKind::epRvTraeger: return "RV-Träger: " + P.Value;
    case TEEBPartnerKind::epFinanzbehoerde: return "Finanzbehörde: " + P.Value;
    default: return P.Value;
  }
}

namespace {

// Splits UTF-8 into its characters, the way Utf8Length counts them.
std::vector<std::string_view> Characters(std::string_view S) {
  std::vector<std::string_view> R;
  std::size_t Start = 0;
  for (std::size_t I = 1; I <= S.size(); ++I)
    if (I == S.size() || (static_cast<unsigned char>(S[I]) & 0xC0) != 0x80) {
      R.push_back(S.substr(Start, I - Start));
      Start = I;
    }
  return R;
}

std::string Join(const std::vector<std::string_view>& C, std::size_t AFrom, std::size_t ATo) {
  std::string R;
  for (std::size_t I = AFrom; I <= ATo; ++I) R += C[I - 1];  // positions count from 1
  return R;
}

}  // namespace

std::string IsoDateToGermanDate(const std::string& S) {
  const auto C = Characters(S);
  if (C.size() < 10 || C[4] != "-" || C[7] != "-") return S;
  return Join(C, 9, 10) + "." + Join(C, 6, 7) + "." + Join(C, 1, 4);
}

std::string IsoDateTimeToGermanDateTime(const std::string& S) {
  const auto C = Characters(S);
  if (C.size() < 10) return S;
  const std::string DatePart = IsoDateToGermanDate(Join(C, 1, 10));
  if (C.size() < 16) return DatePart;
  return DatePart + ", " + Join(C, 12, 16) + " Uhr";
}

}  // namespace eeb
