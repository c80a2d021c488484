#pragma once

#include <string>

#include "eeb/uEEBRecords.h"

namespace eeb {

class TEEBService {
public:
  // Reads the request, writes the return message and, when asked, the PDF report beside it. An answer
  // that replaces another one without a new report deletes the old report (StaleReportFile) first.
  static void CreateResponseFile(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                 const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions);

  // Fails as CreateResponseFile would on these paths, before anything is read or written: a missing
  // name, a report that would be the answer, an answer or report that would be the request.
  static void CheckOutputPaths(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                               const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions);

  // The report CreateResponseFile would delete because it describes the answer being replaced:
  // AOutputPdfFile when no report is asked for and both it and AOutputXmlFile exist as files (never
  // the request or the answer itself); empty otherwise.
  static std::string StaleReportFile(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                     const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions);
};

}  // namespace eeb
