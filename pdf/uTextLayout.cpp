#include "pdf/uTextLayout.h"

#include <cstdint>
#include <utility>

#include "pdf/uWin1252.h"

namespace eeb {

namespace {

// Advance widths in 1/1000 em of each Windows-1252 byte (/WinAnsiEncoding), taken from Adobe's Core14
// AFM files Helvetica.afm and Helvetica-Bold.afm (the metrics every PDF reader uses for these standard
// fonts); the euro sign as 556 as readers add it. Readers show the unused codes above the space
// (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D) as the bullet (350); control bytes have no glyph: 0.
constexpr std::uint16_t HelveticaWidths[256] = {
    0,    0,   0,   0,   0,   0,    0,    0,    0,   0,    0,   0,   0,    0,   0,   0,    // 0x00
    0,    0,   0,   0,   0,   0,    0,    0,    0,   0,    0,   0,   0,    0,   0,   0,    // 0x10
    278,  278, 355, 556, 556, 889,  667,  191,  333, 333,  389, 584, 278,  333, 278, 278,  // 0x20
    556,  556, 556, 556, 556, 556,  556,  556,  556, 556,  278, 278, 584,  584, 584, 556,  // 0x30
    1015, 667, 667, 722, 722, 667,  611,  778,  722, 278,  500, 667, 556,  833, 722, 778,  // 0x40
    667,  778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 278, 278,  278, 469, 556,  // 0x50
    333,  556, 556, 500, 556, 556,  278,  556,  556, 222,  222, 500, 222,  833, 556, 556,  // 0x60
    556,  556, 333, 500, 278, 556,  500,  722,  500, 500,  500, 334, 260,  334, 584, 350,  // 0x70
    556,  350, 222, 556, 333, 1000, 556,  556,  333, 1000, 667, 333, 1000, 350, 611, 350,  // 0x80
    350,  222, 222, 333, 333, 350,  556,  1000, 333, 1000, 500, 333, 944,  350, 500, 667,  // 0x90
    278,  333, 556, 556, 556, 556,  260,  556,  333, 737,  370, 556, 584,  333, 737, 333,  // 0xA0
    400,  584, 333, 333, 333, 556,  537,  278,  333, 333,  365, 556, 834,  834, 834, 611,  // 0xB0
    667,  667, 667, 667, 667, 667,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278,  // 0xC0
    722,  722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611,  // 0xD0
    556,  556, 556, 556, 556, 556,  889,  500,  556, 556,  556, 556, 278,  278, 278, 278,  // 0xE0
    556,  556, 556, 556, 556, 556,  556,  584,  611, 556,  556, 556, 556,  500, 556, 500,  // 0xF0
};
constexpr std::uint16_t HelveticaBoldWidths[256] = {
    0,   0,   0,   0,   0,   0,    0,    0,    0,   0,    0,   0,   0,    0,   0,   0,    // 0x00
    0,   0,   0,   0,   0,   0,    0,    0,    0,   0,    0,   0,   0,    0,   0,   0,    // 0x10
    278, 333, 474, 556, 556, 889,  722,  238,  333, 333,  389, 584, 278,  333, 278, 278,  // 0x20
    556, 556, 556, 556, 556, 556,  556,  556,  556, 556,  333, 333, 584,  584, 584, 611,  // 0x30
    975, 722, 722, 722, 722, 667,  611,  778,  722, 278,  556, 722, 611,  833, 722, 778,  // 0x40
    667, 778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 333, 278,  333, 584, 556,  // 0x50
    333, 556, 611, 556, 611, 556,  333,  611,  611, 278,  278, 556, 278,  889, 611, 611,  // 0x60
    611, 611, 389, 556, 333, 611,  556,  778,  556, 556,  500, 389, 280,  389, 584, 350,  // 0x70
    556, 350, 278, 556, 500, 1000, 556,  556,  333, 1000, 667, 333, 1000, 350, 611, 350,  // 0x80
    350, 278, 278, 500, 500, 350,  556,  1000, 333, 1000, 556, 333, 944,  350, 500, 667,  // 0x90
    278, 333, 556, 556, 556, 556,  280,  556,  333, 737,  370, 556, 584,  333, 737, 333,  // 0xA0
    400, 584, 333, 333, 333, 611,  556,  278,  333, 333,  365, 556, 834,  834, 834, 611,  // 0xB0
    722, 722, 722, 722, 722, 722,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278,  // 0xC0
    722, 722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611,  // 0xD0
    556, 556, 556, 556, 556, 556,  889,  556,  556, 556,  556, 556, 278,  278, 278, 278,  // 0xE0
    611, 611, 611, 611, 611, 611,  611,  584,  611, 611,  611, 611, 611,  556, 611, 556,  // 0xF0
};

constexpr double UnitsPerEm = 1000;

const std::uint16_t* WidthsOf(TPdfFont AFont) {
  return AFont == TPdfFont::pfHelveticaBold ? HelveticaBoldWidths : HelveticaWidths;
}

// Lays out one line of the converted text, W[AFrom, ATo), into pieces of the source.
class TLineWrapper {
public:
  TLineWrapper(std::string_view ASource, TPdfFont AFont, int ASize, double AFirstWidth, double ARestWidth)
      : Source(ASource), Widths(WidthsOf(AFont)), Size(ASize), FirstWidth(AFirstWidth), RestWidth(ARestWidth) {
    W = Utf8ToWin1252(ASource, Offsets);
    Offsets.push_back(ASource.size());
  }

  std::vector<std::string> Run() {
    std::size_t Start = 0;
    for (;;) {
      std::size_t End = W.find_first_of("\r\n", Start);
      if (End == std::string::npos) End = W.size();
      Wrap(Start, End);
      if (End == W.size()) break;
      Start = End + (W.compare(End, 2, "\r\n") == 0 ? 2 : 1);
    }
    return std::move(Lines);
  }

private:
  bool Fits(double AUnits) const { return AUnits * Size / UnitsPerEm <= (Lines.empty() ? FirstWidth : RestWidth); }
  void Emit(std::size_t AFrom, std::size_t ATo) {
    Lines.emplace_back(Source.substr(Offsets[AFrom], Offsets[ATo] - Offsets[AFrom]));
  }
  void Wrap(std::size_t APos, std::size_t AEnd) {
    for (;;) {
      double Units = 0;
      std::size_t Fit = APos;
      while (Fit < AEnd && Fits(Units + Widths[static_cast<unsigned char>(W[Fit])]))
        Units += Widths[static_cast<unsigned char>(W[Fit++])];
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
  const std::uint16_t* Widths;
  int Size;
  double FirstWidth, RestWidth;
  std::string W;                     // the source as written
  std::vector<std::size_t> Offsets;  // where each byte of W comes from in the source, and its end
  std::vector<std::string> Lines;
};

}  // namespace

double TextWidth(std::string_view AUtf8, TPdfFont AFont, int ASize) {
  const std::uint16_t* Widths = WidthsOf(AFont);
  double Units = 0;
  for (const char C : Utf8ToWin1252(AUtf8)) Units += Widths[static_cast<unsigned char>(C)];
  return Units * ASize / UnitsPerEm;
}

std::vector<std::string> WrapText(std::string_view AUtf8, TPdfFont AFont, int ASize, double AFirstWidth,
                                  double ARestWidth) {
  return TLineWrapper(AUtf8, AFont, ASize, AFirstWidth, ARestWidth).Run();
}

}  // namespace eeb
