// A build without libzip reads no ZIP files.

#include "eeb/uMailboxZip.h"

#include "eeb/uEEBErrors.h"

namespace eeb {

TEEBRequestData LoadRequestDataFromZip(const std::string& APath, TFingerprint*) {
  throw EEEBServiceError("Diese Ausgabe von Tandor eEB liest keine ZIP-Dateien: Bitte entpacken Sie " + APath +
                             " und wählen Sie die Datei xjustiz_nachricht.xml darin.",
                         TEEBErrorKind::ekMalformedRequest);
}

}  // namespace eeb
