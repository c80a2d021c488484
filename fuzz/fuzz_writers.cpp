// The writers with fuzzed user text and partner values: the return message and the report for any
// refusal text, receipt date, partner, list version, file number and court name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uEEBRun.h"
#include "fuzz/FuzzSupport.h"
#include "eeb/uEEBReport.h"

using namespace eeb;
using eeb::fuzz::Require;

namespace {

constexpr std::size_t MaxReportItems = 4;
constexpr int FirstDay = -693593, LastDay = 2958465;  // 0001-01-01 and 9999-12-31

TEEBPartner Partner(FuzzedDataProvider& F) {
  TEEBPartner P;
  P.Kind = static_cast<TEEBPartnerKind>(F.ConsumeIntegralInRange<int>(0, 3));
  P.Value = F.ConsumeRandomLengthString();
  P.ListVersionID = F.ConsumeRandomLengthString();
  return P;
}

// Any double (NaN, infinities and huge values included), any moment of any valid day, or a value near
// the range's ends.
TDateTime ReceiptDate(FuzzedDataProvider& F) {
  switch (F.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      const std::uint64_t Bits = F.ConsumeIntegral<std::uint64_t>();
      double D;
      std::memcpy(&D, &Bits, sizeof D);
      return D;
    }
    case 1: return F.ConsumeIntegralInRange<int>(FirstDay, LastDay) + F.ConsumeProbability<double>();
    default: return F.ConsumeFloatingPointInRange<double>(FirstDay - 2.0, LastDay + 2.0);
  }
}

TEEBRequestData Request(FuzzedDataProvider& F) {
  TEEBRequestData D;
  D.AbsenderHin = Partner(F);
  D.EmpfaengerHin = Partner(F);
  D.AktenzeichenAbsenderHin = F.ConsumeRandomLengthString();
  D.AktenzeichenEmpfaengerHin = F.ConsumeRandomLengthString();
  D.OriginalOwnMessageID = F.ConsumeRandomLengthString();
  D.Kurzrubrum = F.ConsumeRandomLengthString();
  D.ErstellungszeitpunktHin = F.ConsumeRandomLengthString();
  D.ReportItems.resize(F.ConsumeIntegralInRange<std::size_t>(0, MaxReportItems));
  for (TEEBReportItem& I : D.ReportItems) {
    I.Nr = F.ConsumeRandomLengthString();
    I.Typ = F.ConsumeRandomLengthString();
    I.DatumDesSchreibens = F.ConsumeRandomLengthString();
    I.Anzeigename = F.ConsumeRandomLengthString();
  }
  return D;
}

TEEBCreateOptions Options(FuzzedDataProvider& F) {
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.Accepted = F.ConsumeBool();
  O.ReceiptDate = ReceiptDate(F);
  O.DeviatingRecipient = F.ConsumeBool();
  O.RejectionCode =
      F.ConsumeBool() ? std::to_string(F.ConsumeIntegralInRange<int>(1, 4)) : F.ConsumeRandomLengthString();
  O.RejectionText = F.ConsumeRandomLengthString();
  return O;
}

bool IsDate(TDateTime AValue) {
  try {
    CheckDateTime(AValue);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// The clock and the message id are drawn once; the court names come from the input like the rest.
TEEBRun Run(FuzzedDataProvider& F) {
  static const TEEBRun Now = NewRun();
  TEEBRun R = Now;
  R.AbsenderHinName = F.ConsumeRandomLengthString();
  R.EmpfaengerHinName = F.ConsumeRandomLengthString();
  return R;
}

void CheckMessage(const TEEBRequestData& D, const TEEBCreateOptions& O, const TEEBRun& ARun, bool ADateOk) {
  std::string Xml;
  try {
    Xml = BuildResponseXml362(D, O, ARun);
  } catch (const EEEBServiceError&) {
    return;  // a refusal code or text the writer turns away, with a message for the user
  } catch (const Exception&) {
    Require(O.Accepted && !ADateOk, "the writer failed without a reason");
    return;
  }
  Require(!O.Accepted || ADateOk, "a confirmation was written for no date");
  fuzz::CheckReturnMessage(Xml, D, O);
}

void CheckReport(const TEEBRequestData& D, const TEEBCreateOptions& O, const TEEBRun& ARun, bool ADateOk) {
  std::string Pdf;
  try {
    Pdf = TEEBPdfBuilder::BuildPdfBytes(D, O, ARun);
  } catch (const Exception&) {
    Require(O.Accepted && !ADateOk, "the report failed without a reason");
    return;
  }
  // A refusal's report names the day of the refusal, not the receipt date.
  Require(!O.Accepted || ADateOk, "a report was drawn for no date");
  fuzz::CheckPdf(Pdf);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitialiseRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  FuzzedDataProvider F(AData, ASize);
  const TEEBCreateOptions O = Options(F);
  const TEEBRequestData D = Request(F);
  const TEEBRun R = Run(F);
  const bool DateOk = IsDate(O.ReceiptDate);
  CheckMessage(D, O, R, DateOk);
  CheckReport(D, O, R, DateOk);
  return 0;
}
