/*
 * Reads a finished return message and PDF back and compares them with the values they should
 * carry. CheckReturnMessage fits copies of the request and the decision, tests that mapping, then
 * parses the XML and compares it element by element with the fitted values. CheckPdf starts from
 * the end of the file: startxref leads to the cross-reference table, the table to the objects, and
 * the first content stream to its text. A broken property aborts in Require, so the checks return
 * nothing and later steps may rely on earlier ones.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include "eeb/uDateTime.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uXJustizText.h"

namespace eeb::fuzz {

namespace {

namespace fs = std::filesystem;

// --- The writer's character mapping -----------------------------------------------------------------

// XML 1.0 carries tab, LF, CR and U+0020 to U+10FFFF except the surrogates, U+FFFE and U+FFFF.
bool IsXmlChar(char32_t C) {
  if (C < 0x20) return C == 0x09 || C == 0x0A || C == 0x0D;
  if (C >= 0xD800 && C <= 0xDFFF) return false;
  return C != 0xFFFE && C != 0xFFFF && C <= 0x10FFFF;
}

// Compares the value with the smallest one that needs this many bytes: U+0041 in two bytes is
// overlong because 0x41 is below 0x80. One byte cannot be overlong.
bool IsOverlong(std::size_t ALen, char32_t C) {
  return (ALen == 2 && C < 0x80) || (ALen == 3 && C < 0x800) || (ALen == 4 && C < 0x10000);
}

// What the writer puts into the message for a value already fitted to its datatype, before escaping: a
// character XML cannot carry becomes a space, and so does each byte that starts no UTF-8 sequence.
// Written apart from the writer's XmlCharAt on purpose, so the fuzzer checks that rule instead of repeating it.
std::string WrittenText(std::string_view AValue) {
  std::string R;
  for (std::size_t I = 0; I < AValue.size();) {
    char32_t Cp;
    const std::size_t Len = Utf8SequenceAt(AValue, I, Cp);
    // Steps a single byte, so the bytes after a broken lead byte are looked at again. A cut-off E2
    // 82 therefore gives two spaces.
    if (Len == 0) {
      R += ' ';
      ++I;
    } else {
      // A sequence of the right shape counts as one character even when XML refuses it: the
      // surrogate ED A0 80 gives one space, not three.
      if (IsXmlChar(Cp) && !IsOverlong(Len, Cp))
        R.append(AValue, I, Len);
      else
        R += ' ';
      I += Len;
    }
  }
  return R;
}

// XML's end-of-line handling: CR LF and a lone CR read as LF.
std::string NormalisedLineEnds(std::string_view S) {
  // The parser applies this rule to what it reads, so the expected text needs it too. For example
  // CR CR LF becomes two LFs: the lone CR gives one, the pair the other.
  std::string R;
  for (std::size_t I = 0; I < S.size(); ++I) {
    if (S[I] != '\r') {
      R += S[I];
      continue;
    }
    R += '\n';
    if (I + 1 < S.size() && S[I + 1] == '\n') ++I;
  }
  return R;
}

// --- Reading the message back with libxml2 ------------------------------------------------------------

class TXmlDoc {
public:
  // The shared context serves one parse at a time, so documents must not be built on two threads
  // at once. The tree belongs to this object and outlives the next parse.
  explicit TXmlDoc(const std::string& ABytes) {
    // One context for the whole run: a fresh one per input costs more than the parse.
    static const xmlParserCtxtPtr Ctxt = xmlNewParserCtxt();
    Require(Ctxt != nullptr, "libxml2 parser context");
    // No network, no DTD, no entities beyond the predefined five.
    FDoc = xmlCtxtReadMemory(Ctxt, ABytes.data(), static_cast<int>(ABytes.size()), "message.xml", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Copied right away, because the next parse resets the context's flags. libxml2 can return a
    // tree despite a namespace error, such as an undeclared prefix, so a non-null document alone
    // proves too little.
    FWellFormed = FDoc != nullptr && Ctxt->wellFormed && Ctxt->nsWellFormed;
  }
  ~TXmlDoc() { xmlFreeDoc(FDoc); }
  // A copy would free the same tree twice.
  TXmlDoc(const TXmlDoc&) = delete;
  TXmlDoc& operator=(const TXmlDoc&) = delete;

  bool WellFormed() const { return FWellFormed; }
  xmlNodePtr Root() const { return xmlDocGetRootElement(FDoc); }

private:
  xmlDocPtr FDoc = nullptr;
  bool FWellFormed = false;
};

// libxml2 keeps the prefix apart from the name, so this compares the local name alone; the
// namespace is not looked at.
bool Named(xmlNodePtr N, std::string_view ALocalName) {
  return N && N->type == XML_ELEMENT_NODE && std::string_view(reinterpret_cast<const char*>(N->name)) == ALocalName;
}

// Takes the first match among the direct children. A null parent gives null, so lookups can be
// chained and the result tested once at the end.
xmlNodePtr Child(xmlNodePtr AParent, std::string_view ALocalName) {
  if (!AParent) return nullptr;
  for (xmlNodePtr N = AParent->children; N; N = N->next)
    if (Named(N, ALocalName)) return N;
  return nullptr;
}

xmlNodePtr Path(xmlNodePtr ANode, std::initializer_list<std::string_view> ANames) {
  // A missing step turns ANode into null, and the remaining steps leave it so.
  for (std::string_view Name : ANames) ANode = Child(ANode, Name);
  return ANode;
}

std::string TextOf(xmlNodePtr N) {
  // Joins the text of the node and everything below it into a new string, which the caller has to
  // free.
  xmlChar* C = xmlNodeGetContent(N);
  std::string R = C ? reinterpret_cast<const char*>(C) : "";
  xmlFree(C);
  return R;
}

// Keeps a missing attribute (nullopt) apart from an empty one, which CheckPartner needs when it
// requires the version to be present.
std::optional<std::string> AttributeOf(xmlNodePtr N, const char* AName) {
  xmlChar* C = xmlGetProp(N, reinterpret_cast<const xmlChar*>(AName));
  if (!C) return std::nullopt;
  std::string R = reinterpret_cast<const char*>(C);
  xmlFree(C);
  return R;
}

void RequireText(xmlNodePtr N, std::string_view AValue, const char* AWhat) {
  // Must come before the text is read: a null node reads as "", so a missing element would pass
  // wherever the expected value is empty.
  Require(N != nullptr, AWhat);
  Require(TextOf(N) == ExpectedElementText(AValue), AWhat);
}

// AInformationen is the absender or empfaenger element; informationen is looked up below it. A
// partner with a code list needs its own element, a code and a list version, while any other kind
// has just its text in sonstige.
void CheckPartner(xmlNodePtr AInformationen, const TEEBPartner& P, const char* AWhat) {
  const xmlNodePtr Choice = Path(AInformationen, {"informationen", "auswahl_kommunikationspartner"});
  Require(Choice != nullptr, AWhat);
  const char* Element = "sonstige";
  const char* DefaultVersion = "";
  switch (P.Kind) {
    case TEEBPartnerKind::epGericht: Element = "gericht", DefaultVersion = "3.7"; break;
    case TEEBPartnerKind::epRvTraeger: Element = "rvTraeger", DefaultVersion = "2.0"; break;  // and fixed there
    case TEEBPartnerKind::epFinanzbehoerde: Element = "finanzbehoerde", DefaultVersion = "1.0"; break;
    default: RequireText(Child(Choice, "sonstige"), P.Value, AWhat); return;
  }
  const xmlNodePtr E = Child(Choice, Element);
  Require(E != nullptr, AWhat);
  RequireText(Child(E, "code"), P.Value, AWhat);
  const std::optional<std::string> Version = AttributeOf(E, "listVersionID");
  Require(Version.has_value(), AWhat);
  const bool Fixed = P.Kind == TEEBPartnerKind::epRvTraeger;  // the schema allows only its one version
  // A gericht with a blank ListVersionID must state "3.7", and one with its own version must state
  // that. An rvTraeger must state "2.0" even when the request names another version.
  Require(*Version == (Fixed || IsBlank(P.ListVersionID) ? DefaultVersion : ExpectedAttributeValue(P.ListVersionID)),
          AWhat);
}

// The confirmation date names the very day of the receipt date.
void CheckConfirmationDate(xmlNodePtr AFachdaten, TDateTime AReceiptDate) {
  const xmlNodePtr E = Child(AFachdaten, "empfangsbestaetigung");
  Require(E != nullptr, "empfangsbestaetigung");
  const std::string Text = TextOf(E);
  int Y = 0, M = 0, D = 0;
  char Tail = 0;
  // Tail catches anything after the day: "2024-03-05" fills three fields and passes, while
  // "2024-3-05x", also ten characters long, fills four and fails.
  Require(Text.size() == 10 && std::sscanf(Text.c_str(), "%4d-%2d-%2d%c", &Y, &M, &D, &Tail) == 3,
          "empfangsbestaetigung is no date");
  // Both sides are whole days, so the time of day in the receipt date plays no part.
  Require(EncodeDateTime({Y, M, D}) == DateOf(AReceiptDate), "empfangsbestaetigung names another day");
}

// Checks that the two outcomes exclude each other: a confirmation has a date and no
// stoerungsmeldung, a refusal the reverse.
void CheckFachdaten(xmlNodePtr ARoot, const TEEBCreateOptions& O) {
  const xmlNodePtr Fach = Child(ARoot, "fachdaten");
  Require(Fach != nullptr, "fachdaten");
  if (O.Accepted) {
    Require(Child(Fach, "stoerungsmeldung") == nullptr, "a confirmation carries a refusal");
    CheckConfirmationDate(Fach, O.ReceiptDate);
  } else {
    Require(Child(Fach, "empfangsbestaetigung") == nullptr, "a refusal carries a confirmation date");
    const xmlNodePtr S = Child(Fach, "stoerungsmeldung");
    // Also catches a missing stoerungsmeldung, since Path passes the null on and RequireText
    // refuses it.
    RequireText(Path(S, {"stoerungsID", "code"}), O.RejectionCode, "stoerungsID");
    const xmlNodePtr Grund = Child(S, "stoerungsGrund");
    if (IsBlank(O.RejectionText))
      Require(Grund == nullptr, "stoerungsGrund for a blank text");
    else
      RequireText(Grund, O.RejectionText, "stoerungsGrund");
  }
  // Tested for both outcomes and in both directions: the element must be there when the flag is
  // set and absent when it is not.
  Require((Child(Fach, "zustellungsempfaenger.abweichend") != nullptr) == O.DeviatingRecipient,
          "zustellungsempfaenger.abweichend");
}

// --- PDF ------------------------------------------------------------------------------------------------

constexpr std::size_t XrefOffsetDigits = 10;
// The largest number of 19 digits is just below 10^19, while 64 bits reach about 1.8 * 10^19.
// Further digits stay unread, and the caller's next check meets them.
constexpr std::size_t MaxDigits = 19;  // still fits into std::size_t

// The decimal number at APos; APos moves past it.
std::size_t NumberAt(const std::string& S, std::size_t& APos) {
  const std::size_t Start = APos;
  std::size_t N = 0;
  while (APos < S.size() && S[APos] >= '0' && S[APos] <= '9' && APos - Start < MaxDigits)
    N = N * 10 + static_cast<std::size_t>(S[APos++] - '0');
  Require(APos > Start, "PDF: number expected");
  return N;
}

// The position is tested first because substr throws when it starts past the end. A remainder
// shorter than AText simply compares unequal.
bool At(const std::string& S, std::size_t APos, std::string_view AText) {
  return APos <= S.size() && std::string_view(S).substr(APos, AText.size()) == AText;
}

// Requires AText at APos and moves past it.
void Skip(const std::string& S, std::size_t& APos, std::string_view AText, const char* AWhat) {
  Require(At(S, APos, AText), AWhat);
  APos += AText.size();
}

// Walks the page's content: every literal ends at its own bracket, right before " Tj ET".
void CheckStringLiterals(std::string_view AContent) {
  std::size_t Literals = 0;
  for (std::size_t I = 0; I < AContent.size(); ++I) {
    if (AContent[I] == ')') Require(false, "PDF: ')' outside a string");
    if (AContent[I] != '(') continue;
    ++Literals;
    int Depth = 1;
    // An unescaped inner bracket changes the depth, and a backslash skips the character after it.
    // In "(a\)b) Tj ET" the first closing bracket is skipped and the second one ends the literal.
    for (++I; I < AContent.size() && Depth > 0; ++I) {
      if (AContent[I] == '\\')
        ++I;
      else if (AContent[I] == '(')
        ++Depth;
      else if (AContent[I] == ')')
        --Depth;
    }
    Require(Depth == 0, "PDF: string literal not closed");
    Require(AContent.substr(I).starts_with(" Tj ET"), "PDF: string literal ends early");
  }
  Require(Literals > 0, "PDF: no text");
}

void CheckContentStream(const std::string& APdf, std::size_t AObjectStart) {
  std::size_t Pos = AObjectStart;
  Skip(APdf, Pos, "<< /Length ", "PDF: stream length");
  const std::size_t Length = NumberAt(APdf, Pos);
  Skip(APdf, Pos, " >>\r\nstream\r\n", "PDF: stream start");
  // The stated length must lead exactly to endstream, with no line break between, so a count wrong
  // by even one byte shows.
  Require(At(APdf, Pos + Length, "endstream"), "PDF: stream length wrong");
  CheckStringLiterals(std::string_view(APdf).substr(Pos, Length));
}

}  // namespace

// Changes the environment of the whole process, so it belongs before other threads start. The zone
// string means UTC+1, with summer time from the last Sunday in March to the last Sunday in
// October.
void InitialiseRun() {
  xmlInitParser();
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);  // German rules, without reading tzdata per call
  ::tzset();
}

// Works in every build, unlike assert, and ends the process by a signal that a fuzzer records as a
// crash. Neither destructors nor exit handlers run after abort, so the scratch directory stays
// behind.
void Require(bool ACondition, const char* AWhat) {
  if (ACondition) return;
  std::fprintf(stderr, "Property failed: %s\n", AWhat);
  std::abort();
}

std::string ScratchPath(const std::string& AName) {
  // The directory is made on the first call and named by process id, so fuzzers running side by
  // side do not overwrite each other's files. /dev/shm is preferred because it is held in memory.
  static const std::string Dir = [] {
    const fs::path Base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path D = Base / ("eeb-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(D);
    // A second copy for the exit handler. Statics and handlers are undone in reverse order: Keep
    // is complete before the handler is registered and so outlives it, while Dir is finished later
    // and is already gone when it runs.
    static const std::string Keep = D.string();
    std::atexit([] {
      std::error_code Ec;
      fs::remove_all(Keep, Ec);
    });
    return D.string();
  }();
  return Dir + "/" + AName;
}

void WriteScratch(const std::string& APath, std::string_view ABytes) {
  std::ofstream Out(APath, std::ios::binary | std::ios::trunc);
  Out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
  // Flushes before testing, since a full disk may show only when the buffer is written; the
  // destructor would close the file without reporting it.
  Require(static_cast<bool>(Out.flush()), "cannot write the scratch file");
}

std::string ReadScratch(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  Require(static_cast<bool>(In), "cannot read the scratch file");
  return std::string(std::istreambuf_iterator<char>(In), {});
}

std::string ExpectedElementText(std::string_view AValue) { return NormalisedLineEnds(WrittenText(AValue)); }

// Attribute values read with each tab and line end as one space.
std::string ExpectedAttributeValue(std::string_view AValue) {
  // Line ends are joined first, so a CR LF in the value counts as one space, not two.
  std::string R = ExpectedElementText(AValue);
  for (char& C : R)
    if (C == '\t' || C == '\n') C = ' ';
  return R;
}

// The documented mapping into a DIN 91379 datatype: its result is of the type, mapping it again changes
// nothing, and a text already of the type is taken as it is.
void CheckFitted(const std::string& AOriginal, const std::string& AFitted, TDinType AType, const char* AWhat) {
  Require(IsDinTypeValue(AFitted, AType), AWhat);
  // Fitting runs again on its own result; the empty place name is enough because it is used only
  // in the error text.
  Require(FitToDinType(AFitted, AType, "") == AFitted, AWhat);
  if (IsDinTypeValue(AOriginal, AType)) Require(AFitted == AOriginal, AWhat);
}

// ARequest and ADecision hold the values before fitting, AData and AOptions the same values after
// it. Names are compared for epSonstige alone, as the other kinds carry a code that is not fitted.
void CheckFittedTexts(const TEEBRequestData& ARequest, const TEEBCreateOptions& ADecision, const TEEBRequestData& AData,
                      const TEEBCreateOptions& AOptions) {
  if (AData.EmpfaengerHin.Kind == TEEBPartnerKind::epSonstige)
    CheckFitted(ARequest.EmpfaengerHin.Value, AData.EmpfaengerHin.Value, TDinType::dtD, "fitted sender name");
  if (AData.AbsenderHin.Kind == TEEBPartnerKind::epSonstige)
    CheckFitted(ARequest.AbsenderHin.Value, AData.AbsenderHin.Value, TDinType::dtD, "fitted recipient name");
  CheckFitted(ARequest.AktenzeichenEmpfaengerHin, AData.AktenzeichenEmpfaengerHin, TDinType::dtC,
              "fitted aktenzeichen");
  CheckFitted(ARequest.AktenzeichenAbsenderHin, AData.AktenzeichenAbsenderHin, TDinType::dtC, "fitted freitext");
  if (!ADecision.Accepted) CheckFitted(ADecision.RejectionText, AOptions.RejectionText, TDinType::dtC, "fitted reason");
}

// The message read back against the values as the writer fitted them.
void CheckWrittenMessage(const std::string& AXml, const TEEBRequestData& AData, const TEEBCreateOptions& AOptions) {
  const TXmlDoc Doc(AXml);
  Require(Doc.WellFormed(), "the return message is no well-formed XML");
  const xmlNodePtr Root = Doc.Root();
  // Spelled out here instead of taken from ReturnMessageName, so a change to that constant shows
  // up as a failure.
  Require(Named(Root, "nachricht.eeb.zuruecklaufend.2200007"), "root element");
  const xmlNodePtr Kopf = Child(Root, "nachrichtenkopf");
  const xmlNodePtr Absender = Child(Kopf, "absender"), Empfaenger = Child(Kopf, "empfaenger");
  Require(Absender && Empfaenger, "absender and empfaenger");

  // We answer: the request's recipient is our sender.
  CheckPartner(Absender, AData.EmpfaengerHin, "our sender");
  const xmlNodePtr OurFileNumber = Child(Absender, "aktenzeichen");
  if (IsBlank(AData.AktenzeichenEmpfaengerHin))
    Require(OurFileNumber == nullptr, "aktenzeichen for a blank file number");
  else
    RequireText(OurFileNumber, AData.AktenzeichenEmpfaengerHin, "our aktenzeichen");

  CheckPartner(Empfaenger, AData.AbsenderHin, "our recipient");
  const xmlNodePtr Choice = Child(Empfaenger, "auswahl_aktenzeichen");
  // A blank file number of the other side must be declared unknown, whereas our own, above, is
  // simply left out.
  if (IsBlank(AData.AktenzeichenAbsenderHin))
    RequireText(Child(Choice, "aktenzeichen.unbekannt"), "true", "aktenzeichen.unbekannt");
  else
    RequireText(Child(Choice, "aktenzeichen.freitext"), AData.AktenzeichenAbsenderHin, "aktenzeichen.freitext");
  RequireText(Child(Empfaenger, "fremdeNachrichtenID"), AData.OriginalOwnMessageID, "fremdeNachrichtenID");

  CheckFachdaten(Root, AOptions);
}

void CheckReturnMessage(const std::string& AXml, const TEEBRequestData& AData, const TEEBCreateOptions& AOptions) {
  // The message carries every text as fitted to its XJustiz datatype; the writer succeeded, so fitting does.
  TEEBRequestData Data = AData;
  // Fitting changes its arguments in place, so it works on copies; the originals are still needed
  // to compare before and after.
  TEEBCreateOptions Options = AOptions;
  FitToReturnMessage(Data, Options);
  CheckFittedTexts(AData, AOptions, Data, Options);
  CheckWrittenMessage(AXml, Data, Options);
}

void CheckPdf(const std::string& APdf) {
  Require(At(APdf, 0, "%PDF-1.4\r\n"), "PDF header");
  Require(APdf.ends_with("%%EOF"), "PDF end");
  // Searches from the end, so the same word inside an earlier stream is not taken for the real
  // one.
  std::size_t Pos = APdf.rfind("startxref\r\n");
  Require(Pos != std::string::npos, "PDF: startxref");
  const std::size_t StartXref = Pos;
  Skip(APdf, Pos, "startxref\r\n", "PDF: startxref");
  const std::size_t Xref = NumberAt(APdf, Pos);
  Require(Xref < StartXref, "PDF: startxref points past itself");
  Pos = Xref;
  Skip(APdf, Pos, "xref\r\n0 ", "PDF: startxref does not point at the xref table");
  // Count includes entry 0, the head of the free list, so the objects checked below are 1 to Count
  // - 1.
  const std::size_t Count = NumberAt(APdf, Pos);
  Skip(APdf, Pos, "\r\n0000000000 65535 f\r\n", "PDF: xref entry 0");
  bool SawStream = false;
  for (std::size_t K = 1; K < Count; ++K) {
    const std::size_t EntryStart = Pos;
    const std::size_t Offset = NumberAt(APdf, Pos);
    // NumberAt reads up to 19 digits, so this catches an offset written too wide as well as one
    // too short.
    Require(Pos - EntryStart == XrefOffsetDigits, "PDF: xref offset width");
    Skip(APdf, Pos, " 00000 n\r\n", "PDF: xref entry");
    std::size_t Object = Offset;
    Require(Offset < Xref, "PDF: xref offset past the table");
    // Object K must start exactly at its offset: for K = 3 the bytes there have to read "3 0 obj".
    // Object then stands at the start of the object's content.
    Skip(APdf, Object, std::to_string(K) + " 0 obj\r\n", "PDF: xref offset misses its object");
    // Only the first object that opens with a length is read as page content; later streams are
    // not walked.
    if (!SawStream && At(APdf, Object, "<< /Length ")) {
      CheckContentStream(APdf, Object);
      SawStream = true;
    }
  }
  Require(SawStream, "PDF: no content stream");
  // Pos has moved through the table entry by entry, so the trailer must follow the last one
  // directly and repeat the table's count.
  Skip(APdf, Pos, "trailer\r\n<< /Size " + std::to_string(Count) + " ", "PDF: trailer size");
}

}  // namespace eeb::fuzz
