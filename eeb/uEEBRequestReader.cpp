#include "eeb/uEEBRequestReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>
#include <span>
#include <string_view>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uFingerprint.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustiz.h"
#include "eeb/uXmlTree.h"

namespace eeb {

namespace {

using pugi::xml_node;

// Keeps comments, processing instructions and CDATA (they count for the single-text rule) and drops
// white-space-only text. No DOCTYPE processing: pugixml only skips it and knows just the five
// predefined entities and character references, so nothing is expanded or loaded. Fragment mode
// keeps text outside any element, which tells a file without elements from one with stray text.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                  pugi::parse_eol | pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;

constexpr std::string_view FlagName = "ruecksendungEEB.erforderlich";

// Names differ in length or first letter far more often than in the rest; those tests stay inline.
// Folding the case changes only the bit 0x20, so first bytes that differ in any other bit differ.
constexpr unsigned char CaseBit = 0x20;
inline bool SameName(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  if (A.empty()) return true;
  if (((A[0] ^ B[0]) & ~CaseBit) != 0) return false;
  return A == B || SameTextAscii(A, B);
}

// Older messages name partner elements after their role: absender.gericht, empfaenger.rvTraeger.
constexpr std::string_view RoleStems[] = {"absender.", "empfaenger."};

std::string_view LocalNameView(xml_node ANode) {
  std::string_view S = LocalPartOf(ANode.name());
  for (const std::string_view Stem : RoleStems)
    if (S.size() >= Stem.size() && SameName(S.substr(0, Stem.size()), Stem)) return S.substr(Stem.size());
  return S;
}

bool HasLocalName(xml_node ANode, std::string_view ALocalName) { return SameName(LocalNameView(ANode), ALocalName); }

xml_node NextElementSibling(xml_node ANode) {
  for (xml_node N = ANode.next_sibling(); N; N = N.next_sibling())
    if (N.type() == pugi::node_element) return N;
  return {};
}

// The element after ANode in document order that still lies below AStart, or none. Walks the tree by
// its links, so any depth of nesting is fine.
xml_node NextInPreorder(xml_node ANode, xml_node AStart) {
  if (xml_node C = FirstElementChild(ANode)) return C;
  while (ANode && ANode != AStart) {
    if (xml_node S = NextElementSibling(ANode)) return S;
    ANode = ANode.parent();
  }
  return {};
}

bool IsFlagTrue(std::string_view AText) { return AText == "1" || SameTextAscii(AText, "true"); }

bool IsCandidateName(std::string_view ALocalName) {
  return SameName(ALocalName, "akte") || SameName(ALocalName, "teilakte") || SameName(ALocalName, "dokument");
}

TEEBPartner ReadPartnerElement(xml_node APartnerNode) {
  TEEBPartner R;
  if (!APartnerNode) return R;
  const std::string_view Name = LocalNameView(APartnerNode);
  if (SameTextAscii(Name, "gericht"))
    R.Kind = TEEBPartnerKind::epGericht;
  else if (SameTextAscii(Name, "rvTraeger"))
    R.Kind = TEEBPartnerKind::epRvTraeger;
  else if (SameTextAscii(Name, "finanzbehoerde"))
    R.Kind = TEEBPartnerKind::epFinanzbehoerde;
  if (const pugi::xml_attribute A = APartnerNode.attribute("listVersionID")) R.ListVersionID = A.value();
  const xml_node CodeNode = FindDirectChildByLocalName(APartnerNode, "code");
  R.Value = TextOfNode(CodeNode ? CodeNode : APartnerNode);
  return R;
}

std::size_t BomLength(std::string_view S) { return S.starts_with(Utf8Bom) ? Utf8Bom.size() : 0; }

// UTF-16 or UTF-32 without byte-order mark. Whatever its byte order, such a file shows its first "<"
// with a zero byte right before or after it: 3C 00 and 00 3C (UTF-16, and UTF-32 in the orders 1234
// and 3412), 00 00 00 3C and 00 00 3C 00 (UTF-32 in the orders 4321 and 2143), the patterns the XML
// recommendation's autodetection appendix lists. White space may come before the first "<" when there
// is no declaration, so it is skipped in any width. A zero byte is no XML character, so a UTF-8 file
// with this start could never be read anyway; a file of zero bytes and white space alone has no "<"
// and stays empty.
bool LooksLikeUtf16Or32(std::string_view S) {
  const std::size_t Lt = S.find_first_not_of(std::string_view(" \t\r\n\0", 5));
  if (Lt == std::string_view::npos || S[Lt] != '<') return false;
  return (Lt > 0 && S[Lt - 1] == '\0') || (Lt + 1 < S.size() && S[Lt + 1] == '\0');
}

// The parser's reason, the line of AOffset and the first 40 characters of that line. The parse ran
// over the buffer in place and changed it, so the line is taken from the file as it is read again.
std::string ParseErrorMessage(const std::string& APath, const char* AReason, std::size_t AOffset,
                              bool ASkipWhiteSpace) {
  std::string Msg = AReason;
  TFileBytes Bytes;
  try {
    Bytes = ReadAllBytes(APath);
  } catch (const Exception&) {
    return Msg;
  }
  std::string_view Text = Bytes.View();
  Text.remove_prefix(BomLength(Text));
  std::size_t Offset = std::min(AOffset, Text.size());
  if (ASkipWhiteSpace)
    while (Offset < Text.size() &&
           (Text[Offset] == ' ' || Text[Offset] == '\t' || Text[Offset] == '\r' || Text[Offset] == '\n'))
      ++Offset;

  std::size_t Line = 1, LineStart = 0;
  for (std::size_t I = 0; I < Offset; ++I) {
    // CR LF, LF and a lone CR each end a line.
    if (Text[I] == '\n' || (Text[I] == '\r' && (I + 1 >= Text.size() || Text[I + 1] != '\n'))) {
      ++Line;
      LineStart = I + 1;
    }
  }
  std::size_t LineEnd = Text.find_first_of("\r\n", LineStart);
  if (LineEnd == std::string_view::npos) LineEnd = Text.size();
  Msg += "\r\nLine: " + std::to_string(Line);
  Msg += "\r\n" + Utf8Left(Text.substr(LineStart, LineEnd - LineStart), 40);
  return Msg;
}

// --- Collecting the report items in one pass -------------------------------------------------------
//
// Each object (akte, teilakte, dokument) needs the first flag, number and date inside it, and its
// detail element the first display name, file name, class and type inside that. Searching each
// subtree on its own would cost time in the square of the nesting depth; instead one walk in
// document order hands each element to every open object that still waits for its name, and reads
// its text right then, while it is in the cache. Every object gets its item at once, in document
// order; afterwards the items are checked object by object, so the same element fails first as in a
// search per object, and the objects that ask for nothing are dropped.

enum TQuery { qFlag, qNr, qDatum, qAnzeigename, qDateiname, qKlasse, qTyp, qCount };
constexpr std::string_view QueryNames[qCount] = {FlagName,
                                                 "nummerImUebergeordnetenContainer",
                                                 "datumDesSchreibens",
                                                 "anzeigename",
                                                 "dateiname",
                                                 "dokumentklasse",
                                                 "dokumententyp"};
// The names differ in length, so an element's length tells the one query it may answer.
constexpr std::size_t LongestQueryName = std::ranges::max(QueryNames, {}, &std::string_view::size).size();
constexpr std::array<int, LongestQueryName + 1> QueryByLength = [] {
  std::array<int, LongestQueryName + 1> Table;
  Table.fill(-1);
  for (int Q = 0; Q < qCount; ++Q) {
    if (Table[QueryNames[Q].size()] >= 0) throw "two query names of the same length";
    Table[QueryNames[Q].size()] = Q;
  }
  return Table;
}();
constexpr TQuery ObjectQueries[] = {qFlag, qNr, qDatum};
constexpr TQuery DetailQueries[] = {qAnzeigename, qDateiname, qKlasse, qTyp};
constexpr std::string_view DetailsName = "xjustiz.fachspezifischeDaten";

constexpr std::uint8_t Bit(TQuery AQuery) { return static_cast<std::uint8_t>(1U << AQuery); }

// What an object found besides its item's fields.
struct TObjectState {
  std::string_view LocalName;  // the type when the details name none
  std::uint8_t Failed = 0;     // queries whose element had no single text
  bool FlagTrue = false, HasDetails = false;
};

// Per open element: the object whose search it started, if any.
struct TOpenElement {
  int Object = -1;
  bool IsDetails = false;
};

class TReportItemCollector : public pugi::xml_tree_walker {
public:
  explicit TReportItemCollector(std::vector<TEEBReportItem>& AItems) : FItems(AItems), FBase(AItems.size()) {}

