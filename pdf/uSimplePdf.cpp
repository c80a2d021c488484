#include "pdf/uSimplePdf.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "eeb/uFileOutput.h"
#include "eeb/uUtf8.h"
#include "pdf/uWin1252.h"

namespace eeb {

namespace {

const std::string CrLf = "\r\n";

// "%.2f" with a point, whatever locale the process runs under, appended to AOut.
void AppendFixed2(std::string& AOut, double AValue) {
  char Buf[400];  // room for the largest double written out in full
  // Most coordinates are whole points, written exactly without the general conversion.
  constexpr double WholeLimit = 1e15;
  if (AValue >= 0 && AValue < WholeLimit && AValue == std::trunc(AValue) && !std::signbit(AValue)) {
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, static_cast<long long>(AValue));
    AOut.append(Buf, R.ptr).append(".00");
    return;
  }
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, AValue, std::chars_format::fixed, 2);
  AOut.append(Buf, R.ptr);
}

// A character as UTF-16BE in hex: one unit, or a surrogate pair beyond the first plane.
void AppendUtf16Hex(std::string& AOut, char32_t C) {
  static const char Hex[] = "0123456789ABCDEF";
  constexpr int UnitBits = 16, HexDigitBits = 4, PairBits = 10;
  const auto Unit = [&](char32_t U) {
    for (int Shift = UnitBits - HexDigitBits; Shift >= 0; Shift -= HexDigitBits) AOut += Hex[(U >> Shift) & 0xF];
  };
  constexpr char32_t FirstBeyondPlane0 = 0x10000, HighSurrogate = 0xD800, LowSurrogate = 0xDC00;
  if (C < FirstBeyondPlane0) return Unit(C);
  const char32_t Rest = C - FirstBeyondPlane0;
  Unit(HighSurrogate + (Rest >> PairBits));
  Unit(LowSurrogate + (Rest & ((1u << PairBits) - 1)));
}

std::string Offset10(std::size_t AValue) {
  std::string S = std::to_string(AValue);
  return std::string(S.size() < 10 ? 10 - S.size() : 0, '0') + S;
}

// S inside a string literal: backslashes and brackets escaped.
void AppendEscaped(std::string& AOut, std::string_view S) {
  AOut.reserve(AOut.size() + S.size());
  std::size_t From = 0;  // the text up to a special character goes in as one piece
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (S[I] != '\\' && S[I] != '(' && S[I] != ')') continue;
    AOut.append(S.substr(From, I - From)).append(1, '\\');
    From = I;
  }
  AOut.append(S.substr(From));
}

}  // namespace

TSimplePdf::TSimplePdf() : FPagesContent(1) {}

TSimplePdf::~TSimplePdf() = default;

std::string TSimplePdf::EscapePdfString(const std::string& S) {
  std::string R;
  AppendEscaped(R, S);
  return R;
}

// Plain ASCII as a literal; anything else as UTF-16BE with byte-order mark, the one form every reader
// takes for text beyond the Latin letters. A broken UTF-8 sequence becomes the replacement character.
std::string TSimplePdf::TextString(const std::string& S) {
  if (IsPrintableAscii(S)) return "(" + EscapePdfString(S) + ")";
  constexpr char32_t ReplacementCharacter = U'\uFFFD';
  std::string R = "<FEFF";
  for (std::size_t I = 0; I < S.size();) {
    const TUtf8Sequence Seq = DecodeUtf8At(S, I);
    AppendUtf16Hex(R, Seq.Valid ? Seq.CodePoint : ReplacementCharacter);
    I += Seq.Length;
  }
  return R + ">";
}

std::string TSimplePdf::InformationDictionary() const {
  std::string D = "<<";
  const std::pair<const char*, const std::string*> Entries[] = {{"/Title", &FInformation->Title},
                                                                {"/Creator", &FInformation->Creator},
                                                                {"/Producer", &FInformation->Producer},
                                                                {"/CreationDate", &FInformation->CreationDate}};
  for (const auto& [Key, Value] : Entries)
    if (!Value->empty()) D += std::string(" ") + Key + " " + TextString(*Value);
  return D + " >>";
}

void TSimplePdf::AddTextLine(const char* AFont, double& AY, double AX, const std::string& AText, int ASize) {
  // Appended piece by piece: a chain that starts with a literal makes GCC warn of overlapping copies.
  std::string& Op = FPagesContent.back();
  Op += "BT /";
  Op += AFont;
  Op += ' ';
  Op += std::to_string(ASize);
  Op += " Tf ";
  AppendFixed2(Op, AX);
  Op += ' ';
  AppendFixed2(Op, AY);
  Op += " Td (";
  // The code page's bytes, one per character; it keeps the brackets and the backslash as they are.
  if (IsPrintableAscii(AText))
    AppendEscaped(Op, AText);
  else
    AppendEscaped(Op, Utf8ToWin1252(AText));
  Op += ") Tj ET";
  Op += CrLf;
  AY -= ASize + LineGap;
}

