#include "eeb/uXmlTree.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "eeb/uEEBErrors.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"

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

// --- Characters ------------------------------------------------------------------------------------

namespace {

constexpr std::size_t Word = 8;
constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
constexpr unsigned char FirstPlainByte = 0x20;
constexpr char32_t NonCharacterFFFE = 0xFFFE, NonCharacterFFFF = 0xFFFF, LastCodePoint = 0x10FFFF;

#if !defined(__SSE2__)
constexpr std::uint64_t EachByte = 0x0101010101010101ULL;

// For a word of ASCII bytes, the high bit of each byte below the space, and of each byte equal to AByte.
// Adding to a byte below 0x80 never carries into the next one, so each byte is tested on its own.
constexpr std::uint64_t ControlsIn(std::uint64_t AWord) {
  return ~(AWord + EachByte * (0x80 - FirstPlainByte)) & HighBits;
}
constexpr std::uint64_t Equal(std::uint64_t AWord, char AByte) {
  return ~((AWord ^ (EachByte * static_cast<unsigned char>(AByte))) + EachByte * 0x7F) & HighBits;
}
#endif

constexpr std::size_t Block = 16;

// No byte of the Block at AData outside ASCII, none below the space but tab, LF and CR.
inline bool IsPlainBlock(const char* AData) {
#if defined(__SSE2__)
  const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AData));
  // Compared as signed bytes, those from 0x80 count as below the space too: one test for both.
  const __m128i Below = _mm_cmplt_epi8(V, _mm_set1_epi8(static_cast<char>(FirstPlainByte)));
  const __m128i Allowed =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(V, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(V, _mm_set1_epi8('\n'))),
                   _mm_cmpeq_epi8(V, _mm_set1_epi8('\r')));
  return _mm_movemask_epi8(_mm_andnot_si128(Allowed, Below)) == 0;
#else
  for (std::size_t I = 0; I < Block; I += Word) {
    std::uint64_t W;
    std::memcpy(&W, AData + I, Word);
    if ((W & HighBits) != 0 || (ControlsIn(W) & ~(Equal(W, '\t') | Equal(W, '\n') | Equal(W, '\r'))) != 0) return false;
  }
  return true;
#endif
}

bool IsXmlChar(char32_t C) {
  if (C < FirstPlainByte) return C == '\t' || C == '\n' || C == '\r';
  if (C >= 0xD800 && C <= 0xDFFF) return false;
  return C != NonCharacterFFFE && C != NonCharacterFFFF && C <= LastCodePoint;
}

std::string CodePointText(char32_t C) {
  constexpr const char* Hex = "0123456789ABCDEF";
  std::string Digits;
  for (char32_t V = C; V > 0 || Digits.size() < 4; V >>= 4) Digits.insert(Digits.begin(), Hex[V & 0xF]);
  return "U+" + Digits;
}

}  // namespace

std::string TXmlCharCheck::FaultReason() const { return "unzulässiges Zeichen " + CodePointText(FCodePoint); }

void TXmlCharCheck::CheckFrom(std::string_view AText, bool AAtEnd) {
  std::size_t P = FChecked;
  const char* const D = AText.data();
  const std::size_t Size = AText.size();
  const auto Refuse = [this](TResult AResult, std::size_t AAt, char32_t ACodePoint) {
    FResult = AResult;
    FOffset = AAt;
    FCodePoint = ACodePoint;
  };
  while (P < Size) {
    // Mostly ASCII without control characters: a block at a time.
    if (Size - P >= Block && IsPlainBlock(D + P)) {
      P += Block;
      continue;
    }
    // Else character by character to the block's end; the last sequence may run past it.
    for (const std::size_t Until = std::min(Size, P + Block); P < Until;) {
      const auto B = static_cast<unsigned char>(D[P]);
      if (B < 0x80) {
        if (!IsXmlChar(B)) return Refuse(crNotXmlChar, P, B);
        ++P;
        continue;
      }
      FNonAscii = true;
      const TUtf8Sequence Seq = DecodeUtf8At(AText, P);
      if (!Seq.Valid) {
        if (!AAtEnd && P + Seq.Length == Size) {  // cut off by the piece's end: wait for the rest
          FChecked = P;
          return;
        }
        return Refuse(crNotUtf8, P, 0);
      }
      if (!IsXmlChar(Seq.CodePoint)) return Refuse(crNotXmlChar, P, Seq.CodePoint);
      P += Seq.Length;
    }
  }
  FChecked = P;
}

