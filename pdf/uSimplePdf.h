#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eeb {

// The document's properties as a reader or a document management system lists them; an empty text
// is left out.
struct TPdfInformation {
  std::string Title, Creator, Producer;
  std::string CreationDate;  // in the PDF's own form, "D:20261216143000+01'00'"
};

// Writes an A4 PDF 1.4 of text lines (Helvetica, Helvetica-Bold) and stroked boxes, one page unless
// NewPage is called.
class TSimplePdf {
public:
  TSimplePdf();
  virtual ~TSimplePdf();
  TSimplePdf(const TSimplePdf&) = delete;
  TSimplePdf& operator=(const TSimplePdf&) = delete;

  // From a line's font size to the next line's baseline.
  static constexpr int LineGap = 5;

  // Draws a line with its baseline starting at (AX, AY), then lowers AY by ASize + LineGap.
  void AddLine(double& AY, double AX, const std::string& AText, int ASize);
  void AddBoldLine(double& AY, double AX, const std::string& AText, int ASize);
  void AddBox(double X, double Y, double W, double H);
  // Further drawing goes onto a new page after the ones so far.
  void NewPage();
  // The file gets an information dictionary, its last object; without this call it has none.
  void SetInformation(TPdfInformation AInformation);
  // The whole file as bytes.
  std::string Bytes() const;
  // Creates the folder part of AFileName and replaces the file with Bytes() as a whole.
  void SaveToFile(const std::string& AFileName);

private:
  static std::string EscapePdfString(const std::string& S);
  static std::string TextString(const std::string& S);
  std::string InformationDictionary() const;
  const std::string& PageContent(std::size_t APage) const;
  void AddTextLine(const char* AFont, double& AY, double AX, const std::string& AText, int ASize);

  // Per page, its operator lines in drawing order, each ended by CR LF; texts in the code page's bytes,
  // so the stream length counts the bytes as they stand in the file.
  std::vector<std::string> FPagesContent;
  std::optional<TPdfInformation> FInformation;
};

}  // namespace eeb
