#pragma once

#include <string>

#include "eeb/uDateTime.h"
#include "eeb/uEEBRecords.h"

namespace eeb {

class TEEBPdfBuilder {
public:
  // Draws the report of a request and a decision and saves it; ACreatedAt is the moment it names as
  // its making. The report is one page unless its content needs more.
  static void BuildPdf(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                       const std::string& AOutputPdfFile, TDateTime ACreatedAt);
  // The same, made now.
  static void BuildPdf(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                       const std::string& AOutputPdfFile);
};

}  // namespace eeb