void TXmlCharCheck::Extend(std::string_view AText) {
  if (FResult == crOk) CheckFrom(AText, false);
}

TXmlCharCheck::TResult TXmlCharCheck::Finish(std::string_view AText) {
  if (FResult == crOk) CheckFrom(AText, true);
  return FResult;
}

std::size_t LineAt(std::string_view AText, std::size_t AOffset) {
  AOffset = std::min(AOffset, AText.size());
  std::size_t Line = 1;
  for (std::size_t I = 0; I < AOffset; ++I)
    if (AText[I] == '\n' || (AText[I] == '\r' && (I + 1 >= AText.size() || AText[I + 1] != '\n'))) ++Line;
  return Line;
}

// --- Memory ---------------------------------------------------------------------------------------

namespace {

thread_local TReadBudget* CurrentBudget = nullptr;

// pugixml allocates with malloc and free by default; these do the same and count against the budget.
// Set before main runs, on one thread, and harmless for trees built before or without a budget.
void* BudgetedAllocate(std::size_t ASize) { return TReadBudget::Spend(ASize) ? std::malloc(ASize) : nullptr; }
void BudgetedFree(void* APointer) { std::free(APointer); }
[[maybe_unused]] const bool BudgetHooked =
    (pugi::set_memory_management_functions(BudgetedAllocate, BudgetedFree), true);

}  // namespace

TReadBudget::TReadBudget(std::size_t ALimit) : FLimit(ALimit), FOuter(CurrentBudget) { CurrentBudget = this; }

TReadBudget::~TReadBudget() { CurrentBudget = FOuter; }

bool TReadBudget::Spend(std::size_t ABytes) {
  TReadBudget* B = CurrentBudget;
  if (!B) return true;
  if (ABytes > B->FLimit - B->FUsed) {
    B->FExhausted = true;
    return false;
  }
  B->FUsed += ABytes;
  return true;
}

bool TReadBudget::Exhausted() { return CurrentBudget && CurrentBudget->FExhausted; }

// --- Well-formedness -------------------------------------------------------------------------------

