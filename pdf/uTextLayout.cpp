#include "pdf/uTextLayout.h"

#include <cstdint>
#include <utility>

#include "eeb/uUtf8.h"
#include "pdf/uWin1252.h"

namespace eeb {

namespace {

// Advance widths in 1/1000 em of each Windows-1252 byte (/WinAnsiEncoding), regular and bold, taken from
// Adobe's Core14 AFM files Helvetica.afm and Helvetica-Bold.afm (the metrics every PDF reader uses for these standard
// fonts); the euro sign as 556 as readers add it. Readers show the unused codes above the space
// (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D) as the bullet (350); control bytes have no glyph: 0.
struct TGlyphWidths {
  std::uint16_t Regular, Bold;
};
constexpr TGlyphWidths GlyphWidths[256] = {
    {0, 0},      {0, 0},       {0, 0},     {0, 0},     {0, 0},       {0, 0},       {0, 0},       {0, 0},        // 0x00
    {0, 0},      {0, 0},       {0, 0},     {0, 0},     {0, 0},       {0, 0},       {0, 0},       {0, 0},        // 0x08
    {0, 0},      {0, 0},       {0, 0},     {0, 0},     {0, 0},       {0, 0},       {0, 0},       {0, 0},        // 0x10
    {0, 0},      {0, 0},       {0, 0},     {0, 0},     {0, 0},       {0, 0},       {0, 0},       {0, 0},        // 0x18
    {278, 278},  {278, 333},   {355, 474}, {556, 556}, {556, 556},   {889, 889},   {667, 722},   {191, 238},    // 0x20
    {333, 333},  {333, 333},   {389, 389}, {584, 584}, {278, 278},   {333, 333},   {278, 278},   {278, 278},    // 0x28
    {556, 556},  {556, 556},   {556, 556}, {556, 556}, {556, 556},   {556, 556},   {556, 556},   {556, 556},    // 0x30
    {556, 556},  {556, 556},   {278, 333}, {278, 333}, {584, 584},   {584, 584},   {584, 584},   {556, 611},    // 0x38
    {1015, 975}, {667, 722},   {667, 722}, {722, 722}, {722, 722},   {667, 667},   {611, 611},   {778, 778},    // 0x40
    {722, 722},  {278, 278},   {500, 556}, {667, 722}, {556, 611},   {833, 833},   {722, 722},   {778, 778},    // 0x48
    {667, 667},  {778, 778},   {722, 722}, {667, 667}, {611, 611},   {722, 722},   {667, 667},   {944, 944},    // 0x50
    {667, 667},  {667, 667},   {611, 611}, {278, 333}, {278, 278},   {278, 333},   {469, 584},   {556, 556},    // 0x58
    {333, 333},  {556, 556},   {556, 611}, {500, 556}, {556, 611},   {556, 556},   {278, 333},   {556, 611},    // 0x60
    {556, 611},  {222, 278},   {222, 278}, {500, 556}, {222, 278},   {833, 889},   {556, 611},   {556, 611},    // 0x68
    {556, 611},  {556, 611},   {333, 389}, {500, 556}, {278, 333},   {556, 611},   {500, 556},   {722, 778},    // 0x70
    {500, 556},  {500, 556},   {500, 500}, {334, 389}, {260, 280},   {334, 389},   {584, 584},   {350, 350},    // 0x78
    {556, 556},  {350, 350},   {222, 278}, {556, 556}, {333, 500},   {1000, 1000}, {556, 556},   {556, 556},    // 0x80
    {333, 333},  {1000, 1000}, {667, 667}, {333, 333}, {1000, 1000}, {350, 350},   {611, 611},   {350, 350},    // 0x88
    {350, 350},  {222, 278},   {222, 278}, {333, 500}, {333, 500},   {350, 350},   {556, 556},   {1000, 1000},  // 0x90
    {333, 333},  {1000, 1000}, {500, 556}, {333, 333}, {944, 944},   {350, 350},   {500, 500},   {667, 667},    // 0x98
    {278, 278},  {333, 333},   {556, 556}, {556, 556}, {556, 556},   {556, 556},   {260, 280},   {556, 556},    // 0xA0
    {333, 333},  {737, 737},   {370, 370}, {556, 556}, {584, 584},   {333, 333},   {737, 737},   {333, 333},    // 0xA8
    {400, 400},  {584, 584},   {333, 333}, {333, 333}, {333, 333},   {556, 611},   {537, 556},   {278, 278},    // 0xB0
    {333, 333},  {333, 333},   {365, 365}, {556, 556}, {834, 834},   {834, 834},   {834, 834},   {611, 611},    // 0xB8
    {667, 722},  {667, 722},   {667, 722}, {667, 722}, {667, 722},   {667, 722},   {1000, 1000}, {722, 722},    // 0xC0
    {667, 667},  {667, 667},   {667, 667}, {667, 667}, {278, 278},   {278, 278},   {278, 278},   {278, 278},    // 0xC8
    {722, 722},  {722, 722},   {778, 778}, {778, 778}, {778, 778},   {778, 778},   {778, 778},   {584, 584},    // 0xD0
    {778, 778},  {722, 722},   {722, 722}, {722, 722}, {722, 722},   {667, 667},   {667, 667},   {611, 611},    // 0xD8
    {556, 556},  {556, 556},   {556, 556}, {556, 556}, {556, 556},   {556, 556},   {889, 889},   {500, 556},    // 0xE0
    {556, 556},  {556, 556},   {556, 556}, {556, 556}, {278, 278},   {278, 278},   {278, 278},   {278, 278},    // 0xE8
    {556, 611},  {556, 611},   {556, 611}, {556, 611}, {556, 611},   {556, 611},   {556, 611},   {584, 584},    // 0xF0
    {611, 611},  {556, 611},   {556, 611}, {556, 611}, {556, 611},   {500, 556},   {556, 611},   {500, 556},    // 0xF8
};

constexpr double UnitsPerEm = 1000;

std::uint16_t WidthOf(char AByte, TPdfFont AFont) {
  const TGlyphWidths& G = GlyphWidths[static_cast<unsigned char>(AByte)];
  return AFont == TPdfFont::pfHelveticaBold ? G.Bold : G.Regular;
}

// Lays out one line of the converted text, W[AFrom, ATo), into pieces of the source.
class TLineWrapper {
public:
  TLineWrapper(std::string_view ASource, TPdfFont AFont, int ASize, double AFirstWidth, double ARestWidth)
      : Source(ASource), Font(AFont), Size(ASize), FirstWidth(AFirstWidth), RestWidth(ARestWidth) {
    if (IsPrintableAscii(ASource)) {
      W = ASource;  // each byte stands for itself, at its own offset
      return;
    }
    W = Utf8ToWin1252(ASource, Offsets);
    Offsets.push_back(ASource.size());
  }