  void Collect(xml_node ANode) {
    Walk(ANode);
    Check();
    DropObjectsNotAsked();
  }

private:
  std::vector<TEEBReportItem>& FItems;
  const std::size_t FBase;  // the caller's items before ours
  std::vector<TObjectState> FStates;
  std::vector<std::pair<std::size_t, std::string>> FFailures;  // (object * qCount + query, message); rare
  std::vector<int> FWaiting[qCount];                           // objects still waiting, outermost first
  std::vector<TOpenElement> FPath;

  TEEBReportItem& Item(int AObject) { return FItems[FBase + static_cast<std::size_t>(AObject)]; }

  void Wait(int AObject, std::span<const TQuery> AQueries) {
    for (TQuery Q : AQueries) FWaiting[Q].push_back(AObject);
  }

  void Store(int AObject, TQuery AQuery, std::string_view AText) {
    TObjectState& S = FStates[static_cast<std::size_t>(AObject)];
    TEEBReportItem& I = Item(AObject);
    switch (AQuery) {
      case qFlag: S.FlagTrue = IsFlagTrue(AText); break;
      case qNr: I.Nr = AText; break;
      case qDatum: I.DatumDesSchreibens = AText; break;
      // A file name stands in for an empty display name, a type for an empty class: the item's field
      // holds the stand-in until a non-empty first choice comes.
      case qAnzeigename:
      case qDateiname:
        if (AQuery == qAnzeigename ? !AText.empty() : I.Anzeigename.empty()) I.Anzeigename = AText;
        break;
      case qKlasse:
      case qTyp:
        if (AQuery == qKlasse ? !AText.empty() : I.Typ.empty()) I.Typ = AText;
        break;
      case qCount: break;
    }
  }

