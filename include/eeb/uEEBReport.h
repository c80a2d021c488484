#pragma once

#include <string>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBRun.h"

namespace eeb {

class TEEBPdfBuilder {
public:
  // The report of a request and a decision as PDF bytes, made at ARun's local time, courts named by
  // ARun's names. Reads neither clock nor files. The report is one page unless its content needs more.
  static std::string BuildPdfBytes(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                                   const TEEBRun& ARun);
  // The same saved to AOutputPdfFile, ACreatedAt the moment it names as its making, courts named from
  // the court list beside the executable.
  static void BuildPdf(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                       const std::string& AOutputPdfFile, TDateTime ACreatedAt);
  // The same, made now.
  static void BuildPdf(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                       const std::string& AOutputPdfFile);
};

}  // namespace eeb
