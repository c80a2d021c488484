#pragma once

#include <string>

#include "eeb/uEEBRecords.h"

namespace eeb {

class TEEBPdfBuilder {
public:
  // Draws the one-page report of a request and a decision and saves it.
  static void BuildPdf(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                       const std::string& AOutputPdfFile);
};

}  // namespace eeb