namespace {

using pugi::xml_node;

// No escapes: pugixml would leave unknown entities as text and turn &#0; into the string's end, so
// references are resolved below, where each one is checked. The document type declaration becomes a
// node so that one anywhere is found; pugixml itself never expands or loads anything of it.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol |
                                  pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment |
                                  pugi::parse_declaration | pugi::parse_doctype;

TXmlFault NotWellFormed(std::string AReason, std::size_t AOffset) {
  TXmlFault F;
  F.Reason = std::move(AReason);
  F.Offset = AOffset;
  return F;
}

constexpr std::string_view OutsideRoot = "Text außerhalb des Wurzelelements";

TXmlFault DoctypeAt(std::size_t AOffset) {
  TXmlFault F;
  F.Doctype = true;
  F.Offset = AOffset;
  return F;
}

// A name quoted in a reason: short, so a huge one cannot make a huge message.
constexpr std::size_t QuotedLength = 40;
std::string Quoted(std::string_view AText) {
  return "„" + Utf8Left(AText, QuotedLength) + (Utf8Length(AText) > QuotedLength ? "…" : "") + "“";
}

// NameStartChar and NameChar of XML 1.0 (fifth edition).
constexpr bool IsNameStartChar(char32_t C) {
  if (C < 0x80) return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || C == ':';
  return (C >= 0xC0 && C <= 0xD6) || (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) ||
         (C >= 0x370 && C <= 0x37D) || (C >= 0x37F && C <= 0x1FFF) || (C >= 0x200C && C <= 0x200D) ||
         (C >= 0x2070 && C <= 0x218F) || (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) ||
         (C >= 0xF900 && C <= 0xFDCF) || (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF);
}

constexpr bool IsNameChar(char32_t C) {
  if (IsNameStartChar(C)) return true;
  if (C < 0x80) return C == '-' || C == '.' || (C >= '0' && C <= '9');
  return C == 0xB7 || (C >= 0x300 && C <= 0x36F) || (C >= 0x203F && C <= 0x2040);
}

// ASCII bytes by what they may be in a name, for the names checked by the whole rule (entity names,
// names with characters beyond ASCII).
enum : unsigned char { ncNone = 0, ncInside = 1, ncStart = 2 };
constexpr std::array<unsigned char, 0x80> AsciiNameClass = [] {
  std::array<unsigned char, 0x80> T{};
  for (char32_t C = 0; C < 0x80; ++C)
    T[C] = static_cast<unsigned char>((IsNameStartChar(C) ? ncStart | ncInside : ncNone) |
                                      (IsNameChar(C) ? ncInside : ncNone));
  return T;
}();

bool IsName(std::string_view S) {
  unsigned char Need = ncStart;
  for (std::size_t I = 0; I < S.size();) {
    const auto B = static_cast<unsigned char>(S[I]);
    if (B < 0x80) {
      if (!(AsciiNameClass[B] & Need)) return false;
      ++I;
    } else {
      const TUtf8Sequence Seq = DecodeUtf8At(S, I);
      if (!Seq.Valid || !(Need == ncStart ? IsNameStartChar(Seq.CodePoint) : IsNameChar(Seq.CodePoint))) return false;
      I += Seq.Length;
    }
    Need = ncInside;
  }
  return !S.empty();
}

// The same for a name of the tree. pugixml takes into a name only the ASCII characters XML allows there
// (letters, "_" and ":" first; digits, "-" and "." after), so an ASCII name it made is a name; only a name
// with other characters needs the whole rule.
bool IsName(const char* AName) {
  const std::string_view Name(AName);
  std::size_t I = 0;
  for (; I + Word <= Name.size(); I += Word) {
    std::uint64_t W;
    std::memcpy(&W, Name.data() + I, Word);
    if (W & HighBits) return IsName(Name);
  }
  for (; I < Name.size(); ++I)
    if (static_cast<unsigned char>(Name[I]) >= 0x80) return IsName(Name);
  return true;
}

bool IsXmlSpace(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r'; }

// UTF-8 of C (at most 4 bytes) at AOut.
char* PutUtf8(char* AOut, char32_t C) {
  if (C < 0x80) {
    *AOut++ = static_cast<char>(C);
  } else if (C < 0x800) {
    *AOut++ = static_cast<char>(0xC0 | (C >> 6));
    *AOut++ = static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    *AOut++ = static_cast<char>(0xE0 | (C >> 12));
    *AOut++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    *AOut++ = static_cast<char>(0x80 | (C & 0x3F));
  } else {
    *AOut++ = static_cast<char>(0xF0 | (C >> 18));
    *AOut++ = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    *AOut++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    *AOut++ = static_cast<char>(0x80 | (C & 0x3F));
  }
  return AOut;
}

struct TPredefinedEntity {
  std::string_view Name;
  char Value;
};
constexpr TPredefinedEntity PredefinedEntities[] = {
    {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};

// The value of a character reference's digits, or none when they are no number of an XML character.
std::optional<char32_t> CharacterReference(std::string_view ADigits, bool AHex) {
  if (ADigits.empty()) return std::nullopt;
  char32_t V = 0;
  for (const char C : ADigits) {
    unsigned D;
    if (C >= '0' && C <= '9')
      D = static_cast<unsigned>(C - '0');
    else if (AHex && C >= 'a' && C <= 'f')
      D = static_cast<unsigned>(C - 'a' + 10);
    else if (AHex && C >= 'A' && C <= 'F')
      D = static_cast<unsigned>(C - 'A' + 10);
    else
      return std::nullopt;
    V = V * (AHex ? 16 : 10) + D;
    if (V > LastCodePoint) return std::nullopt;  // stops before any overflow, however many digits follow
  }
  return V;
}

constexpr std::string_view DeclarationOpen = "<?xml";
constexpr std::size_t DeclarationNameOffset = 2;  // after "<?"

class TChecker : public pugi::xml_tree_walker {
public:
  TChecker(const char* AText, std::size_t ASize, bool ADeclared) : FText(AText), FSize(ASize), FDeclared(ADeclared) {}
  std::optional<TXmlFault> Fault;

private:
  const char* const FText;
  const std::size_t FSize;
  const bool FDeclared;  // the text starts with a declaration checked by its grammar
  bool FSawRoot = false;

  bool Fail(std::string AReason, const char* AAt, std::string_view AValueBefore = {}) {
    TXmlFault F;
    F.Reason = std::move(AReason);
    F.Offset = AAt >= FText && AAt <= FText + FSize ? static_cast<std::size_t>(AAt - FText) : 0;
    F.LinesAfterOffset = static_cast<std::size_t>(std::count(AValueBefore.begin(), AValueBefore.end(), '\n'));
    Fault = std::move(F);
    return false;
  }

  bool CheckName(const char* AName, const char* AWhat) {
    if (IsName(AName)) return true;
    return Fail(std::string("ungültiger Name ") + Quoted(AName) + " " + AWhat, AName);
  }

  // Resolves the references of the value AValue in place, which only ever shortens it, and refuses what
  // may not stand in it as it is: "<" in an attribute's value, "]]>" in text.
  bool ResolveReferences(const char* AValue, bool AInAttribute) {
    char* const Start = const_cast<char*>(AValue);  // the tree's strings lie in the parsed buffer
    const char* const Stops = AInAttribute ? "&<" : "&]";
    char* R = Start + std::strcspn(Start, Stops);
    if (!*R) return true;
    char* W = R;
    while (*R) {
      if (*R == '<')
        return Fail("Zeichen „<“ in einem Attributwert", Start, {Start, static_cast<std::size_t>(R - Start)});
      if (*R == ']') {
        if (R[1] == ']' && R[2] == '>')
          return Fail("„]]>“ im Text", Start, {Start, static_cast<std::size_t>(R - Start)});
        *W++ = *R++;
      } else if (*R == '&') {
        char* const Amp = R;
        const char* Semi = std::strchr(R, ';');
        const std::string_view Before(Start, static_cast<std::size_t>(Amp - Start));
        if (!Semi) return Fail("„&“ ohne Entitäts- oder Zeichenreferenz", Start, Before);
        const std::string_view Ref(R + 1, static_cast<std::size_t>(Semi - R - 1));
        if (Ref.starts_with('#')) {
          const bool Hex = Ref.size() > 1 && Ref[1] == 'x';
          const std::optional<char32_t> C = CharacterReference(Ref.substr(Hex ? 2 : 1), Hex);
          if (!C || !IsXmlChar(*C))
            return Fail(
                "Zeichenreferenz " + Quoted("&" + std::string(Ref) + ";") + " auf kein in XML erlaubtes Zeichen", Start,
                Before);
          W = PutUtf8(W, *C);
        } else {
          const auto* E = std::ranges::find(PredefinedEntities, Ref, &TPredefinedEntity::Name);
          if (E == std::end(PredefinedEntities)) {
            if (IsName(Ref))
              return Fail("nicht deklarierte Entität " + Quoted("&" + std::string(Ref) + ";"), Start, Before);
            return Fail("„&“ ohne Entitäts- oder Zeichenreferenz", Start, Before);
          }
          *W++ = E->Value;
        }
        R = const_cast<char*>(Semi) + 1;
      } else {
        *W++ = *R++;
      }
      const std::size_t Plain = std::strcspn(R, Stops);
      std::memmove(W, R, Plain);
      W += Plain;
      R += Plain;
    }
    *W = '\0';
    return true;
  }

  bool CheckAttributes(xml_node AElement) {
    constexpr std::size_t FewAttributes = 16;
    std::size_t Count = 0;
    for (pugi::xml_attribute A = AElement.first_attribute(); A; A = A.next_attribute()) {
      if (!CheckName(A.name(), "eines Attributs") || !ResolveReferences(A.value(), true)) return false;
      ++Count;
    }
    if (Count < 2) return true;
    if (Count <= FewAttributes) {
      for (pugi::xml_attribute A = AElement.first_attribute(); A; A = A.next_attribute())
        for (pugi::xml_attribute B = A.next_attribute(); B; B = B.next_attribute())
          if (std::strcmp(A.name(), B.name()) == 0) return Fail("Attribut " + Quoted(B.name()) + " doppelt", B.name());
      return true;
    }
    std::vector<const char*> Names;
    for (pugi::xml_attribute A = AElement.first_attribute(); A; A = A.next_attribute()) Names.push_back(A.name());
    std::ranges::sort(Names, [](const char* X, const char* Y) { return std::strcmp(X, Y) < 0; });
    for (std::size_t I = 1; I < Names.size(); ++I)
      if (std::strcmp(Names[I - 1], Names[I]) == 0) return Fail("Attribut " + Quoted(Names[I]) + " doppelt", Names[I]);
    return true;
  }

  bool for_each(xml_node& N) override {
    const bool TopLevel = depth() == 0;
    switch (N.type()) {
      case pugi::node_element:
        if (TopLevel) {
          if (FSawRoot) return Fail("mehr als ein Wurzelelement (" + Quoted(N.name()) + ")", N.name());
          FSawRoot = true;
        }
        return CheckName(N.name(), "eines Elements") && CheckAttributes(N);
      case pugi::node_pcdata:
      case pugi::node_cdata:
        if (TopLevel) {
          // The text starts with the white space before it, so its line is counted past that.
          const std::string_view T = N.value();
          return Fail(std::string(OutsideRoot), N.value(), T.substr(0, T.find_first_not_of(" \t\n")));
        }
        return N.type() == pugi::node_cdata || ResolveReferences(N.value(), false);
      case pugi::node_comment: {
        const std::string_view C = N.value();
        if (C.find("--") != std::string_view::npos || C.ends_with('-'))
          return Fail("„--“ in einem Kommentar", N.value());
        return true;
      }
      case pugi::node_pi:
        if (SameTextAscii(N.name(), "xml")) return Fail("XML-Deklaration nicht am Anfang der Datei", N.name());
        return CheckName(N.name(), "einer Verarbeitungsanweisung");
      case pugi::node_declaration:
        if (!FDeclared || N.name() != FText + DeclarationNameOffset)
          return Fail("XML-Deklaration nicht am Anfang der Datei", N.name());
        return true;
      case pugi::node_doctype:
        Fault = DoctypeAt(static_cast<std::size_t>(std::max(N.value(), FText) - FText));
        return false;
      default: return true;
    }
  }
};

// The XML declaration at the start, checked by its grammar: version, then encoding, then standalone,
// each with white space before it. Gives a reason when it is broken, and the encoding it names.
bool StartsWithDeclaration(std::string_view AText) {
  return AText.size() > DeclarationOpen.size() && AText.starts_with(DeclarationOpen) &&
         IsXmlSpace(AText[DeclarationOpen.size()]);
}

std::optional<std::string> DeclarationFault(std::string_view AText, std::string_view& AEncoding) {
  constexpr std::string_view Open = DeclarationOpen;
  if (!StartsWithDeclaration(AText)) return std::nullopt;
  const std::size_t End = AText.find("?>");
  if (End == std::string_view::npos) return "XML-Deklaration nicht abgeschlossen";
  std::string_view Rest = AText.substr(Open.size(), End - Open.size());
  const std::string Broken = "fehlerhafte XML-Deklaration";
  const auto SkipSpace = [&Rest] {
    const std::size_t N = std::min(Rest.find_first_not_of(" \t\r\n"), Rest.size());
    Rest.remove_prefix(N);
    return N > 0;
  };
  // One pseudo-attribute: name, "=", quoted value.
  const auto Pseudo = [&](std::string_view AName, std::string_view& AValue) {
    std::string_view Save = Rest;
    if (!SkipSpace() || !Rest.starts_with(AName)) {
      Rest = Save;
      return false;
    }
    Rest.remove_prefix(AName.size());
    SkipSpace();
    if (!Rest.starts_with('=')) return false;
    Rest.remove_prefix(1);
    SkipSpace();
    if (Rest.empty() || (Rest[0] != '"' && Rest[0] != '\'')) return false;
    const std::size_t Close = Rest.find(Rest[0], 1);
    if (Close == std::string_view::npos) return false;
    AValue = Rest.substr(1, Close - 1);
    Rest.remove_prefix(Close + 1);
    return true;
  };
  std::string_view Version, Encoding, Standalone;
  if (!Pseudo("version", Version) || Version.size() < 3 || !Version.starts_with("1.") ||
      Version.substr(2).find_first_not_of("0123456789") != std::string_view::npos)
    return Broken;
  if (Pseudo("encoding", Encoding)) {
    const bool Letters =
        !Encoding.empty() && ((Encoding[0] >= 'a' && Encoding[0] <= 'z') || (Encoding[0] >= 'A' && Encoding[0] <= 'Z'));
    if (!Letters || Encoding.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") !=
                        std::string_view::npos)
      return Broken;
    AEncoding = Encoding;
  }
  if (Pseudo("standalone", Standalone) && Standalone != "yes" && Standalone != "no") return Broken;
  SkipSpace();
  if (!Rest.empty()) return Broken;
  return std::nullopt;
}

// Where the prolog, after the declaration, comments, processing instructions and white space, holds a
// document type declaration.
std::optional<std::size_t> DoctypeInProlog(std::string_view AText) {
  std::size_t P = 0;
  for (;;) {
    while (P < AText.size() && IsXmlSpace(AText[P])) ++P;
    const std::string_view Rest = AText.substr(P);
    if (Rest.starts_with("<!DOCTYPE")) return P;
    std::size_t End = std::string_view::npos;
    if (Rest.starts_with("<!--"))
      End = Rest.find("-->", 4) == std::string_view::npos ? End : Rest.find("-->", 4) + 3;
    else if (Rest.starts_with("<?"))
      End = Rest.find("?>", 2) == std::string_view::npos ? End : Rest.find("?>", 2) + 2;
    if (End == std::string_view::npos) return std::nullopt;
    P += End;
  }
}

std::string PugiReason(pugi::xml_parse_status AStatus) {
  switch (AStatus) {
    case pugi::status_out_of_memory: return "zu wenig Arbeitsspeicher";
    case pugi::status_unrecognized_tag: return "unvollständiges oder unbekanntes Markup";
    case pugi::status_bad_pi: return "fehlerhafte Verarbeitungsanweisung oder XML-Deklaration";
    case pugi::status_bad_comment: return "fehlerhafter Kommentar";
    case pugi::status_bad_cdata: return "fehlerhafter CDATA-Abschnitt";
    case pugi::status_bad_doctype: return "fehlerhafte Dokumenttyp-Deklaration";
    case pugi::status_bad_pcdata: return "fehlerhafter Text";
    case pugi::status_bad_start_element: return "fehlerhafter Start-Tag";
    case pugi::status_bad_attribute: return "fehlerhaftes Attribut";
    case pugi::status_bad_end_element: return "fehlerhafter End-Tag";
    case pugi::status_end_element_mismatch:
      return "Start- und End-Tag passen nicht zusammen, oder ein Element ist nicht abgeschlossen";
    default: return "nicht lesbar";
  }
}

}  // namespace

std::optional<TXmlFault> ParseXmlInPlace(pugi::xml_document& ADoc, char* AText, std::size_t ASize, bool AAscii) {
  const std::string_view Text(AText, ASize);
  const bool Declared = StartsWithDeclaration(Text);  // read before the parse changes the text
  std::string_view Encoding;
  if (std::optional<std::string> Broken = DeclarationFault(Text, Encoding)) return NotWellFormed(*Broken, 0);
  if (!Encoding.empty() && !AAscii && !SameTextAscii(Encoding, "UTF-8"))
    return NotWellFormed(
        "die XML-Deklaration nennt die Kodierung " + Quoted(Encoding) + ", gelesen wird die Datei aber als UTF-8", 0);
  if (const std::optional<std::size_t> At = DoctypeInProlog(Text)) return DoctypeAt(*At);
  // pugixml would skip a byte-order mark here too; after the file's own one it is a character before the
  // root element.
  if (Text.starts_with(Utf8Bom)) return NotWellFormed(std::string(OutsideRoot), 0);

  // With the zero counted, pugixml ends the text there; else it would cut the last character of text
  // after the root element, hiding it.
  AText[ASize] = '\0';
  const pugi::xml_parse_result Parsed = ADoc.load_buffer_inplace(AText, ASize + 1, ParseOptions, pugi::encoding_utf8);
  if (!Parsed) {
    TXmlFault F = NotWellFormed(PugiReason(Parsed.status), static_cast<std::size_t>(Parsed.offset));
    F.OverBudget = Parsed.status == pugi::status_out_of_memory && TReadBudget::Exhausted();
    return F;
  }
  TChecker Check(AText, ASize, Declared);
  ADoc.traverse(Check);
  return Check.Fault;
}

}  // namespace eeb
