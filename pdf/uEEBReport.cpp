#include "pdf/uEEBReport.h"

#include <string>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uText.h"
#include "pdf/uCodeList.h"
#include "pdf/uSimplePdf.h"

namespace eeb {

namespace {

std::string Two(int AValue) { return (AValue < 10 ? "0" : "") + std::to_string(AValue); }

// "dd.mm.yyyy hh:mm" on the 24-hour clock.
std::string GermanDateTimeToMinute(TDateTime AValue) {
  const TDateTimeParts P = DecodeDateTime(AValue);
  return FormatGermanDate(AValue) + " " + Two(P.Hour) + ":" + Two(P.Minute);
}

}  // namespace

void TEEBPdfBuilder::BuildPdf(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions,
                              const std::string& AOutputPdfFile) {
  if (IsBlank(AOutputPdfFile)) throw Exception("Keine PDF-Ausgabedatei übergeben.");

  TSimplePdf Pdf;
  double Y = 800;
  Pdf.AddBoldLine(Y, 50, "Elektronisches Empfangsbekenntnis", 16);

  Pdf.AddBox(45, 575, 505, 190);
  Y = 735;
  Pdf.AddBoldLine(Y, 60, "Nachricht", 11);
  Pdf.AddLine(Y, 60, "Absender: " + PartnerToText(AData.AbsenderHin), 10);
  Pdf.AddLine(Y, 60, "Empfänger: " + PartnerToText(AData.EmpfaengerHin), 10);
  Pdf.AddLine(Y, 60, "Aktenzeichen Absender: " + AData.AktenzeichenAbsenderHin, 10);
  Pdf.AddLine(Y, 60, "Aktenzeichen Empfänger: " + AData.AktenzeichenEmpfaengerHin, 10);
  Pdf.AddLine(Y, 60, "Fremde Nachrichten-ID: " + AData.OriginalOwnMessageID, 10);
  if (!IsBlank(AData.Kurzrubrum)) Pdf.AddLine(Y, 60, "Kurzrubrum: " + AData.Kurzrubrum, 10);
  if (!IsBlank(AData.ErstellungszeitpunktHin))
    Pdf.AddLine(
        Y, 60, "Erstellungszeitpunkt der Nachricht: " + IsoDateTimeToGermanDateTime(AData.ErstellungszeitpunktHin), 10);

  Pdf.AddBox(45, 430, 505, 130);
  Y = 525;
  Pdf.AddBoldLine(Y, 60, "Erklärung", 11);
  const std::string DecisionText = AOptions.Accepted ? "Der Empfang wird bestätigt." : "Der Empfang wird abgelehnt.";
  Pdf.AddLine(Y, 60, DecisionText, 10);
  Pdf.AddLine(Y, 60, "Datum: " + FormatGermanDate(AOptions.ReceiptDate), 10);
  Pdf.AddLine(
      Y, 60,
      AOptions.DeviatingRecipient ? "Abweichender Zustellungsempfänger: ja" : "Abweichender Zustellungsempfänger: nein",
      10);
  if (!AOptions.Accepted) {
    Pdf.AddLine(Y, 60, "Ablehnungscode: " + AOptions.RejectionCode, 10);
    if (!IsBlank(AOptions.RejectionText)) Pdf.AddLine(Y, 60, "Begründung: " + AOptions.RejectionText, 10);
  }

  Pdf.AddBox(45, 165, 505, 250);
  Y -= 80;
  Pdf.AddBoldLine(Y, 60, "Vom eEB betroffene Schriftgutobjekte", 11);
  if (AData.ReportItems.empty()) {
    Pdf.AddLine(Y, 60, "Keine Detaildaten gefunden.", 10);
  } else {
    // One page only: items that would reach below the documents box are left out.
    int Nr = 0;
    for (const TEEBReportItem& Item : AData.ReportItems) {
      if (Y < 200) break;
      Pdf.AddLine(Y, 60,
                  std::to_string(++Nr) + ". " + Item.Anzeigename + " | Typ: " + Item.Typ +
                      " | Datum: " + IsoDateToGermanDate(Item.DatumDesSchreibens),
                  10);
    }
  }

  Y = 120;
  Pdf.AddLine(Y, 50, "Erstellt mit Tandor eEB", 10);
  Pdf.AddLine(Y, 50, "Erstellt am: " + GermanDateTimeToMinute(NowLocal()), 10);

  Pdf.SaveToFile(AOutputPdfFile);
}

}  // namespace eeb
