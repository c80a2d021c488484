#include "eeb/uEEBReport.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileOutput.h"
#include "eeb/uText.h"
#include "eeb/uVersion.h"
#include "eeb/uXJustiz.h"
#include "eeb/uCodeList.h"
#include "pdf/uSimplePdf.h"
#include "pdf/uTextLayout.h"
#include "pdf/uWin1252.h"

namespace eeb {

namespace {

// Page geometry in points from the bottom left of the A4 page.
constexpr double TitleX = 50, TitleY = 800;
constexpr int TitleSize = 16, HeadingSize = 11, TextSize = 10;
constexpr double BoxLeft = 45, BoxWidth = 505;
constexpr double TextX = 60;
constexpr double TextRight = 540;  // right margin: no text reaches further
constexpr double TextWidthInBox = TextRight - TextX;
constexpr double FirstBoxTop = 765;  // of the message box, and of the first box on every later page
// Heading baselines below their box's top: a continued box's, and each section's own.
constexpr double HeadingDrop = 30;
constexpr double MessageHeadingDrop = HeadingDrop, DeclarationHeadingDrop = 35, DocumentsHeadingDrop = 31;
constexpr double MessageBoxHeight = 190, DeclarationBoxHeight = 130;  // at the least; they grow with content
constexpr double BoxGap = 15;                                         // from one box's bottom to the next top
constexpr double ContentPadding = 19;  // from the last baseline to the bottom of a box it fills
constexpr double LowestBaseline = 200;
constexpr double LowestBoxBottom = 165;  // the footer lies below
constexpr double FooterX = 50, FooterY = 120;
// The footer's fourth line, below the answer's id, for the note on characters shown simplified.
constexpr double NoteY = 75;

constexpr double HeadingStep = HeadingSize + TSimplePdf::LineGap, LineStep = TextSize + TSimplePdf::LineGap;

const char* const ContinuedSuffix = " (Fortsetzung)";
const char* const ValueDash = " – ";  // between a code and its meaning, a title and its file number
const char* const SimplifiedNote =
    "Hinweis: Einige Zeichen sind hier vereinfacht dargestellt; die Antwort an das Gericht enthält sie unverändert.";

std::string Joined(std::initializer_list<std::string_view> AParts) {
  std::string S;
  for (const std::string_view P : AParts) S += P;
  return S;
}

struct TTextLine {
  double X;
  std::string Text;
};

struct TSection {
  std::string Heading;
  double HeadingDrop;
  double MinHeight;  // of its box where it begins; 0 for a box that always reaches the footer
  std::vector<TTextLine> Lines;

  // A value at the text's left edge, wrapped within the box; its further lines start there too.
  void Add(const std::string& AText) { AddIndented(AText, 0); }
  // A value whose further lines start AIndent to the right of its first.
  void AddIndented(const std::string& AText, double AIndent) {
    bool First = true;
    for (std::string& Line :
         WrapText(AText, TPdfFont::pfHelvetica, TextSize, TextWidthInBox, TextWidthInBox - AIndent)) {
      Lines.push_back({TextX + (First ? 0 : AIndent), std::move(Line)});
      First = false;
    }
  }
};

// One drawing operation; a box's height is known only once its content is laid out.
struct TOp {
  enum { okText, okBoldText, okBox } Kind;
  int Size;
  double X, Y, H;
  std::string Text;
};
using TPage = std::vector<TOp>;

// Places sections one below the other, box by box, and continues them on new pages.
class TReportLayout {
public:
  TReportLayout() : FPages(1) {}

  void Title(const std::string& AText) {
    FPages.back().push_back({TOp::okBoldText, TitleSize, TitleX, TitleY, 0, AText});
  }

  // Draws a section in a box from ABoxTop down, line by line, continued on a new page where the page is
  // full. Only a heading with no room for a line below it starts on a new page instead.
  void Place(const TSection& ASection, double ABoxTop) {
    if (ABoxTop - ASection.HeadingDrop - HeadingStep < LowestBaseline) {
      FPages.emplace_back();
      ABoxTop = FirstBoxTop;
    }
    constexpr std::size_t BoxAndHeading = 2;
    FPages.back().reserve(FPages.back().size() + BoxAndHeading + ASection.Lines.size());  // most sections fit
    StartBox(ABoxTop, ABoxTop - ASection.HeadingDrop, ASection.Heading);
    double Bottom = ABoxTop - ASection.MinHeight;
    for (const TTextLine& Line : ASection.Lines) {
      if (FY < LowestBaseline) Continue(ASection.Heading, Bottom);
      FPages.back().push_back({TOp::okText, TextSize, Line.X, FY, 0, Line.Text});
      FLastBaseline = FY;
      FY -= LineStep;
    }
    EndBox(ASection.MinHeight == 0 ? LowestBoxBottom : std::min(Bottom, FLastBaseline - ContentPadding));
  }

