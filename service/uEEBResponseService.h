#pragma once

#include <string>

#include "eeb/uEEBRecords.h"

namespace eeb {

class TEEBService {
public:
  // Reads the request, writes the return message and, when asked, the PDF report beside it.
  static void CreateResponseFile(const std::string& AInputXJustizFile, const std::string& AOutputXmlFile,
                                 const std::string& AOutputPdfFile, const TEEBCreateOptions& AOptions);
};

}  // namespace eeb
