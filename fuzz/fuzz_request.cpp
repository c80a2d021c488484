// Reads a request from fuzzed bytes and compares with libxml2 (the library behind xmllint): what the
// reader refuses as not well-formed libxml2 refuses too, and what it reads, it reads alike from libxml2's
// copy of the file. Where it reads, answers it with a confirmation and a refusal and draws the report, and
// checks what a court's reader would find in each.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uText.h"
#include "fuzz/FuzzSupport.h"
#include "eeb/uEEBReport.h"
#include "tests/eeb/XmlCases.h"

using namespace eeb;
using eeb::fuzz::Require;
using eeb::test::ReadOutcome;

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
                TrimControl(I.DatumDesSchreibens) == I.DatumDesSchreibens && TrimControl(I.Dateiname) == I.Dateiname,
            "a report item is not trimmed");
  Require(!IsBlank(D.OriginalOwnMessageID), "a request without its message id was read");
}

constexpr int LibxmlOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE;

// libxml2's reading of the bytes, as UTF-8 whatever they declare (as the reader reads them), without
// network, DTD or limits on sizes and depth: none when they are not well-formed, else its tree written
// back in UTF-8, every reference resolved and CDATA kept.
std::optional<std::string> LibxmlCopy(std::string_view ABytes) {
  xmlDocPtr Doc = xmlReadMemory(ABytes.data(), static_cast<int>(ABytes.size()), "court.xml", "UTF-8", LibxmlOptions);
  if (!Doc) return std::nullopt;
  xmlChar* Text = nullptr;
  int Size = 0;
  xmlDocDumpMemoryEnc(Doc, &Text, &Size, "UTF-8");
  std::optional<std::string> R(std::in_place, reinterpret_cast<const char*>(Text), static_cast<std::size_t>(Size));
  xmlFree(Text);
  xmlFreeDoc(Doc);
  return R;
}

// libxml2 splits names at their colons as it reads them. Where a name XML allows does not split into a
// prefix and a local name ("a:b:0", "a:ℿb:5"), it says so, and its reading may go astray and refuse a
// well-formed file.
bool LibxmlCannotSplitAName(std::string_view ABytes) {
  bool Found = false;
  xmlSetStructuredErrorFunc(&Found, [](void* AFound, xmlErrorPtr AError) {
    if (AError->code == XML_NS_ERR_QNAME) *static_cast<bool*>(AFound) = true;
  });
  xmlFreeDoc(xmlReadMemory(ABytes.data(), static_cast<int>(ABytes.size()), "court.xml", "UTF-8", LibxmlOptions));
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return Found;
}

bool StartsWith(const std::string& S, std::string_view APrefix) { return S.rfind(APrefix, 0) == 0; }

// Refused on purpose, whatever libxml2 says: a DTD, an encoding other than UTF-8, a bound passed.
bool RefusedOnPurpose(const std::string& AOutcome) {
  return AOutcome == "refused: " + std::string(DoctypeMessage) || StartsWith(AOutcome, "refused: Die Datei „") ||
         AOutcome.find("nennt die Kodierung") != std::string::npos;
}

void CompareWithLibxml(std::string_view ABytes, const std::string& ACopyPath, const std::string& AOutcome) {
  if (RefusedOnPurpose(AOutcome)) return;
  const std::optional<std::string> Copy = LibxmlCopy(ABytes);
  // A file without an element is no XML document either, though its message says more.
  if (StartsWith(AOutcome, "refused: " + std::string(NotXmlMessage)) ||
      AOutcome == "refused: " + std::string(RequestEmptyMessage) ||
      AOutcome == "refused: " + std::string(NoDocumentElementMessage)) {
    Require(!Copy, "refused as not well-formed what libxml2 reads");
    return;
  }
  if (!Copy && LibxmlCannotSplitAName(ABytes)) return;
  Require(Copy.has_value(), "read what libxml2 refuses as not well-formed");
  // libxml2 writes a namespace's name unescaped: a "<" in it makes its copy unreadable, by itself too.
  if (!LibxmlCopy(*Copy)) return;
  // It joins CDATA sections that follow each other into one, so an element the reader finds two children
  // in has one in the copy.
  if (ABytes.find("]]><![CDATA[") != std::string_view::npos) return;
  fuzz::WriteScratch(ACopyPath, *Copy);
  Require(ReadOutcome(ACopyPath) == AOutcome, "read otherwise than from libxml2's copy");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitialiseRun();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const std::string Request = fuzz::ScratchPath("xjustiz_nachricht.xml");
  static const std::string Report = fuzz::ScratchPath("eeb.pdf");
  static const std::string Copy = fuzz::ScratchPath("kopie.xml");
  const std::string_view Bytes(reinterpret_cast<const char*>(AData), ASize);
  fuzz::WriteScratch(Request, Bytes);
  CompareWithLibxml(Bytes, Copy, ReadOutcome(Request));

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