void TSimplePdf::AddLine(double& AY, double AX, const std::string& AText, int ASize) {
  AddTextLine("F1", AY, AX, AText, ASize);
}

void TSimplePdf::AddBoldLine(double& AY, double AX, const std::string& AText, int ASize) {
  AddTextLine("F2", AY, AX, AText, ASize);
}

void TSimplePdf::AddBox(double X, double Y, double W, double H) {
  std::string& Op = FPagesContent.back();
  for (const double V : {X, Y, W, H}) {
    AppendFixed2(Op, V);
    Op += ' ';
  }
  Op.append("re S").append(CrLf);
}

void TSimplePdf::NewPage() { FPagesContent.emplace_back(); }

void TSimplePdf::SetInformation(TPdfInformation AInformation) { FInformation = std::move(AInformation); }

const std::string& TSimplePdf::PageContent(std::size_t APage) const { return FPagesContent[APage]; }

// Objects: 1 and 2 the fonts, then content stream and page for each page in turn, then the page tree
// and the catalog; a one-page file thus has the numbers 1 to 6. The information dictionary, if any,
// comes last.
std::string TSimplePdf::Bytes() const {
  std::vector<std::string> Objects;
  const auto AddObject = [&Objects](std::string S) {
    Objects.push_back(std::move(S));
    return static_cast<int>(Objects.size());
  };
  const int Font1Obj = AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int Font2Obj =
      AddObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  const auto Ref = [](int N) { return std::to_string(N) + " 0 R"; };
  const int PageCount = static_cast<int>(FPagesContent.size());
  const int PagesObj = 2 * PageCount + 3;
  std::string Kids;
  for (std::size_t Page = 0; Page < FPagesContent.size(); ++Page) {
    const std::string& Content = PageContent(Page);
    std::string Stream = "<< /Length " + std::to_string(Content.size()) + " >>" + CrLf + "stream" + CrLf;
    const int ContentObj = AddObject(std::move(Stream.append(Content).append("endstream")));
    const int PageObj = AddObject("<< /Type /Page /Parent " + Ref(PagesObj) + " /MediaBox [0 0 595 842] " +
                                  "/Resources << /Font << /F1 " + Ref(Font1Obj) + " /F2 " + Ref(Font2Obj) + " >> >> " +
                                  "/Contents " + Ref(ContentObj) + " >>");
    if (!Kids.empty()) Kids += ' ';
    Kids += Ref(PageObj);
  }
  AddObject("<< /Type /Pages /Kids [" + Kids + "] /Count " + std::to_string(PageCount) + " >>");
  const int CatalogObj = AddObject("<< /Type /Catalog /Pages " + Ref(PagesObj) + " >>");
  const std::string InfoEntry = FInformation ? " /Info " + Ref(AddObject(InformationDictionary())) : "";

  // The whole file is built in memory; offsets are byte counts of what precedes them.
  constexpr std::size_t ObjectFrame = 40, Trailer = 128;  // "N 0 obj", "endobj", its xref line; the end
  std::size_t Estimate = Trailer;
  for (const std::string& Object : Objects) Estimate += Object.size() + ObjectFrame;
  std::string File;
  File.reserve(Estimate);
  File.append("%PDF-1.4").append(CrLf);
  std::vector<std::size_t> Offsets;
  Offsets.reserve(Objects.size());
  for (std::size_t K = 0; K < Objects.size(); ++K) {
    Offsets.push_back(File.size());
    File.append(std::to_string(K + 1)).append(" 0 obj").append(CrLf).append(Objects[K]);
    File.append(CrLf).append("endobj").append(CrLf);
  }
  const std::size_t XrefOffset = File.size();
  const std::string Size = std::to_string(Objects.size() + 1);
  File += "xref" + CrLf + "0 " + Size + CrLf + "0000000000 65535 f" + CrLf;
  for (const std::size_t Offset : Offsets) File += Offset10(Offset) + " 00000 n" + CrLf;
  File += "trailer" + CrLf + "<< /Size " + Size + " /Root " + Ref(CatalogObj) + InfoEntry + " >>" + CrLf;
  File += "startxref" + CrLf + std::to_string(XrefOffset) + CrLf + "%%EOF";
  return File;
}

void TSimplePdf::SaveToFile(const std::string& AFileName) { WriteFileCreatingFolders(AFileName, Bytes()); }

}  // namespace eeb
