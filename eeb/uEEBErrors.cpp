/*
 * Maps each error kind to the fixed ASCII identifier that scripts see in place of the German
 * message. It is one switch without state, and the identifiers are string literals, so the
 * returned views stay valid for the whole run of the program.
 */
#include "eeb/uEEBErrors.h"

namespace eeb {

std::string_view ErrorKindId(TEEBErrorKind AKind) {
  // There is no default case, so that a compiler can warn when a new kind has no identifier here.
  // Changing the order of the enum does not affect the identifiers, since each is tied to its name
  // and not to its number.
  switch (AKind) {
    case TEEBErrorKind::ekOther: return "sonstiger-fehler";
    case TEEBErrorKind::ekNoInput: return "keine-eingabedatei";
    case TEEBErrorKind::ekRequestNotFound: return "datei-nicht-gefunden";
    case TEEBErrorKind::ekRequestIsFolder: return "datei-ist-ordner";
    case TEEBErrorKind::ekCannotOpenFile: return "datei-nicht-zu-oeffnen";
    case TEEBErrorKind::ekCannotReadFile: return "datei-nicht-lesbar";
    case TEEBErrorKind::ekRequestEmpty: return "datei-leer";
    case TEEBErrorKind::ekAlreadyAnAnswer: return "bereits-eine-antwort";
    case TEEBErrorKind::ekNotAnXJustizMessage: return "keine-xjustiz-nachricht";
    case TEEBErrorKind::ekNoEEBRequested: return "kein-eeb-angefordert";
    case TEEBErrorKind::ekMalformedRequest: return "nachricht-nicht-lesbar";
    case TEEBErrorKind::ekRequestChanged: return "datei-geaendert";
    case TEEBErrorKind::ekInvalidReceiptDate: return "empfangsdatum-ungueltig";
    case TEEBErrorKind::ekNoRefusalReason: return "ablehnungsgrund-fehlt";
    case TEEBErrorKind::ekRefusalTextMissing: return "begruendung-fehlt";
    case TEEBErrorKind::ekCharacterNotAllowed: return "zeichen-nicht-zulaessig";
    case TEEBErrorKind::ekNoOutputFile: return "keine-ausgabedatei";
    case TEEBErrorKind::ekReportIsMessage: return "bericht-gleich-antwort";
    case TEEBErrorKind::ekOutputIsRequest: return "ausgabe-ist-eingabe";
    case TEEBErrorKind::ekNotRegularFile: return "keine-gewoehnliche-datei";
    case TEEBErrorKind::ekLocked: return "gesperrt";
    case TEEBErrorKind::ekOutputChanged: return "ausgabe-geaendert";
    case TEEBErrorKind::ekSchemaRejected: return "schema-abgelehnt";
    case TEEBErrorKind::ekCannotWrite: return "schreibfehler";
    case TEEBErrorKind::ekAnswerWithoutReport: return "antwort-ohne-bericht";
    case TEEBErrorKind::ekRegister: return "antwortregister";
  }
  // Reached only by a value that matches no case, such as a number cast to the enum; it reads like
  // ekOther.
  return "sonstiger-fehler";
}

}  // namespace eeb
