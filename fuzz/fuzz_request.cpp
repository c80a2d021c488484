// Reads a request from fuzzed bytes; where it reads, answers it with a confirmation and a refusal and
// draws the report, and checks what a court's reader would find in each.
#include <cstddef>
#include <cstdint>
#include <string>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRequestReader.h"
#include "eeb/uEEBResponseWriter.h"
#include "eeb/uText.h"
#include "fuzz/FuzzSupport.h"
#include "pdf/uEEBReport.h"

using namespace eeb;
using eeb::fuzz::Require;

namespace {

TEEBCreateOptions Confirmation() {
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.ReceiptDate = EncodeDateTime({2024, 3, 15});
  return O;
}

TEEBCreateOptions Refusal() {
  TEEBCreateOptions O = Confirmation();
  O.Accepted = false;
  O.RejectionCode = "4";
  O.RejectionText = "Anlage fehlt (Seite 2).";
  O.DeviatingRecipient = true;
  return O;
}

// Every text the reader hands on has its ends trimmed.
void CheckTrimmed(const TEEBRequestData& D) {
  for (const std::string* S : {&D.OriginalOwnMessageID, &D.AktenzeichenAbsenderHin, &D.AktenzeichenEmpfaengerHin,
                               &D.AbsenderHin.Value, &D.EmpfaengerHin.Value, &D.Kurzrubrum, &D.ErstellungszeitpunktHin})
    Require(TrimControl(*S) == *S, "a read text is not trimmed");
  for (const TEEBReportItem& I : D.ReportItems)
    Require(TrimControl(I.Nr) == I.Nr && TrimControl(I.Anzeigename) == I.Anzeigename &&
                TrimControl(I.DatumDesSchreibens) == I.DatumDesSchreibens,
            "a report item is not trimmed");
  Require(!IsBlank(D.OriginalOwnMessageID), "a request without its message id was read");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitialiseRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const std::string Request = fuzz::ScratchPath("xjustiz_nachricht.xml");
  static const std::string Report = fuzz::ScratchPath("eeb.pdf");
  fuzz::WriteScratch(Request, std::string_view(reinterpret_cast<const char*>(AData), ASize));

  TEEBRequestData D;
  try {
    D = LoadRequestDataFromFile(Request);
  } catch (const Exception&) {
    return 0;  // refused with a message: what a broken request should get
  }
  CheckTrimmed(D);
  for (const TEEBCreateOptions& O : {Confirmation(), Refusal()}) {
    std::string Xml;
    try {
      Xml = BuildResponseXml362(D, O);
    } catch (const EEEBServiceError&) {
      continue;  // a text of the request the writer turns away, with a message for the user
    }
    fuzz::CheckReturnMessage(Xml, D, O);
  }
  TEEBPdfBuilder::BuildPdf(D, Refusal(), Report);
  fuzz::CheckPdf(fuzz::ReadScratch(Report));
  return 0;
}