  // Reads E's text once for every object waiting for AQuery; a failure is kept for the check.
  void Answer(xml_node E, TQuery AQuery) {
    std::string_view Text;
    try {
      const xml_node CodeNode =
          AQuery == qKlasse || AQuery == qTyp ? FindDirectChildByLocalName(E, "code") : xml_node();
      Text = TrimmedControl(SingleTextOf(CodeNode ? CodeNode : E));
    } catch (const Exception& X) {
      for (int O : FWaiting[AQuery]) {
        FStates[static_cast<std::size_t>(O)].Failed |= Bit(AQuery);
        FFailures.emplace_back(static_cast<std::size_t>(O) * qCount + AQuery, X.what());
      }
      FWaiting[AQuery].clear();
      return;
    }
    for (int O : FWaiting[AQuery]) Store(O, AQuery, Text);
    FWaiting[AQuery].clear();
  }

  void Enter(xml_node E) {
    const std::string_view Name = LocalNameView(E);
    TOpenElement Opened;
    if (IsCandidateName(Name)) {
      Opened.Object = static_cast<int>(FStates.size());
      FStates.emplace_back().LocalName = Name;
      FItems.emplace_back();
      Wait(Opened.Object, ObjectQueries);
    } else if (!FPath.empty() && FPath.back().Object >= 0 && !FPath.back().IsDetails &&
               !FStates[static_cast<std::size_t>(FPath.back().Object)].HasDetails && SameName(Name, DetailsName)) {
      Opened = {FPath.back().Object, true};
      FStates[static_cast<std::size_t>(Opened.Object)].HasDetails = true;
      Wait(Opened.Object, DetailQueries);
    }
    if (Name.size() < QueryByLength.size()) {
      const int Q = QueryByLength[Name.size()];
      if (Q >= 0 && !FWaiting[Q].empty() && SameName(Name, QueryNames[Q])) Answer(E, static_cast<TQuery>(Q));
    }
    FPath.push_back(Opened);
  }

