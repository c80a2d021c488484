#include "eeb/uEEBResponseService.h"

#include <filesystem>
#include <system_error>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uFileOutput.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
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

void CheckOutputPaths(const std::string& AInput, const std::string& AXml, const std::string& APdf,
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

// A court named without the list's version gets the version of the court list the program ships.
void UseShippedCourtListVersion(TEEBPartner& APartner) {
  if (APartner.Kind != TEEBPartnerKind::epGericht || !IsBlank(APartner.ListVersionID)) return;
  const std::string Version = FindCodeListVersion(CourtCodeListPath());
  if (!Version.empty()) APartner.ListVersionID = Version;
}

}  // namespace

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
  UseShippedCourtListVersion(Data.AbsenderHin);
  UseShippedCourtListVersion(Data.EmpfaengerHin);
  const std::string Xml = BuildResponseXml362(Data, AOptions);
  ValidateReturnMessage(ResponseXmlForSchemaCheck(Xml));

  CreateFolderOf(AOutputXmlFile);
  std::string Bytes;
  Bytes.reserve(Utf8Bom.size() + Xml.size());
  Bytes += Utf8Bom;
  Bytes += Xml;
  WriteFileReplacing(AOutputXmlFile, Bytes);

  if (AOptions.CreatePdf) {
    // The report shows the texts as the message carries them.
    TEEBCreateOptions Options = AOptions;
    FitToReturnMessage(Data, Options);
    TEEBPdfBuilder::BuildPdf(Data, Options, AOutputPdfFile, NowLocal());
  }
}

}  // namespace eeb
