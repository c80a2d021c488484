#pragma once

// The ZIP files the lawyers' mailbox exports: the court's xjustiz_nachricht.xml beside the documents.

#include <string>
#include <string_view>

#include "eeb/uEEBRecords.h"
#include "eeb/uFingerprint.h"
#include "eeb/uText.h"

namespace eeb {

// A name ending in ".zip", in any case.
inline bool IsZipFileName(std::string_view APath) {
  constexpr std::string_view Zip = ".zip";
  return APath.size() > Zip.size() && SameTextAscii(APath.substr(APath.size() - Zip.size()), Zip);
}

// Reads the court's request from the xjustiz_nachricht.xml inside the ZIP file APath (the one nearest the
// top); throws as LoadRequestDataFromFile does, naming the ZIP file. AFingerprint gets the fingerprint of
// the ZIP file's bytes, so that an answer finds out when the ZIP file changed.
TEEBRequestData LoadRequestDataFromZip(const std::string& APath, TFingerprint* AFingerprint);

}  // namespace eeb
