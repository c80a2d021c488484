#include "eeb/uEEBResponseService.h"

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uEEBRun.h"
#include "eeb/uEEBAnswer.h"

namespace eeb {

void TEEBService::CreateResponseFile(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                     const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions) {
  // The order of its failures is this call's own: the paths, then any receipt date no answer can carry
  // (also with a refusal), before the request is read.
  const TEEBOutput Output{AOutputXmlFile, AOutputPdfFile};
  eeb::CheckOutputPaths(AInputXJustizFile, Output, AOptions);
  try {
    CheckDateTime(AOptions.ReceiptDate);
  } catch (const Exception& E) {
    throw EEEBServiceError(E.what(), TEEBErrorKind::ekInvalidReceiptDate);
  }
  const TEEBRequest Request = ReadRequest(AInputXJustizFile);
  CheckRefusal(AOptions);  // in the words this call has always used; callers may match them
  const TEEBCreated Created = CreateAnswer(Request, AOptions, Output, NewRun());
  // This call has always ended with the report's error, the answer written.
  if (Created.ReportState == TEEBFileState::fsNotWritten)
    throw EEEBServiceError(Created.ReportProblem, TEEBErrorKind::ekAnswerWithoutReport);
}

void TEEBService::CheckOutputPaths(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                   const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions) {
  eeb::CheckOutputPaths(AInputXJustizFile, {AOutputXmlFile, AOutputPdfFile}, AOptions);
}

std::string TEEBService::StaleReportFile(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                         const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions) {
  return eeb::StaleReportFile(AInputXJustizFile, {AOutputXmlFile, AOutputPdfFile}, AOptions);
}

}  // namespace eeb
