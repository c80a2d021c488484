#include "eeb/uEEBResponseService.h"

#include <filesystem>
#include <system_error>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uFileOutput.h"
#include "eeb/uText.h"
#include "pdf/uEEBReport.h"

namespace eeb {

namespace {

// Both names lead to one file: the report would replace the return message.
bool SameOutputFile(const std::string& AXml, const std::string& APdf) {
  namespace fs = std::filesystem;
  std::error_code Ec1, Ec2;
  const fs::path X = fs::weakly_canonical(fs::absolute(AXml, Ec1), Ec1);
  const fs::path P = fs::weakly_canonical(fs::absolute(APdf, Ec2), Ec2);
  if (!Ec1 && !Ec2 && X == P) return true;
  std::error_code Ec3;
  return fs::equivalent(AXml, APdf, Ec3) && !Ec3;
}

}  // namespace

void TEEBService::CreateResponseFile(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                     const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions) {
  if (IsBlank(AOutputXmlFile)) throw EEEBServiceError("Keine XML-Ausgabedatei übergeben.");
  if (AOptions.CreatePdf) {
    if (IsBlank(AOutputPdfFile)) throw EEEBServiceError("Keine PDF-Ausgabedatei übergeben.");
    if (SameOutputFile(AOutputXmlFile, AOutputPdfFile))
      throw EEEBServiceError(
          "Die PDF-Ausgabedatei darf nicht dieselbe Datei wie die XML-Ausgabedatei sein. "
          "Bitte wählen Sie für die XML-Ausgabedatei einen Namen mit der Endung \".xml\".");
  }
  // A receipt date no answer can carry fails here, before anything is written.
  try {
    CheckDateTime(AOptions.ReceiptDate);
  } catch (const Exception& E) {
    throw EEEBServiceError(E.what());
  }

  const TEEBRequestData Data = LoadRequestDataFromFile(AInputXJustizFile);
  const std::string Xml = BuildResponseXml362(Data, AOptions);

  CreateFolderOf(AOutputXmlFile);
  std::string Bytes;
  Bytes.reserve(Xml.size() + 3);
  Bytes += "\xEF\xBB\xBF";
  Bytes += Xml;
  WriteFileReplacing(AOutputXmlFile, Bytes);

  if (AOptions.CreatePdf) TEEBPdfBuilder::BuildPdf(Data, AOptions, AOutputPdfFile);
}

}  // namespace eeb
