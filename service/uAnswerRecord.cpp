#include "service/uAnswerRecord.h"

#include <filesystem>
#include <system_error>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRun.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uVersion.h"
#include "eeb/uXJustiz.h"
#include "service/uSha256.h"

namespace eeb {

namespace {

// The register names files by their whole path, wherever the program was started.
std::string AbsolutePath(const std::string& APath) {
  std::error_code Ec;
  const std::filesystem::path Absolute = std::filesystem::absolute(NativePath(APath), Ec);
  return Ec ? APath : Utf8Path(Absolute.lexically_normal());
}

// "yyyy-mm-ddThh:mm" of a local time stored in the register.
constexpr std::size_t TimeStart = IsoDateLength + 1;
constexpr std::size_t HourMinuteLength = std::string_view("hh:mm").size();

std::string ReasonLabel(const TRegisterRow& ARow) {
  const TRefusalReason* Reason = FindRefusalReason(ARow.RejectionCode);
  return Reason ? std::string(Reason->Label) : ARow.RejectionCode;
}

}  // namespace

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
  R.RequestFile = AbsolutePath(ARequest.Path);
  R.RequestSha256 = ARequestSha256;
  R.Accepted = AOptions.Accepted;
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
  R.XmlFile = AbsolutePath(AOutput.XmlFile);
  R.XmlSha256 = Sha256Hex(AXmlBytes);
  if (APdfBytes) {
    R.PdfFile = AbsolutePath(AOutput.PdfFile);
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
  const std::string Time =
      ARow.CreatedAtLocal.substr(std::min(TimeStart, ARow.CreatedAtLocal.size()), HourMinuteLength);
  const std::string When = " am " + IsoDateToGermanDate(ARow.CreatedAtLocal) + " um " + Time + " Uhr";
  // A register shared by an office names who answered; one's own register speaks to its user.
  const std::string By = RecordedByText(ARow);
  return "Diese Nachricht des Gerichts" + FileNumber + (By.empty() ? " haben Sie" + When : " wurde" + When + By) +
         " beantwortet: " + DecisionText(ARow) + ". Die Antwort liegt in " + ARow.XmlFile +
         ". Eine zweite Antwort kann der ersten widersprechen. Trotzdem eine neue Antwort erstellen?";
}

bool SameDecision(const TRegisterRow& ARow, const TEEBCreateOptions& AOptions) {
  if (ARow.Accepted != AOptions.Accepted) return false;
  if (AOptions.Accepted) return ARow.ReceiptDate == FormatIsoDate(AOptions.ReceiptDate);
  return ARow.RejectionCode == AOptions.RejectionCode && ARow.RejectionText == AOptions.RejectionText;
}

}  // namespace eeb
