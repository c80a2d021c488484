#include "eeb/uXJustizText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "eeb/uEEBErrors.h"
#include "eeb/uUtf8.h"

namespace eeb {

namespace {

// Typographic characters and their plain forms, used where the element's type lacks the character.
// Text pasted from word processors and mail programs is full of them.
struct TPlainForm {
  char32_t Char;
  const char* Plain;
};
constexpr TPlainForm PlainForms[] = {
    {0x201E, "\""},   {0x201C, "\""},   {0x201D, "\""}, {0x2033, "\""},  // „ “ ” ″
    {0x201A, "'"},    {0x2018, "'"},    {0x2019, "'"},  {0x2032, "'"},   // ‚ ‘ ’ ′
    {0x2013, "-"},    {0x2014, "-"},    {0x2012, "-"},  {0x2212, "-"},   // – — ‒ −
    {0x2010, "-"},    {0x2011, "-"},                                     // hyphen, no-break hyphen
    {0x2026, "..."},                                                     // …
    {0x2022, "-"},    {0x00B7, "-"},                                     // • ·
    {0x0009, " "},                                                       // tab
    {0x00A0, " "},    {0x1680, " "},    {0x2000, " "},  {0x2001, " "},  {0x2002, " "}, {0x2003, " "},
    {0x2004, " "},    {0x2005, " "},    {0x2006, " "},  {0x2007, " "},  {0x2008, " "}, {0x2009, " "},
    {0x200A, " "},    {0x202F, " "},    {0x205F, " "},  {0x3000, " "},  // no-break and other spaces
    {0x00AD, ""},     {0x200B, ""},     {0x200C, ""},   {0x200D, ""},   {0x2060, ""},  {0xFEFF, ""},
    {0x2028, "\r\n"}, {0x2029, "\r\n"},  // line and paragraph separator
};

// The longest sequence of characters the datatypes allow as one unit (a letter with combining marks).
constexpr std::size_t LongestDinSequence = 4;

const TPlainForm* PlainFormOf(char32_t C) {
  for (const TPlainForm& F : PlainForms)
    if (F.Char == C) return &F;
  return nullptr;
}

struct TChar {
  char32_t Code;
  std::string_view Bytes;  // as written; a space for what XML cannot carry
};

std::vector<TChar> Characters(std::string_view AText) {
  std::vector<TChar> R;
  R.reserve(AText.size());
  for (std::size_t I = 0; I < AText.size();) {
    const TXmlChar X = XmlCharAt(AText, I);
    R.push_back({X.CodePoint, X.Carried ? AText.substr(I, X.Length) : std::string_view(" ")});
    I += X.Length;
  }
  return R;
}

bool IsLineBreak(std::string_view AText) { return AText == "\r" || AText == "\n" || AText == "\r\n"; }
bool IsSpaceOrTab(std::string_view AText) { return AText == " " || AText == "\t"; }

// In a type without line breaks: each run of breaks with its blanks becomes ", ", at the ends nothing.
std::string JoinLines(const std::vector<std::string_view>& APieces) {
  std::string R;
  bool PendingBreak = false;
  for (std::size_t I = 0; I < APieces.size(); ++I) {
    if (IsLineBreak(APieces[I])) {
      while (!R.empty() && (R.back() == ' ' || R.back() == '\t')) R.pop_back();
      PendingBreak = true;
      continue;
    }
    if (PendingBreak && IsSpaceOrTab(APieces[I])) continue;
    if (PendingBreak && !R.empty()) R += ", ";
    PendingBreak = false;
    R += APieces[I];
  }
  return R;
}

std::string CodePointName(char32_t C) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "U+%04X", static_cast<unsigned>(C));
  return Buf;
}

// The first character that no unit of the type covers, found by taking the longest unit at each step.
[[noreturn]] void RefuseCharacter(const std::string& AText, TDinType AType, std::string_view AWhere) {
  const std::vector<TChar> Chars = Characters(AText);
  std::size_t I = 0;
  while (I < Chars.size()) {
    std::size_t Taken = 0;
    for (std::size_t K = std::min(LongestDinSequence, Chars.size() - I); K > 0 && Taken == 0; --K) {
      std::string Unit;
      for (std::size_t J = I; J < I + K; ++J) Unit += Chars[J].Bytes;
      if (IsDinTypeValue(Unit, AType)) Taken = K;
    }
    if (Taken == 0) break;
    I += Taken;
  }
  const TChar Bad = I < Chars.size() ? Chars[I] : Chars.front();
  throw EEEBServiceError("Das Zeichen „" + std::string(Bad.Bytes) + "“ (" + CodePointName(Bad.Code) + ") " +
                             std::string(AWhere) + " ist im XJustiz-Zeichensatz (DIN 91379) nicht zulässig.",
                         TEEBErrorKind::ekCharacterNotAllowed);
}

// Each character outside the type by its plain form, the line breaks as the type needs them.
std::string InPlainForms(std::string_view AText, TDinType AType) {
  const bool KeepsLineBreaks = AType == TDinType::dtC;
  std::vector<std::string_view> Pieces;
  for (const TChar& C : Characters(AText)) {
    const TPlainForm* Plain = PlainFormOf(C.Code);
    if (Plain && !IsDinTypeValue(C.Bytes, AType))
      Pieces.push_back(Plain->Plain);
    else
      Pieces.push_back(C.Bytes);
  }
  if (!KeepsLineBreaks) return JoinLines(Pieces);
  std::string R;
  for (std::string_view P : Pieces) R += P;
  return R;
}

}  // namespace

std::string FitToDinType(std::string_view AText, TDinType AType, std::string_view AWhere) {
  // Printable ASCII has nothing to fit: no character XML cannot carry, no typographic one, no line break.
  const std::string R = IsPrintableAscii(AText) ? std::string(AText) : InPlainForms(AText, AType);
  if (!R.empty() && !IsDinTypeValue(R, AType)) RefuseCharacter(R, AType, AWhere);
  return R;
}

void FitToReturnMessage(TEEBRequestData& AData, TEEBCreateOptions& AOptions) {
  // In the order the message writes them, so the first fault in the file is the one reported.
  if (AData.EmpfaengerHin.Kind == TEEBPartnerKind::epSonstige)
    AData.EmpfaengerHin.Value =
        FitToDinType(AData.EmpfaengerHin.Value, TDinType::dtD, "in der Bezeichnung des Empfängers der Nachricht");
  AData.AktenzeichenEmpfaengerHin =
      FitToDinType(AData.AktenzeichenEmpfaengerHin, TDinType::dtC, "im Aktenzeichen des Empfängers der Nachricht");
  if (AData.AbsenderHin.Kind == TEEBPartnerKind::epSonstige)
    AData.AbsenderHin.Value =
        FitToDinType(AData.AbsenderHin.Value, TDinType::dtD, "in der Bezeichnung des Absenders der Nachricht");
  AData.AktenzeichenAbsenderHin =
      FitToDinType(AData.AktenzeichenAbsenderHin, TDinType::dtC, "im Aktenzeichen des Absenders der Nachricht");
  if (!AOptions.Accepted)
    AOptions.RejectionText = FitToDinType(AOptions.RejectionText, TDinType::dtC, "in der Begründung der Ablehnung");
}

}  // namespace eeb
