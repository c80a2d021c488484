/*
 * Turns an answer into a register row and a row back into text for people. CreateAnswer has
 * AnswerRow fill the row from the request, the decision, the run and the finished bytes, before
 * any earlier file is changed. The other functions read such rows: DecisionText words the decision
 * for the CSV export, the summary and the question before a second answer, while SameDecision
 * compares a row with new options. Nothing is kept between calls, and Accepted decides which
 * decision fields of a row count.
 */
#include "eeb/uAnswerRecord.h"

#include <filesystem>
#include <system_error>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRun.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uVersion.h"
#include "eeb/uXJustiz.h"
#include "eeb/uSha256.h"

namespace eeb {

namespace {

// The register names files by their whole path, wherever the program was started.
std::string AbsolutePath(const std::string& APath) {
  // With an error code, a path that cannot be made absolute is recorded as given instead of the
  // answer failing here. The normalization works on the text alone: it folds "." and ".." and
  // follows no links.
  std::error_code Ec;
  const std::filesystem::path Absolute = std::filesystem::absolute(NativePath(APath), Ec);
  return Ec ? APath : Utf8Path(Absolute.lexically_normal());
}

// "yyyy-mm-ddThh:mm" of a local time stored in the register.
constexpr std::size_t TimeStart = IsoDateLength + 1;
constexpr std::size_t HourMinuteLength = std::string_view("hh:mm").size();

std::string HourMinute(const TRegisterRow& ARow) {
  // The start is capped at the length because substr throws beyond the end; a stored time that is
  // too short gives an empty text. "2024-05-03T14:07:09" gives "14:07".
  return ARow.CreatedAtLocal.substr(std::min(TimeStart, ARow.CreatedAtLocal.size()), HourMinuteLength);
}

std::string ReasonLabel(const TRegisterRow& ARow) {
  const TRefusalReason* Reason = FindRefusalReason(ARow.RejectionCode);
  // A code that is not in the list is shown as stored.
  return Reason ? std::string(Reason->Label) : ARow.RejectionCode;
}

// One cell: quoted when it holds the separator, a quote or a line break; a leading formula sign defused.
std::string CsvCell(std::string AText) {
  constexpr std::string_view FormulaStarts = "=+-@\t\r";
  // This comes before the quoting, so that the apostrophe ends up inside the quotes: =A;"B"
  // becomes "'=A;""B""". Values such as "-5" get the apostrophe too.
  if (!AText.empty() && FormulaStarts.find(AText.front()) != std::string_view::npos) AText.insert(0, "'");
  if (AText.find_first_of(";\"\r\n") == std::string::npos) return AText;
  std::string R = "\"";
  for (const char C : AText) R += C == '"' ? std::string("\"\"") : std::string(1, C);
  return R + "\"";
}

}  // namespace

std::string RegisterCsv(const std::vector<TRegisterRow>& ARows) {
  constexpr std::string_view Bom = "\xEF\xBB\xBF", Separator = ";", LineEnd = "\r\n";
  const std::vector<std::string> Header = {"Beantwortet am",
                                           "Gericht",
                                           "Gerichtscode",
                                           "Aktenzeichen des Gerichts",
                                           "Eigenes Aktenzeichen",
                                           "Kurzrubrum",
                                           "Entscheidung",
                                           "Antwortdatei",
                                           "Bericht",
                                           "Zustand",
                                           "Nachricht des Gerichts"};
  std::string R(Bom);
  // Header and rows go through the same function; their cells must stay in the same order, since
  // nothing else ties a value to its column.
  const auto Line = [&](const std::vector<std::string>& ACells) {
    for (std::size_t I = 0; I < ACells.size(); ++I) R.append(I ? Separator : "").append(CsvCell(ACells[I]));
    R.append(LineEnd);
  };
  Line(Header);
  for (const TRegisterRow& Row : ARows) {
    Line({IsoDateToGermanDate(Row.CreatedAtLocal) + " " + HourMinute(Row), Row.CourtName, Row.CourtCode,
          Row.CourtFileNumber, Row.OwnFileNumber, Row.Kurzrubrum, DecisionText(Row), Row.XmlFile, Row.PdfFile,
          std::string(RegisterStateId(Row.State)), Row.CourtMessageId});
  }
  return R;
}

TRegisterRow AnswerRow(const TEEBRequest& ARequest, const TEEBCreateOptions& AOptions, const TEEBRun& ARun,
                       const TEEBOutput& AOutput, std::string_view AXmlBytes, const std::string* APdfBytes,
                       const std::string& ARequestSha256, std::string_view AFrontEnd) {
  const TEEBRequestData& D = ARequest.Data;
  TRegisterRow R;
  R.CourtMessageId = D.OriginalOwnMessageID;
  R.CourtCode = D.AbsenderHin.Value;
  R.CourtName = ARequest.AbsenderHinName;
  R.CourtFileNumber = D.AktenzeichenAbsenderHin;
  R.OwnFileNumber = D.AktenzeichenEmpfaengerHin;
  R.Kurzrubrum = D.Kurzrubrum;
  // A path the caller recorded is stored unchanged; otherwise it is made absolute.
  R.RequestFile = ARequest.RecordedPath.empty() ? AbsolutePath(ARequest.Path) : ARequest.RecordedPath;
  R.RequestSha256 = ARequestSha256;
  R.Accepted = AOptions.Accepted;
  // Just one side is filled. DecisionText and SameDecision look at Accepted first and so do not
  // read the other side.
  if (AOptions.Accepted) {
    R.ReceiptDate = FormatIsoDate(AOptions.ReceiptDate);
  } else {
    R.RejectionCode = AOptions.RejectionCode;
    R.RejectionText = AOptions.RejectionText;
  }
  R.DeviatingRecipient = AOptions.DeviatingRecipient;
  R.OwnMessageId = ARun.MessageID;
  R.CreatedAtUtc = FormatIsoDateTime(ARun.CreatedAtUtc);
  R.CreatedAtLocal = FormatIsoDateTime(ARun.CreatedAt);
  R.CreatedAtLocal.pop_back();  // the "Z": a local time has no zone here
  // A recorded name bypasses AbsolutePath, which keeps it comparable with StandardStreamName in
  // AlreadyAnsweredQuestion.
  R.XmlFile = AOutput.RecordedXmlFile.empty() ? AbsolutePath(AOutput.XmlFile) : AOutput.RecordedXmlFile;
  // CreateAnswer passes the bytes with the byte order mark, exactly as they are written, so the
  // hash matches the file.
  R.XmlSha256 = Sha256Hex(AXmlBytes);
  // Null means that no report is written; both report fields then keep their defaults.
  if (APdfBytes) {
    R.PdfFile = AOutput.RecordedPdfFile.empty() ? AbsolutePath(AOutput.PdfFile) : AOutput.RecordedPdfFile;
    R.PdfSha256 = Sha256Hex(*APdfBytes);
  }
  R.XJustizVersion = VersionOf(ARun).Name;
  R.ProgramVersion = ProgramVersion;
  R.FrontEnd = AFrontEnd;
  return R;
}

std::string DecisionText(const TRegisterRow& ARow) {
  if (ARow.Accepted) return "Empfang zum " + IsoDateToGermanDate(ARow.ReceiptDate) + " bestätigt";
  return "abgelehnt (Grund: " + ReasonLabel(ARow) + ")";
}

std::string AlreadyAnsweredSummary(const TRegisterRow& ARow) {
  return "Bereits beantwortet am " + IsoDateToGermanDate(ARow.CreatedAtLocal) + ": " + DecisionText(ARow);
}

std::string AlreadyAnsweredQuestion(const TRegisterRow& ARow) {
  const std::string FileNumber =
      IsBlank(ARow.CourtFileNumber) ? std::string() : " (Aktenzeichen " + ARow.CourtFileNumber + ")";
  const std::string When = " am " + IsoDateToGermanDate(ARow.CreatedAtLocal) + " um " + HourMinute(ARow) + " Uhr";
  // A register shared by an office names who answered; one's own register speaks to its user.
  const std::string By = RecordedByText(ARow);
  // When starts with a space, and none is put between When and By, so the text from RecordedByText
  // has to bring its own.
  return "Diese Nachricht des Gerichts" + FileNumber + (By.empty() ? " haben Sie" + When : " wurde" + When + By) +
         " beantwortet: " + DecisionText(ARow) +
         (ARow.XmlFile == StandardStreamName ? ". Die Antwort ging auf die Standardausgabe"
                                             : ". Die Antwort liegt in " + ARow.XmlFile) +
         ". Eine zweite Antwort kann der ersten widersprechen. Trotzdem eine neue Antwort erstellen?";
}

// Dates are compared in their ISO form, refusal texts character by character. The row holds the
// text as CreateAnswer normalized and fitted it, so options with the raw text can count as a
// different decision. A deviating recipient is not compared.
bool SameDecision(const TRegisterRow& ARow, const TEEBCreateOptions& AOptions) {
  if (ARow.Accepted != AOptions.Accepted) return false;
  if (AOptions.Accepted) return ARow.ReceiptDate == FormatIsoDate(AOptions.ReceiptDate);
  return ARow.RejectionCode == AOptions.RejectionCode && ARow.RejectionText == AOptions.RejectionText;
}

}  // namespace eeb
