#include "eeb/uEEBRequestReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

// Thrown when what the walk collects would take more memory than the read's budget allows.
struct TCollectedTooMuch {};

void SpendOnItems(std::size_t ABytes) {
  if (!TReadBudget::Spend(ABytes)) throw TCollectedTooMuch{};
}

// What one object costs while the walk is open: its item and state, twice over while their vectors grow,
// and its place in the lists of waiting searches.
constexpr std::size_t GrowthFactor = 2;
constexpr std::size_t ObjectCost =
    GrowthFactor * (sizeof(TEEBReportItem) + sizeof(TObjectState) + std::size(ObjectQueries) * sizeof(int));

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
    // A long text is copied for each object waiting for it: deep nesting must not multiply it unbounded.
    if (AQuery != qFlag && AText.size() > std::string().capacity()) SpendOnItems(AText.size());
    TObjectState& S = FStates[static_cast<std::size_t>(AObject)];
    TEEBReportItem& I = Item(AObject);
    switch (AQuery) {
      case qFlag: S.FlagTrue = IsFlagTrue(AText); break;
      case qNr: I.Nr = AText; break;
      case qDatum: I.DatumDesSchreibens = AText; break;
      // A file name stands in for an empty display name, a type for an empty class: the item's field
      // holds the stand-in until a non-empty first choice comes.
      case qAnzeigename:
        if (!AText.empty()) I.Anzeigename = AText;
        break;
      case qDateiname:
        I.Dateiname = AText;
        if (I.Anzeigename.empty()) {
          if (AText.size() > std::string().capacity()) SpendOnItems(AText.size());  // the second copy
          I.Anzeigename = AText;
        }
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
        SpendOnItems(sizeof(FFailures[0]) + std::strlen(X.what()));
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
      SpendOnItems(ObjectCost);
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
    // A file name that is no single text fails only where it stands in for the display name.
    if (R.Anzeigename.empty()) {
      R.Anzeigename = R.Dateiname = ChildTextByLocalName(Fach, "dateiname");
    } else {
      try {
        R.Dateiname = ChildTextByLocalName(Fach, "dateiname");
      } catch (const Exception&) {
      }
    }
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

// The file's bytes, checked for an existing path first, and how their characters were found.
struct TRequestBytes {
  TFileBytes Bytes;
  TXmlCharCheck::TResult Chars = TXmlCharCheck::crOk;
  std::size_t FaultOffset = 0;  // of the first character fault
  std::string FaultReason;
  bool Ascii = true;
};

// The last part of a path, as the user sees the file named.
std::string_view FileNameOf(std::string_view APath) {
  const std::size_t Slash = APath.find_last_of("/\\");
  return Slash == std::string_view::npos ? APath : APath.substr(Slash + 1);
}

std::string QuotedFileName(const std::string& APath) { return "„" + std::string(FileNameOf(APath)) + "“"; }

constexpr std::string_view ChooseCourtsFile =
    " Bitte wählen Sie die unveränderte Datei xjustiz_nachricht.xml aus der Nachricht des Gerichts; laden Sie sie "
    "notfalls noch einmal herunter.";

// Bounds far above any court's message (a few hundred kilobytes, values of a few hundred characters), so
// that a broken or hostile file is refused before it costs gigabytes or a report of thousands of pages.
constexpr std::size_t MaxValueCharacters = 10000;
// Memory for the tree and the items besides the file's bytes: two and a half bytes for each of them and
// 32 MB; a court's message needs less than two (its elements are tens of bytes long), a file of tiny
// elements far more.
constexpr std::size_t TreeBytesPerFileByte = 2;
constexpr std::size_t TreeAllowance = std::size_t(32) << 20;
constexpr std::string_view TooManyElements = "Sie enthält für ihre Größe zu viele Elemente";

// 1234567 as "1.234.567".
std::string GermanCount(std::size_t ANumber) {
  constexpr std::size_t GroupSize = 3;
  std::string Digits = std::to_string(ANumber), R;
  for (std::size_t I = 0; I < Digits.size(); ++I) {
    if (I > 0 && (Digits.size() - I) % GroupSize == 0) R += '.';
    R += Digits[I];
  }
  return R;
}

[[noreturn]] void RefuseImplausible(const std::string& APath, const std::string& AWhy) {
  throw EEEBServiceError("Die Datei " + QuotedFileName(APath) + " ist keine plausible Nachricht des Gerichts: " + AWhy +
                         "." + std::string(ChooseCourtsFile));
}

// AFingerprint, where given, gets the fingerprint of the bytes read; only then is it computed.
TRequestBytes ReadRequestBytes(const std::string& APath, TFingerprint* AFingerprint) {
  if (IsBlank(APath)) throw EEEBServiceError(std::string(NoInputFileMessage), TEEBErrorKind::ekNoInput);
  const TPathKind Kind = KindOf(APath);
  if (Kind == TPathKind::Folder)
    throw EEEBServiceError(APath + std::string(RequestIsFolderMessage), TEEBErrorKind::ekRequestIsFolder);
  if (Kind != TPathKind::File)
    throw EEEBServiceError(std::string(RequestNotFoundMessage) + APath, TEEBErrorKind::ekRequestNotFound);
  TXmlCharCheck Check;
  TFingerprintBuilder Fingerprint;
  TRequestBytes R;
  try {
    R.Bytes = ReadAllBytes(APath, MaxRequestBytes, [&](std::string_view ARead) {
      Check.Extend(ARead);
      if (AFingerprint) Fingerprint.Extend(ARead);
    });
  } catch (const Exception& E) {
    // The system's own words stay, after ours.
    throw Exception("Die Datei " + QuotedFileName(APath) +
                        " konnte nicht gelesen werden. Bitte prüfen Sie, ob Sie sie öffnen dürfen, oder kopieren "
                        "Sie sie in einen eigenen Ordner und wählen Sie sie dort. (" +
                        E.what() + ")",
                    E.Kind());
  }
  if (R.Bytes.Size > MaxRequestBytes)
    RefuseImplausible(APath, "Sie ist größer als " + std::to_string(MaxRequestMegabytes) + " MB");
  R.Chars = Check.Finish(R.Bytes.View());
  R.FaultOffset = Check.FaultOffset();
  if (R.Chars == TXmlCharCheck::crNotXmlChar) R.FaultReason = Check.FaultReason();
  R.Ascii = !Check.SawNonAscii();
  if (AFingerprint) *AFingerprint = Fingerprint.Finish(R.Bytes.View());
  return R;
}

[[noreturn]] void ThrowNotXml(std::string_view AReason, std::size_t ALine) {
  throw Exception(std::string(NotXmlMessage) + std::string(AReason) + ", Zeile " + std::to_string(ALine) + ".");
}

std::string HexByte(unsigned char AByte) {
  constexpr const char* Hex = "0123456789ABCDEF";
  return std::string("0x") + Hex[AByte >> 4] + Hex[AByte & 0xF];
}

// The text after an optional byte-order mark (itself a UTF-8 character): strict UTF-8 of XML
// characters, and not empty.
std::string_view RequestText(const TRequestBytes& ARequest, const std::string& APath) {
  const std::string_view All = ARequest.Bytes.View();
  const std::size_t Bom = BomLength(All);
  const std::string_view Text = All.substr(Bom);
  const bool Utf16Bom = All.starts_with("\xFF\xFE") || All.starts_with("\xFE\xFF");
  if (Utf16Bom || LooksLikeUtf16Or32(Text))
    throw Exception("Die Datei " + QuotedFileName(APath) +
                    " ist in UTF-16 oder UTF-32 gespeichert; Nachrichten des Gerichts sind in UTF-8." +
                    std::string(ChooseCourtsFile));
  if (IsBlank(Text)) throw EEEBServiceError(std::string(RequestEmptyMessage), TEEBErrorKind::ekRequestEmpty);
  if (ARequest.Chars != TXmlCharCheck::crOk && All.find('\0') != std::string_view::npos)
    throw Exception("Die Datei " + QuotedFileName(APath) + " ist keine Textdatei, also keine XJustiz-Nachricht." +
                    std::string(ChooseCourtsFile));
  const std::size_t At = ARequest.FaultOffset - std::min(ARequest.FaultOffset, Bom);
  if (ARequest.Chars == TXmlCharCheck::crNotUtf8)
    throw Exception("Die Datei " + QuotedFileName(APath) +
                    " ist nicht in UTF-8 gespeichert, wie es Nachrichten des Gerichts sind, sondern etwa in Latin-1 "
                    "oder Windows-1252." +
                    std::string(ChooseCourtsFile) + " (Byte " + HexByte(static_cast<unsigned char>(Text[At])) +
                    " in Zeile " + std::to_string(LineAt(Text, At)) + ")");
  if (ARequest.Chars == TXmlCharCheck::crNotXmlChar) ThrowNotXml(ARequest.FaultReason, LineAt(Text, At));
  return Text;
}

// Parses the text in place (the tree points into the file's buffer) and gives the document element.
// The parse changed the buffer, so a fault's line is counted in the file as it is read again.
xml_node ParseRequest(pugi::xml_document& ADoc, TRequestBytes& ARequest, std::string_view AText,
                      const std::string& APath) {
  TFileBytes& Bytes = ARequest.Bytes;
  char* const Buffer = Bytes.Data.get() + (AText.data() - Bytes.Data.get());
  if (const std::optional<TXmlFault> Fault = ParseXmlInPlace(ADoc, Buffer, AText.size(), ARequest.Ascii)) {
    if (Fault->OverBudget) RefuseImplausible(APath, std::string(TooManyElements));
    if (Fault->Doctype)
      throw Exception(
          "Die Datei enthält eine Dokumenttyp-Deklaration (DTD); Nachrichten des Gerichts enthalten keine.");
    std::size_t Line = 0;
    try {
      const TFileBytes Again = ReadAllBytes(APath, MaxRequestBytes, nullptr);
      std::string_view Text = Again.View();
      Text.remove_prefix(BomLength(Text));
      Line = LineAt(Text, Fault->Offset);
    } catch (const Exception&) {
      Line = 0;
    }
    ThrowNotXml(Fault->Reason, Line + Fault->LinesAfterOffset);
  }
  const xml_node Root = ADoc.document_element();
  if (!Root) throw EEEBServiceError(std::string(NoDocumentElementMessage));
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

// Each value the answer or the report would carry, by the name the user sees it under.
void RefuseOverlongValues(const TEEBRequestData& AData, const std::string& APath) {
  const auto Check = [&APath](const std::string& AValue, const std::string& AField) {
    if (AValue.size() <= MaxValueCharacters) return;  // never more characters than bytes
    const std::size_t Characters = Utf8Length(AValue);
    if (Characters > MaxValueCharacters)
      RefuseImplausible(APath, "Das Feld „" + AField + "“ hat " + GermanCount(Characters) + " Zeichen, höchstens " +
                                   GermanCount(MaxValueCharacters) + " sind plausibel");
  };
  Check(AData.OriginalOwnMessageID, "Nachrichten-ID");
  Check(AData.AktenzeichenAbsenderHin, "Aktenzeichen des Gerichts");
  Check(AData.AktenzeichenEmpfaengerHin, "Aktenzeichen des Empfängers");
  Check(AData.AbsenderHin.Value, "Absender");
  Check(AData.AbsenderHin.ListVersionID, "Listenversion des Absenders");
  Check(AData.EmpfaengerHin.Value, "Empfänger");
  Check(AData.EmpfaengerHin.ListVersionID, "Listenversion des Empfängers");
  Check(AData.Kurzrubrum, "Kurzrubrum");
  Check(AData.ErstellungszeitpunktHin, "Erstellungszeitpunkt");
  for (std::size_t I = 0; I < AData.ReportItems.size(); ++I) {
    const TEEBReportItem& Item = AData.ReportItems[I];
    const std::pair<const std::string*, const char*> Fields[] = {{&Item.Nr, "Nummer"},
                                                                 {&Item.Anzeigename, "Name"},
                                                                 {&Item.Typ, "Typ"},
                                                                 {&Item.DatumDesSchreibens, "Datum"},
                                                                 {&Item.Dateiname, "Dateiname"}};
    for (const auto& [Value, Field] : Fields)
      if (Value->size() > MaxValueCharacters) Check(*Value, Field + (" des Dokuments " + std::to_string(I + 1)));
  }
}

TEEBRequestData ReadRequestData(const std::string& AInputXJustizFile, TFingerprint* AFingerprint, bool AAnyMessage) {
  TRequestBytes Request = ReadRequestBytes(AInputXJustizFile, AFingerprint);
  const std::string_view Text = RequestText(Request, AInputXJustizFile);
  // The file's bytes, the tree and what is collected from it stay under 4 times the file and 64 MB.
  const TReadBudget Budget(TreeBytesPerFileByte * Text.size() + Text.size() / 2 + TreeAllowance);
  pugi::xml_document Doc;
  const xml_node Root = ParseRequest(Doc, Request, Text, AInputXJustizFile);
  const bool Requested = HasEEBRequired(Root);
  if (AAnyMessage && !Requested && HasLocalName(Root, ReturnMessageName))
    throw EEEBServiceError(std::string(AlreadyAnAnswerMessage), TEEBErrorKind::ekAlreadyAnAnswer);
  const xml_node Kopf =
      AAnyMessage && !Requested ? FindNodeByLocalName(Root, "nachrichtenkopf") : EEBRequestHeader(Root);
  if (!Kopf) throw EEEBServiceError(std::string(NotAnXJustizMessage), TEEBErrorKind::ekNotAnXJustizMessage);

  // Every read runs before a missing id is reported, so a broken element inside fails first.
  const THeaderNodes Header = HeaderNodes(Kopf);
  TEEBRequestData R;
  R.EEBRequested = Requested;
  R.ErstellungszeitpunktHin = TextOfNode(Header.Created);
  R.Kurzrubrum = ChildTextByLocalName(Root, "kurzrubrum");
  try {
    CollectReportItems(Root, R.ReportItems);
  } catch (const TCollectedTooMuch&) {
    RefuseImplausible(AInputXJustizFile, std::string(TooManyElements));
  }
  R.OriginalOwnMessageID = TextOfNode(Header.OwnId);
  R.XJustizVersionHin = Kopf.attribute("xjustizVersion").value();
  ReadHeader(Kopf, Header, R);
  RefuseOverlongValues(R, AInputXJustizFile);
  if (IsBlank(R.OriginalOwnMessageID))
    throw EEEBServiceError("Die ursprüngliche eigeneNachrichtenID fehlt im hinlaufenden eEB.");
  return R;
}

}  // namespace

namespace {

TEEBRequestData ReadKindingErrors(const std::string& AInputXJustizFile, TFingerprint* AFingerprint, bool AAnyMessage) {
  try {
    return ReadRequestData(AInputXJustizFile, AFingerprint, AAnyMessage);
  } catch (Exception& E) {
    // Whatever else fails here, the file is no request this program can read.
    E.KindIfOther(TEEBErrorKind::ekMalformedRequest);
    throw;
  }
}

}  // namespace

TEEBRequestData LoadRequestDataFromFile(const std::string& AInputXJustizFile, TFingerprint* AFingerprint) {
  return ReadKindingErrors(AInputXJustizFile, AFingerprint, false);
}

TEEBRequestData LoadMessageDataFromFile(const std::string& AInputXJustizFile, TFingerprint* AFingerprint) {
  return ReadKindingErrors(AInputXJustizFile, AFingerprint, true);
}

}  // namespace eeb