  std::vector<std::string> Run() {
    std::size_t Start = 0;
    for (;;) {
      std::size_t End = Start;
      while (End < W.size() && W[End] != '\r' && W[End] != '\n') ++End;
      Wrap(Start, End);
      if (End == W.size()) break;
      Start = End + (W.compare(End, 2, "\r\n") == 0 ? 2 : 1);
    }
    return std::move(Lines);
  }

private:
  bool Fits(double AUnits) const { return AUnits * Size / UnitsPerEm <= (Lines.empty() ? FirstWidth : RestWidth); }
  std::size_t SourceOffset(std::size_t APos) const { return Offsets.empty() ? APos : Offsets[APos]; }
  void Emit(std::size_t AFrom, std::size_t ATo) {
    Lines.emplace_back(Source.substr(SourceOffset(AFrom), SourceOffset(ATo) - SourceOffset(AFrom)));
  }
  void Wrap(std::size_t APos, std::size_t AEnd) {
    for (;;) {
      double Units = 0;
      std::size_t Fit = APos;
      while (Fit < AEnd && Fits(Units + WidthOf(W[Fit], Font))) Units += WidthOf(W[Fit++], Font);
      if (Fit == AEnd) return Emit(APos, AEnd);
      // Break at the last space that leaves some text on this line, else cut the word at the edge.
      std::size_t Cut = Fit;
      while (Cut > APos && W[Cut] != ' ') --Cut;
      std::size_t LineEnd = Cut;
      while (LineEnd > APos && W[LineEnd - 1] == ' ') --LineEnd;
      if (LineEnd == APos) {
        LineEnd = Cut = Fit > APos ? Fit : APos + 1;
      } else {
        while (Cut < AEnd && W[Cut] == ' ') ++Cut;
      }
      Emit(APos, LineEnd);
      if (Cut == AEnd) return;
      APos = Cut;
    }
  }

  std::string_view Source;
  TPdfFont Font;
  int Size;
  double FirstWidth, RestWidth;
  std::string W;                     // the source as written
  std::vector<std::size_t> Offsets;  // where each byte of W comes from in the source, and its end; none: the same
  std::vector<std::string> Lines;
};

}  // namespace

double TextWidth(std::string_view AUtf8, TPdfFont AFont, int ASize) {
  double Units = 0;
  for (const char C : Utf8ToWin1252(AUtf8)) Units += WidthOf(C, AFont);
  return Units * ASize / UnitsPerEm;
}

std::vector<std::string> WrapText(std::string_view AUtf8, TPdfFont AFont, int ASize, double AFirstWidth,
                                  double ARestWidth) {
  return TLineWrapper(AUtf8, AFont, ASize, AFirstWidth, ARestWidth).Run();
}

}  // namespace eeb