  void Leave() {
    const TOpenElement Closed = FPath.back();
    FPath.pop_back();
    if (Closed.Object < 0) return;
    // A search still waiting is the innermost open one for its names; nothing more can answer it.
    for (TQuery Q : Closed.IsDetails ? std::span<const TQuery>(DetailQueries) : std::span<const TQuery>(ObjectQueries))
      if (!FWaiting[Q].empty() && FWaiting[Q].back() == Closed.Object) FWaiting[Q].pop_back();
  }

  // pugixml's own walk follows the tree's links inside the library, without a call per step; the
  // depth tells which open elements a new one has left.
  bool for_each(xml_node& ANode) override {
    if (ANode.type() != pugi::node_element) return true;
    LeaveTo(static_cast<std::size_t>(depth()));
    Enter(ANode);
    return true;
  }

  void LeaveTo(std::size_t ADepth) {
    while (FPath.size() > ADepth) Leave();
  }

  void Walk(xml_node AStart) {
    AStart.traverse(*this);
    LeaveTo(0);
  }

  void ThrowIfFailed(std::size_t AObject, TQuery AQuery) const {
    if (!(FStates[AObject].Failed & Bit(AQuery))) return;
    for (const auto& [Key, Message] : FFailures)
      if (Key == AObject * qCount + AQuery) throw Exception(Message);
  }

  // Object by object in document order, as a search per object would read them: the first failure
  // met counts, and an object that asks for nothing fails nothing of its own.
  void Check() {
    for (std::size_t O = 0; O < FStates.size(); ++O) {
      ThrowIfFailed(O, qFlag);
      TObjectState& S = FStates[O];
      if (!S.FlagTrue) continue;
      TEEBReportItem& I = Item(static_cast<int>(O));
      ThrowIfFailed(O, qNr);
      ThrowIfFailed(O, qDatum);
      if (S.HasDetails) {
        ThrowIfFailed(O, qAnzeigename);
        if (I.Anzeigename.empty()) ThrowIfFailed(O, qDateiname);
        ThrowIfFailed(O, qKlasse);
        if (I.Typ.empty()) ThrowIfFailed(O, qTyp);
      }
      if (I.Typ.empty()) I.Typ = S.LocalName;
    }
  }

  void DropObjectsNotAsked() {
    std::size_t Kept = FBase;
    for (std::size_t O = 0; O < FStates.size(); ++O) {
      if (!FStates[O].FlagTrue) continue;
      if (FBase + O != Kept) FItems[Kept] = std::move(FItems[FBase + O]);
      ++Kept;
    }
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Kept), FItems.end());
  }
};

}  // namespace

std::string LocalNameOf(pugi::xml_node ANode) { return std::string(LocalNameView(ANode)); }

pugi::xml_node FirstElementChild(pugi::xml_node ANode) {
  for (xml_node N = ANode.first_child(); N; N = N.next_sibling())
    if (N.type() == pugi::node_element) return N;
  return {};
}

pugi::xml_node FindDirectChildByLocalName(pugi::xml_node ANode, const std::string& ALocalName) {
  for (xml_node N = FirstElementChild(ANode); N; N = NextElementSibling(N))
    if (HasLocalName(N, ALocalName)) return N;
  return {};
}

pugi::xml_node FindNodeByLocalName(pugi::xml_node ANode, const std::string& ALocalName) {
  for (xml_node N = ANode; N; N = NextInPreorder(N, ANode))
    if (HasLocalName(N, ALocalName)) return N;
  return {};
}

std::string TextOfNode(pugi::xml_node ANode) { return std::string(TrimmedControl(SingleTextOf(ANode))); }

