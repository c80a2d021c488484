#include "eeb/uEEBRequestReader.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <string_view>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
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

// Names differ in length far more often than in letters; the length test stays inline.
inline bool SameName(std::string_view A, std::string_view B) { return A.size() == B.size() && SameTextAscii(A, B); }

// Older messages name partner elements after their role: absender.gericht, empfaenger.rvTraeger.
constexpr std::string_view RoleStems[] = {"absender.", "empfaenger."};

std::string_view LocalNameView(xml_node ANode) {
  std::string_view S = LocalPartOf(ANode.name());
  for (const std::string_view Stem : RoleStems)
    if (S.size() >= Stem.size() && SameTextAscii(S.substr(0, Stem.size()), Stem)) return S.substr(Stem.size());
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

bool IsFlagTrue(const std::string& AText) {
  const std::string V = LowerAscii(AText);
  return V == "true" || V == "1";
}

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
// its text right then, while it is in the cache. The results, failures included, are then taken
// object by object in the original order, so the same element fails first.

enum TQuery { qFlag, qNr, qDatum, qAnzeigename, qDateiname, qKlasse, qTyp, qCount };
constexpr std::string_view QueryNames[qCount] = {FlagName,
                                                 "nummerImUebergeordnetenContainer",
                                                 "datumDesSchreibens",
                                                 "anzeigename",
                                                 "dateiname",
                                                 "dokumentklasse",
                                                 "dokumententyp"};

// The text of one found element, or the message of the failure reading it; shared by every search
// it answers.
struct TRead {
  std::string Text;
  std::size_t Uses = 0;  // searches still to take it; the last one may move the text out
  bool Failed = false;
};

struct TOpenSearch {
  std::string_view LocalName;  // of the object: the type when the details name none
  bool IsObject = false;       // else the detail element of an object
  int Fach = -1;               // an object's detail element, index into the searches
  int Read[qCount] = {};       // index into the reads, -1 while nothing is found
};

class TReportItemCollector {
public:
  void Collect(xml_node ANode, std::vector<TEEBReportItem>& AItems) {
    Walk(ANode);
    TakeItems(AItems);
  }

private:
  // Deques: they grow without moving what they hold, which matters at a few hundred thousand entries.
  std::deque<TOpenSearch> FSearches;
  std::deque<TRead> FReads;
  std::vector<int> FWaiting[qCount];  // open searches still waiting for each name, outermost first
  std::vector<int> FPath;             // per open element: the search it started, or -1

  int Open(std::string_view ALocalName, bool AIsObject, std::initializer_list<TQuery> AQueries) {
    const int Index = static_cast<int>(FSearches.size());
    TOpenSearch& S = FSearches.emplace_back();
    S.LocalName = ALocalName;
    S.IsObject = AIsObject;
    std::fill(std::begin(S.Read), std::end(S.Read), -1);
    for (TQuery Q : AQueries) FWaiting[Q].push_back(Index);
    return Index;
  }

  int ReadNow(xml_node E, TQuery AQuery) {
    TRead R;
    try {
      if (AQuery == qKlasse || AQuery == qTyp) {
        const xml_node CodeNode = FindDirectChildByLocalName(E, "code");
        R.Text = TextOfNode(CodeNode ? CodeNode : E);
      } else {
        R.Text = TextOfNode(E);
      }
    } catch (const Exception& X) {
      R.Failed = true;
      R.Text = X.what();
    }
    FReads.push_back(std::move(R));
    return static_cast<int>(FReads.size()) - 1;
  }

  void Enter(xml_node E) {
    const std::string_view Name = LocalNameView(E);
    int Started = -1;
    if (IsCandidateName(Name)) {
      Started = Open(Name, true, {qFlag, qNr, qDatum});
    } else if (!FPath.empty() && FPath.back() >= 0 && FSearches[FPath.back()].IsObject &&
               FSearches[FPath.back()].Fach < 0 && SameName(Name, "xjustiz.fachspezifischeDaten")) {
      const int Owner = FPath.back();
      Started = Open(Name, false, {qAnzeigename, qDateiname, qKlasse, qTyp});
      FSearches[Owner].Fach = Started;
    }
    for (int Q = 0; Q < qCount; ++Q) {
      if (FWaiting[Q].empty() || !SameName(Name, QueryNames[Q])) continue;
      // Every waiting search is open, so E lies inside each of them and comes first in each.
      const int R = ReadNow(E, static_cast<TQuery>(Q));
      FReads[R].Uses = FWaiting[Q].size();
      for (int S : FWaiting[Q]) FSearches[S].Read[Q] = R;
      FWaiting[Q].clear();
    }
    FPath.push_back(Started);
  }

  void Leave() {
    const int Started = FPath.back();
    FPath.pop_back();
    if (Started < 0) return;
    // A search still waiting is the innermost open one for its names; nothing more can answer it.
    for (int Q = 0; Q < qCount; ++Q)
      if (!FWaiting[Q].empty() && FWaiting[Q].back() == Started) FWaiting[Q].pop_back();
  }

  void Walk(xml_node AStart) {
    xml_node N = FirstElementChild(AStart);
    while (N) {
      Enter(N);
      if (xml_node C = FirstElementChild(N)) {
        N = C;
        continue;
      }
      for (;;) {
        Leave();
        if (xml_node S = NextElementSibling(N)) {
          N = S;
          break;
        }
        N = N.parent();
        if (N == AStart) {
          N = xml_node();
          break;
        }
      }
    }
  }

  std::string Take(int ARead) {
    if (ARead < 0) return {};
    TRead& R = FReads[static_cast<std::size_t>(ARead)];
    if (R.Failed) throw Exception(R.Text);
    return --R.Uses == 0 ? std::move(R.Text) : R.Text;
  }

  void TakeItems(std::vector<TEEBReportItem>& AItems) {
    std::size_t Taken = 0;
    for (const TOpenSearch& S : FSearches)
      if (S.IsObject && S.Read[qFlag] >= 0) {
        const TRead& Flag = FReads[static_cast<std::size_t>(S.Read[qFlag])];
        Taken += !Flag.Failed && IsFlagTrue(Flag.Text);
      }
    AItems.reserve(AItems.size() + Taken);
    for (const TOpenSearch& S : FSearches) {
      if (!S.IsObject || !IsFlagTrue(Take(S.Read[qFlag]))) continue;
      TEEBReportItem Item;
      Item.Nr = Take(S.Read[qNr]);
      Item.DatumDesSchreibens = Take(S.Read[qDatum]);
      if (S.Fach >= 0) {
        const TOpenSearch& F = FSearches[static_cast<std::size_t>(S.Fach)];
        Item.Anzeigename = Take(F.Read[qAnzeigename]);
        if (Item.Anzeigename.empty()) Item.Anzeigename = Take(F.Read[qDateiname]);
        Item.Typ = Take(F.Read[qKlasse]);
        if (Item.Typ.empty()) Item.Typ = Take(F.Read[qTyp]);
      }
      if (Item.Typ.empty()) Item.Typ = std::string(S.LocalName);
      AItems.push_back(std::move(Item));
    }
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

std::string TextOfNode(pugi::xml_node ANode) { return TrimControl(SingleTextOf(ANode)); }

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
    if (HasLocalName(N, FlagName) && IsFlagTrue(TextOfNode(N))) return true;
  return false;
}

TEEBPartner ReadPartnerFromChoice(pugi::xml_node AKopf, const std::string& AChoiceLocalName) {
  return ReadPartnerElement(FirstElementChild(FindNodeByLocalName(AKopf, AChoiceLocalName)));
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
  TReportItemCollector().Collect(ANode, AItems);
}

namespace {

// The file's bytes, checked for an existing path first.
TFileBytes ReadRequestBytes(const std::string& APath) {
  if (IsBlank(APath)) throw EEEBServiceError("Keine Eingabedatei übergeben.");
  if (!IsRegularFile(APath)) throw EEEBServiceError("XJustiz-Datei nicht gefunden: " + APath);
  return ReadAllBytes(APath);
}

// The text after an optional byte-order mark: strict UTF-8, and not empty.
std::string_view RequestText(const TFileBytes& ABytes) {
  const std::string_view Text = ABytes.View().substr(BomLength(ABytes.View()));
  if (!IsValidUtf8(Text) || LooksLikeUtf16Or32(Text))
    throw Exception("No mapping for the Unicode character exists in the target multi-byte code page");
  if (IsBlank(Text)) throw EEEBServiceError("Die XJustiz-Datei ist leer.");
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

// The header of a message that asks for an acknowledgement.
xml_node EEBRequestHeader(xml_node ARoot) {
  if (!HasEEBRequired(ARoot))
    throw EEEBServiceError("Für diese Nachricht ist kein elektronisches Empfangsbekenntnis angefordert.");
  const xml_node Kopf = FindNodeByLocalName(ARoot, "nachrichtenkopf");
  if (!Kopf) throw EEEBServiceError("XJustiz-Nachrichtenkopf nicht gefunden.");
  return Kopf;
}

// Headers up to XJustiz 3.5: aktenzeichen.absender/.empfaenger, auswahl_absender, auswahl_empfaenger.
void ReadHeaderUpToVersion35(xml_node AKopf, TEEBRequestData& AData) {
  AData.AktenzeichenAbsenderHin = ChildTextByLocalName(AKopf, "aktenzeichen.absender");
  AData.AktenzeichenEmpfaengerHin = ChildTextByLocalName(AKopf, "aktenzeichen.empfaenger");
  AData.AbsenderHin = ReadPartnerFromChoice(AKopf, "auswahl_absender");
  AData.EmpfaengerHin = ReadPartnerFromChoice(AKopf, "auswahl_empfaenger");
}

xml_node PartnerIn(xml_node ABlock) {
  return FirstElementChild(
      FindDirectChildByLocalName(FindDirectChildByLocalName(ABlock, "informationen"), "auswahl_kommunikationspartner"));
}

// Headers of XJustiz 3.6 name sender and recipient differently; they count only where the names of
// earlier versions are absent.
void ReadHeaderOfVersion36(xml_node AKopf, TEEBRequestData& AData) {
  const xml_node Absender = FindDirectChildByLocalName(AKopf, "absender");
  const xml_node Empfaenger = FindDirectChildByLocalName(AKopf, "empfaenger");
  if (!FindNodeByLocalName(AKopf, "auswahl_absender")) AData.AbsenderHin = ReadPartnerElement(PartnerIn(Absender));
  if (!FindNodeByLocalName(AKopf, "auswahl_empfaenger"))
    AData.EmpfaengerHin = ReadPartnerElement(PartnerIn(Empfaenger));
  if (!FindNodeByLocalName(AKopf, "aktenzeichen.absender"))
    AData.AktenzeichenAbsenderHin = TextOfNode(FindDirectChildByLocalName(Absender, "aktenzeichen"));
  if (!FindNodeByLocalName(AKopf, "aktenzeichen.empfaenger"))
    AData.AktenzeichenEmpfaengerHin = TextOfNode(FindDirectChildByLocalName(
        FindDirectChildByLocalName(Empfaenger, "auswahl_aktenzeichen"), "aktenzeichen.freitext"));
}

}  // namespace

TEEBRequestData LoadRequestDataFromFile(const std::string& AInputXJustizFile) {
  TFileBytes Bytes = ReadRequestBytes(AInputXJustizFile);
  const std::string_view Text = RequestText(Bytes);
  pugi::xml_document Doc;
  const xml_node Root = ParseRequest(Doc, Bytes, Text, AInputXJustizFile);
  const xml_node Kopf = EEBRequestHeader(Root);

  // Every read runs before a missing id is reported, so a broken element inside fails first.
  TEEBRequestData R;
  R.ErstellungszeitpunktHin = ChildTextByLocalName(Kopf, "erstellungszeitpunkt");
  R.Kurzrubrum = ChildTextByLocalName(Root, "kurzrubrum");
  CollectReportItems(Root, R.ReportItems);
  R.OriginalOwnMessageID = ChildTextByLocalName(Kopf, "eigeneNachrichtenID");
  ReadHeaderUpToVersion35(Kopf, R);
  ReadHeaderOfVersion36(Kopf, R);
  if (IsBlank(R.OriginalOwnMessageID))
    throw EEEBServiceError("Die ursprüngliche eigeneNachrichtenID fehlt im hinlaufenden eEB.");
  return R;
}

}  // namespace eeb
