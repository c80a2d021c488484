#include "service/uEEBResponseService.h"

#include <filesystem>
#include <utility>
#include <system_error>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uEEBRun.h"
#include "eeb/uFileOutput.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustiz.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uXJustizText.h"
#include "pdf/uCodeList.h"
#include "pdf/uEEBReport.h"

namespace eeb {

namespace {

// Both names lead to one file: by the same spelling, another spelling or a link.
bool SameFile(const std::string& A, const std::string& B) {
  namespace fs = std::filesystem;
  std::error_code Ec1, Ec2;
  const fs::path PA = fs::weakly_canonical(fs::absolute(A, Ec1), Ec1);
  const fs::path PB = fs::weakly_canonical(fs::absolute(B, Ec2), Ec2);
  if (!Ec1 && !Ec2 && PA == PB) return true;
  std::error_code Ec3;
  return fs::equivalent(A, B, Ec3) && !Ec3;
}

// A court named without the list's version gets the version of the court list the program ships.
std::string CourtListVersionFor(const TEEBRequestData& AData) {
  const auto Unversioned = [](const TEEBPartner& P) {
    return P.Kind == TEEBPartnerKind::epGericht && IsBlank(P.ListVersionID);
  };
  if (Unversioned(AData.AbsenderHin) || Unversioned(AData.EmpfaengerHin)) {
    const std::string Version = FindCodeListVersion(CourtCodeListPath());
    if (!IsBlank(Version)) return Version;
  }
  return std::string(CourtListDefaultVersion);
}

void WriteMessage(const std::string& AFileName, const std::string& AXml) {
  CreateFolderOf(AFileName);
  std::string Bytes;
  Bytes.reserve(Utf8Bom.size() + AXml.size());
  Bytes += Utf8Bom;
  Bytes += AXml;
  WriteFileReplacing(AFileName, Bytes);
}

// The court names are looked up only here, after the message is written: a broken court list fails
// the report alone.
void WriteReport(const std::string& AFileName, TEEBRequestData AData, const TEEBCreateOptions& AOptions,
                 TEEBRun& ARun) {
  ARun.AbsenderHinName = CourtNameOf(AData.AbsenderHin);
  ARun.EmpfaengerHinName = CourtNameOf(AData.EmpfaengerHin);
  // The report shows the texts as the message carries them.
  TEEBCreateOptions Options = AOptions;
  FitToReturnMessage(AData, Options);
  const std::string Bytes = TEEBPdfBuilder::BuildPdfBytes(AData, Options, ARun);
  CreateFolderOf(AFileName);
  WriteFileReplacing(AFileName, Bytes);
}

// A stale report goes before the new answer is written: whichever step fails, the answer and the
// report left beside it still agree, and the message says what is where.
void RemoveStaleReport(const std::string& AReport, const std::string& AXml) {
  std::error_code Ec;
  if (std::filesystem::remove(AReport, Ec) || !Ec) return;
  throw EEEBServiceError("Der Bericht " + AReport +
                         " gehört zur bisherigen Antwort und konnte nicht gelöscht werden (" + Ec.message() +
                         "). Es wurde nichts gespeichert; die Antwort " + AXml + " und der Bericht sind unverändert.");
}

void WriteMessageAfterRemoving(const std::string& AXml, const std::string& AXmlText, const std::string& AReport) {
  try {
    WriteMessage(AXml, AXmlText);
  } catch (const Exception& E) {
    std::string Cause = E.what();
    if (!Cause.empty() && Cause.back() != '.') Cause += '.';
    throw EEEBServiceError(Cause + " Die Antwort wurde nicht gespeichert; " + AXml + " ist unverändert, der Bericht " +
                           AReport + " daneben, der zu ihr gehörte, ist bereits gelöscht.");
  }
}

bool IsExistingFile(const std::string& AName) {
  std::error_code Ec;
  return std::filesystem::is_regular_file(AName, Ec);
}

}  // namespace

void TEEBService::CheckOutputPaths(const std::string& AInput, const std::string& AXml, const std::string& APdf,
                                   const TEEBCreateOptions& AOptions) {
  if (IsBlank(AXml)) throw EEEBServiceError("Keine XML-Ausgabedatei übergeben.");
  if (AOptions.CreatePdf) {
    if (IsBlank(APdf)) throw EEEBServiceError("Keine PDF-Ausgabedatei übergeben.");
    if (SameFile(AXml, APdf))
      throw EEEBServiceError(
          "Die PDF-Ausgabedatei darf nicht dieselbe Datei wie die XML-Ausgabedatei sein. "
          "Bitte wählen Sie für die XML-Ausgabedatei einen Namen mit der Endung \".xml\".");
  }
  // The answer must never replace the court's request it answers.
  if (!IsBlank(AInput) && (SameFile(AInput, AXml) || (AOptions.CreatePdf && SameFile(AInput, APdf))))
    throw EEEBServiceError(
        "Die Ausgabedatei darf nicht die eingehende XJustiz-Datei sein. Bitte wählen Sie einen anderen Ordner oder "
        "Namen.");
}

std::string TEEBService::StaleReportFile(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                         const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions) {
  if (AOptions.CreatePdf || IsBlank(AOutputPdfFile) || IsBlank(AOutputXmlFile)) return {};
  if (!IsExistingFile(AOutputXmlFile) || !IsExistingFile(AOutputPdfFile)) return {};
  if (SameFile(AOutputPdfFile, AOutputXmlFile)) return {};
  if (!IsBlank(AInputXJustizFile) && SameFile(AOutputPdfFile, AInputXJustizFile)) return {};
  return AOutputPdfFile;
}

void TEEBService::CreateResponseFile(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                     const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions) {
  CheckOutputPaths(AInputXJustizFile, AOutputXmlFile, AOutputPdfFile, AOptions);
  // A receipt date no answer can carry fails here, before anything is written.
  try {
    CheckDateTime(AOptions.ReceiptDate);
  } catch (const Exception& E) {
    throw EEEBServiceError(E.what());
  }

  TEEBRequestData Data = LoadRequestDataFromFile(AInputXJustizFile);
  // The one reading of clock and random source for this creation.
  TEEBRun Run = NewRun();
  Run.CourtListVersion = CourtListVersionFor(Data);
  const std::string Xml = BuildResponseXml362(Data, AOptions, Run);
  ValidateReturnMessage(ResponseXmlForSchemaCheck(Xml));
  const std::string StaleReport = StaleReportFile(AInputXJustizFile, AOutputXmlFile, AOutputPdfFile, AOptions);
  if (StaleReport.empty()) {
    WriteMessage(AOutputXmlFile, Xml);
  } else {
    RemoveStaleReport(StaleReport, AOutputXmlFile);
    WriteMessageAfterRemoving(AOutputXmlFile, Xml, StaleReport);
  }
  if (AOptions.CreatePdf) WriteReport(AOutputPdfFile, std::move(Data), AOptions, Run);
}

}  // namespace eeb