std::string ChildTextByLocalName(pugi::xml_node ANode, const std::string& ALocalName) {
  return TextOfNode(FindNodeByLocalName(ANode, ALocalName));
}

std::string CodeOrTextByLocalName(pugi::xml_node ANode, const std::string& ALocalName) {
  const xml_node N = FindNodeByLocalName(ANode, ALocalName);
  if (!N) return {};
  const xml_node CodeNode = FindDirectChildByLocalName(N, "code");
  return TextOfNode(CodeNode ? CodeNode : N);
}

bool IsEEBRequiredNode(pugi::xml_node ANode) {
  return IsFlagTrue(TextOfNode(FindNodeByLocalName(ANode, std::string(FlagName))));
}

// Courts flag each document: the message asks as soon as any of its flags says so.
bool HasEEBRequired(pugi::xml_node ARoot) {
  for (xml_node N = ARoot; N; N = NextInPreorder(N, ARoot))
    if (HasLocalName(N, FlagName) && IsFlagTrue(TrimmedControl(SingleTextOf(N)))) return true;
  return false;
}

TEEBReportItem ReadReportItemFromSgo(pugi::xml_node ASgoNode) {
  TEEBReportItem R;
  R.Nr = ChildTextByLocalName(ASgoNode, "nummerImUebergeordnetenContainer");
  R.DatumDesSchreibens = ChildTextByLocalName(ASgoNode, "datumDesSchreibens");
  const xml_node Fach = FindDirectChildByLocalName(ASgoNode, "xjustiz.fachspezifischeDaten");
  if (Fach) {
    R.Anzeigename = ChildTextByLocalName(Fach, "anzeigename");
    if (R.Anzeigename.empty()) R.Anzeigename = ChildTextByLocalName(Fach, "dateiname");
    R.Typ = CodeOrTextByLocalName(Fach, "dokumentklasse");
    if (R.Typ.empty()) R.Typ = CodeOrTextByLocalName(Fach, "dokumententyp");
  }
  if (R.Typ.empty()) R.Typ = LocalNameOf(ASgoNode);
  return R;
}

void CollectReportItems(pugi::xml_node ANode, std::vector<TEEBReportItem>& AItems) {
  if (!ANode) return;
  TReportItemCollector(AItems).Collect(ANode);
}