  double BoxBottom() const { return FBoxBottom; }
  std::vector<TPage> TakePages() { return std::move(FPages); }

private:
  void StartBox(double ATop, double AHeadingY, const std::string& AHeading) {
    FBoxTop = ATop;
    FBoxOp = FPages.back().size();
    FPages.back().push_back({TOp::okBox, 0, BoxLeft, 0, 0, ""});
    FPages.back().push_back({TOp::okBoldText, HeadingSize, TextX, AHeadingY, 0, AHeading});
    FLastBaseline = AHeadingY;
    FY = AHeadingY - HeadingStep;
  }
  void EndBox(double ABottom) {
    FBoxBottom = std::max(ABottom, LowestBoxBottom);
    TOp& Box = FPages.back()[FBoxOp];
    Box.Y = FBoxBottom;
    Box.H = FBoxTop - FBoxBottom;
  }
  // The box runs to the footer here and goes on at the top of a new page, under its heading again.
  void Continue(const std::string& AHeading, double& ABottom) {
    EndBox(LowestBoxBottom);
    FPages.emplace_back();
    StartBox(FirstBoxTop, FirstBoxTop - HeadingDrop, AHeading + ContinuedSuffix);
    ABottom = std::numeric_limits<double>::infinity();
  }

  std::vector<TPage> FPages;
  std::size_t FBoxOp = 0;
  double FBoxTop = 0, FBoxBottom = 0, FLastBaseline = 0, FY = 0;
};

TSection MessageSection(const TEEBRequestData& AData, const TEEBRun& ARun) {
  TSection S{"Nachricht", MessageHeadingDrop, MessageBoxHeight, {}};
  S.Add(Joined({"Absender: ", PartnerToText(AData.AbsenderHin, ARun.AbsenderHinName)}));
  S.Add(Joined({"Empfänger: ", PartnerToText(AData.EmpfaengerHin, ARun.EmpfaengerHinName)}));
  S.Add(Joined({"Aktenzeichen Absender: ", AData.AktenzeichenAbsenderHin}));
  S.Add(Joined({"Aktenzeichen Empfänger: ", AData.AktenzeichenEmpfaengerHin}));
  S.Add(Joined({"Fremde Nachrichten-ID: ", AData.OriginalOwnMessageID}));
  if (!IsBlank(AData.Kurzrubrum)) S.Add(Joined({"Kurzrubrum: ", AData.Kurzrubrum}));
  if (!IsBlank(AData.ErstellungszeitpunktHin))
    S.Add(Joined({"Erstellungszeitpunkt der Nachricht: ", IsoDateTimeToGermanDateTime(AData.ErstellungszeitpunktHin)}));
  return S;
}

// The code and, where the list of refusal reasons knows it, what it means.
std::string RefusalCodeLine(const std::string& ACode) {
  const TRefusalReason* Reason = FindRefusalReason(ACode);
  if (!Reason) return Joined({"Ablehnungscode: ", ACode});
  return Joined({"Ablehnungscode: ", ACode, ValueDash, Reason->Label});
}

// A refusal carries no receipt date; its line names the day the refusal was made instead.
TSection DeclarationSection(const TEEBCreateOptions& AOptions, const TEEBRun& ARun) {
  TSection S{"Erklärung", DeclarationHeadingDrop, DeclarationBoxHeight, {}};
  if (AOptions.Accepted) {
    S.Add("Der Empfang wird bestätigt.");
    S.Add(Joined({"Datum: ", FormatGermanDate(AOptions.ReceiptDate)}));
  } else {
    S.Add("Der Empfang wird abgelehnt.");
    S.Add(Joined({"Datum der Ablehnung: ", FormatGermanDate(ARun.CreatedAt)}));
  }
  S.Add(AOptions.DeviatingRecipient ? "Abweichender Zustellungsempfänger: ja"
                                    : "Abweichender Zustellungsempfänger: nein");
  if (!AOptions.Accepted) {
    S.Add(RefusalCodeLine(AOptions.RejectionCode));
    if (!IsBlank(AOptions.RejectionText)) S.Add(Joined({"Begründung: ", AOptions.RejectionText}));
  }
  return S;
}

// Every item is listed; a long one continues under its text, right of its number.
TSection DocumentsSection(const std::vector<TEEBReportItem>& AItems) {
  TSection S{"Vom eEB betroffene Schriftgutobjekte", DocumentsHeadingDrop, 0, {}};
  if (AItems.empty()) S.Add("Keine Detaildaten gefunden.");
  int Nr = 0;
  for (const TEEBReportItem& Item : AItems) {
    const std::string Number = std::to_string(++Nr) + ". ";
    S.AddIndented(Joined({Number, Item.Anzeigename, " | Typ: ", Item.Typ,
                          " | Datum: ", IsoDateToGermanDate(Item.DatumDesSchreibens)}),
                  TextWidth(Number, TPdfFont::pfHelvetica, TextSize));
  }
  return S;
}

void Draw(TSimplePdf& APdf, const TOp& AOp) {
  double Y = AOp.Y;
  switch (AOp.Kind) {
    case TOp::okText: return APdf.AddLine(Y, AOp.X, AOp.Text, AOp.Size);
    case TOp::okBoldText: return APdf.AddBoldLine(Y, AOp.X, AOp.Text, AOp.Size);
    case TOp::okBox: return APdf.AddBox(AOp.X, AOp.Y, BoxWidth, AOp.H);
  }
}

// The report's fonts lack some characters a value may hold (Ł, ő, ę): it shows them simplified (L, o, e)
// and says so, while the answer keeps them.
bool ShowsSimplifiedCharacters(std::initializer_list<const TSection*> ASections) {
  for (const TSection* Section : ASections)
    for (const TTextLine& Line : Section->Lines)
      if (HasSimplifiedCharacters(Line.Text)) return true;
  return false;
}

// The footer of every page: the program, the moment and the id of the answer the report documents
// (left out where the caller has none); the page number only where there is more than one; the note on
// characters shown simplified only where there are some.
void DrawFooter(TSimplePdf& APdf, const TEEBRun& ARun, std::size_t APage, std::size_t APageCount, bool ASimplified) {
  double Y = FooterY;
  APdf.AddLine(
      Y, FooterX,
      ARun.Version ? Joined({"Erstellt mit Tandor eEB, XJustiz ", ARun.Version->Name}) : "Erstellt mit Tandor eEB",
      TextSize);
  double PageNumberY = Y;
  APdf.AddLine(Y, FooterX, Joined({"Erstellt am: ", FormatGermanDateTimeToMinute(ARun.CreatedAt)}), TextSize);
  if (!IsBlank(ARun.MessageID))
    APdf.AddLine(Y, FooterX, Joined({"Nachrichten-ID dieser Antwort: ", ARun.MessageID}), TextSize);
  if (APageCount > 1) {
    const std::string PageNumber = Joined({"Seite ", std::to_string(APage + 1), " von ", std::to_string(APageCount)});
    APdf.AddLine(PageNumberY, TextRight - TextWidth(PageNumber, TPdfFont::pfHelvetica, TextSize), PageNumber, TextSize);
  }
  if (ASimplified) {
    double NoteAt = NoteY;
    APdf.AddLine(NoteAt, FooterX, SimplifiedNote, TextSize);
  }
}

// What a document management system lists: the decision and the court's file number, the program, the
// moment of the run with its offset from UTC.
TPdfInformation Information(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun) {
  TPdfInformation I;
  I.Title = AOptions.Accepted ? "Empfangsbekenntnis" : "Ablehnung des Empfangsbekenntnisses";
  if (!IsBlank(AData.AktenzeichenAbsenderHin)) I.Title += Joined({ValueDash, AData.AktenzeichenAbsenderHin});
  I.Creator = Joined({ProductName, " ", ProgramVersion});
  I.Producer = I.Creator;
  I.CreationDate = FormatPdfDate(ARun.CreatedAt, ARun.CreatedAtUtc);
  return I;
}

}  // namespace

std::string TEEBPdfBuilder::BuildPdfBytes(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                                          const TEEBRun& ARun) {
  const TSection Message = MessageSection(AData, ARun), Declaration = DeclarationSection(AOptions, ARun),
                 Documents = DocumentsSection(AData.ReportItems);
  TReportLayout Layout;
  Layout.Title("Elektronisches Empfangsbekenntnis");
  Layout.Place(Message, FirstBoxTop);
  Layout.Place(Declaration, Layout.BoxBottom() - BoxGap);
  Layout.Place(Documents, Layout.BoxBottom() - BoxGap);
  const bool Simplified = ShowsSimplifiedCharacters({&Message, &Declaration, &Documents});

  const std::vector<TPage> Pages = Layout.TakePages();
  TSimplePdf Pdf;
  for (std::size_t Page = 0; Page < Pages.size(); ++Page) {
    if (Page > 0) Pdf.NewPage();
    for (const TOp& Op : Pages[Page]) Draw(Pdf, Op);
    DrawFooter(Pdf, ARun, Page, Pages.size(), Simplified);
  }
  Pdf.SetInformation(Information(AData, AOptions, ARun));
  return Pdf.Bytes();
}

void TEEBPdfBuilder::BuildPdf(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                              const std::string& AOutputPdfFile, TDateTime ACreatedAt) {
  if (IsBlank(AOutputPdfFile)) throw Exception("Keine PDF-Ausgabedatei übergeben.");
  // No answer is written here, so the report names none.
  TEEBRun Run;
  Run.CreatedAt = ACreatedAt;
  Run.CreatedAtUtc = LocalToUtc(ACreatedAt);
  Run.AbsenderHinName = CourtNameOf(AData.AbsenderHin);
  Run.EmpfaengerHinName = CourtNameOf(AData.EmpfaengerHin);
  const std::string Bytes = BuildPdfBytes(AData, AOptions, Run);
  WriteFileCreatingFolders(AOutputPdfFile, Bytes);
}

void TEEBPdfBuilder::BuildPdf(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                              const std::string& AOutputPdfFile) {
  BuildPdf(AData, AOptions, AOutputPdfFile, NowLocal());
}

}  // namespace eeb