namespace {

// The file's bytes, checked for an existing path first, and whether they are strict UTF-8.
struct TRequestBytes {
  TFileBytes Bytes;
  bool IsUtf8 = false;
};

// AFingerprint, where given, gets the fingerprint of the bytes read; only then is it computed.
TRequestBytes ReadRequestBytes(const std::string& APath, TFingerprint* AFingerprint) {
  if (IsBlank(APath)) throw EEEBServiceError(std::string(NoInputFileMessage), TEEBErrorKind::ekNoInput);
  const TPathKind Kind = KindOf(APath);
  if (Kind == TPathKind::Folder)
    throw EEEBServiceError(APath + std::string(RequestIsFolderMessage), TEEBErrorKind::ekRequestIsFolder);
  if (Kind != TPathKind::File)
    throw EEEBServiceError(std::string(RequestNotFoundMessage) + APath, TEEBErrorKind::ekRequestNotFound);
  TUtf8Check Check;
  TFingerprintBuilder Fingerprint;
  TRequestBytes R;
  R.Bytes = ReadAllBytes(APath, [&](std::string_view ARead) {
    Check.Extend(ARead);
    if (AFingerprint) Fingerprint.Extend(ARead);
  });
  R.IsUtf8 = Check.Finish(R.Bytes.View());
  if (AFingerprint) *AFingerprint = Fingerprint.Finish(R.Bytes.View());
  return R;
}

// The text after an optional byte-order mark (itself a UTF-8 character): strict UTF-8, and not empty.
std::string_view RequestText(const TRequestBytes& ARequest) {
  const std::string_view Text = ARequest.Bytes.View().substr(BomLength(ARequest.Bytes.View()));
  if (!ARequest.IsUtf8 || LooksLikeUtf16Or32(Text))
    throw Exception("No mapping for the Unicode character exists in the target multi-byte code page");
  if (IsBlank(Text)) throw EEEBServiceError(std::string(RequestEmptyMessage), TEEBErrorKind::ekRequestEmpty);
  return Text;
}

constexpr std::size_t CdataOpeningLength = std::string_view("<![CDATA[").size();

// Without an element, text outside markup makes the file malformed rather than merely empty.
[[noreturn]] void RefuseDocumentWithoutElement(const pugi::xml_document& ADoc, const std::string& APath,
                                               std::string_view AText) {
  for (xml_node N = ADoc.first_child(); N; N = N.next_sibling()) {
    if (N.type() != pugi::node_pcdata && N.type() != pugi::node_cdata) continue;
    pugi::xml_parse_result NoElement;
    NoElement.status = pugi::status_no_document_element;
    std::size_t Offset = 0;
    if (N.value() >= AText.data() && N.value() <= AText.data() + AText.size())
      Offset = static_cast<std::size_t>(N.value() - AText.data());
    if (N.type() == pugi::node_cdata && Offset >= CdataOpeningLength) Offset -= CdataOpeningLength;
    throw Exception(ParseErrorMessage(APath, NoElement.description(), Offset, true));
  }
  throw EEEBServiceError("Die XJustiz-Datei enthält kein Root-Element.");
}

// Parses the text in place (the tree points into the file's buffer) and gives the document element.
xml_node ParseRequest(pugi::xml_document& ADoc, TFileBytes& ABytes, std::string_view AText, const std::string& APath) {
  char* const Buffer = ABytes.Data.get() + (AText.data() - ABytes.Data.get());
  const pugi::xml_parse_result Parsed =
      ADoc.load_buffer_inplace(Buffer, AText.size(), ParseOptions, pugi::encoding_utf8);
  if (!Parsed)
    throw Exception(ParseErrorMessage(APath, Parsed.description(), static_cast<std::size_t>(Parsed.offset), false));
  const xml_node Root = ADoc.document_element();
  if (!Root) RefuseDocumentWithoutElement(ADoc, APath, AText);
  return Root;
}

// Why a document without a true flag asks for nothing: a wrong file is called wrong, so nobody takes
// an answer or an invoice for a court's message that needs none.
[[noreturn]] void RefuseNotAsked(xml_node ARoot) {
  if (HasLocalName(ARoot, ReturnMessageName))
    throw EEEBServiceError(std::string(AlreadyAnAnswerMessage), TEEBErrorKind::ekAlreadyAnAnswer);
  if (!FindNodeByLocalName(ARoot, "nachrichtenkopf"))
    throw EEEBServiceError(std::string(NotAnXJustizMessage), TEEBErrorKind::ekNotAnXJustizMessage);
  throw EEEBServiceError(std::string(NoEEBRequestedMessage), TEEBErrorKind::ekNoEEBRequested);
}

// The header of a message that asks for an acknowledgement.
xml_node EEBRequestHeader(xml_node ARoot) {
  if (!HasEEBRequired(ARoot)) RefuseNotAsked(ARoot);
  const xml_node Kopf = FindNodeByLocalName(ARoot, "nachrichtenkopf");
  if (!Kopf) throw EEEBServiceError("XJustiz-Nachrichtenkopf nicht gefunden.");
  return Kopf;
}

// The element at APlace below the header, or none. Places found anywhere come from AFound, the one walk.
xml_node NodeAt(xml_node AKopf, const THeaderPlace& APlace,
                const std::vector<std::pair<std::string_view, xml_node>>& AFound) {
  xml_node N = AKopf;
  for (std::size_t I = 0; I < APlace.Names.size() && !APlace.Names[I].empty(); ++I) {
    if (I == 0 && APlace.Anywhere) {
      N = {};
      for (const auto& [Name, Node] : AFound)
        if (Name == APlace.Names[0]) N = Node;
    } else {
      N = FindDirectChildByLocalName(N, std::string(APlace.Names[I]));
    }
  }
  return N;
}

// The header's elements read by their names, each the first of its name in the header.
struct THeaderNodes {
  xml_node Created, OwnId;
  std::vector<std::pair<std::string_view, xml_node>> Anywhere;  // the first element of each such name
};

// All of them in one walk over the header, in document order as a search per name would find them.
THeaderNodes HeaderNodes(xml_node AKopf) {
  THeaderNodes R;
  std::vector<std::pair<std::string_view, xml_node*>> Wanted = {{"erstellungszeitpunkt", &R.Created},
                                                                {"eigeneNachrichtenID", &R.OwnId}};
  for (const THeaderForm* Form : HeaderForms)
    for (const THeaderPlace* Place :
         {&Form->SenderPartner, &Form->RecipientPartner, &Form->SenderFileNumber, &Form->RecipientFileNumber})
      if (Place->Anywhere) R.Anywhere.emplace_back(Place->Names[0], xml_node());
  for (auto& [Name, Node] : R.Anywhere) Wanted.emplace_back(Name, &Node);
  std::size_t Left = Wanted.size();
  for (xml_node N = AKopf; N && Left > 0; N = NextInPreorder(N, AKopf)) {
    const std::string_view Name = LocalNameView(N);
    for (const auto& [WantedName, Found] : Wanted)
      if (!*Found && SameName(Name, WantedName)) {
        *Found = N;
        --Left;
      }
  }
  return R;
}

// Sender, recipient and both file numbers, each by the first of the header forms that has it: the form of
// the request's version first.
void ReadHeader(xml_node AKopf, const THeaderNodes& AFound, TEEBRequestData& AData) {
  const auto First = [&](THeaderPlace THeaderForm::*APlace) {
    for (const THeaderForm* Form : HeaderFormsFor(AData.XJustizVersionHin))
      if (const xml_node N = NodeAt(AKopf, Form->*APlace, AFound.Anywhere)) return N;
    return xml_node();
  };
  AData.AktenzeichenAbsenderHin = TextOfNode(First(&THeaderForm::SenderFileNumber));
  AData.AktenzeichenEmpfaengerHin = TextOfNode(First(&THeaderForm::RecipientFileNumber));
  AData.AbsenderHin = ReadPartnerElement(FirstElementChild(First(&THeaderForm::SenderPartner)));
  AData.EmpfaengerHin = ReadPartnerElement(FirstElementChild(First(&THeaderForm::RecipientPartner)));
}

TEEBRequestData ReadRequestData(const std::string& AInputXJustizFile, TFingerprint* AFingerprint) {
  TRequestBytes Request = ReadRequestBytes(AInputXJustizFile, AFingerprint);
  const std::string_view Text = RequestText(Request);
  pugi::xml_document Doc;
  const xml_node Root = ParseRequest(Doc, Request.Bytes, Text, AInputXJustizFile);
  const xml_node Kopf = EEBRequestHeader(Root);

  // Every read runs before a missing id is reported, so a broken element inside fails first.
  const THeaderNodes Header = HeaderNodes(Kopf);
  TEEBRequestData R;
  R.ErstellungszeitpunktHin = TextOfNode(Header.Created);
  R.Kurzrubrum = ChildTextByLocalName(Root, "kurzrubrum");
  CollectReportItems(Root, R.ReportItems);
  R.OriginalOwnMessageID = TextOfNode(Header.OwnId);
  R.XJustizVersionHin = Kopf.attribute("xjustizVersion").value();
  ReadHeader(Kopf, Header, R);
  if (IsBlank(R.OriginalOwnMessageID))
    throw EEEBServiceError("Die ursprüngliche eigeneNachrichtenID fehlt im hinlaufenden eEB.");
  return R;
}

}  // namespace

TEEBRequestData LoadRequestDataFromFile(const std::string& AInputXJustizFile, TFingerprint* AFingerprint) {
  try {
    return ReadRequestData(AInputXJustizFile, AFingerprint);
  } catch (Exception& E) {
    // Whatever else fails here, the file is no request this program can read.
    E.KindIfOther(TEEBErrorKind::ekMalformedRequest);
    throw;
  }
}

}  // namespace eeb
