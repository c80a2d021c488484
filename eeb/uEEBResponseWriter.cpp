/*
 * Builds the XML text of the answer to a request, either a confirmation with a receipt date or a
 * refusal with a code. BuildResponseXml is the way in: it checks the refusal, fits copies of the
 * data and options to the message, and hands them to WriteResponseXml, which appends the document
 * line by line to one string. Creation time, message ID and the fallback court list version come
 * from the TEEBRun, not from the request. Text taken from the request or the options passes
 * through the escaping helpers on its way into the string.
 */
#include "eeb/uEEBResponseWriter.h"

#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRun.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustiz.h"
#include "eeb/uXJustizText.h"

namespace eeb {

namespace {

// AText goes in as it stands, so values must be escaped before they get here.
void AppendLine(std::string& SB, std::size_t AIndent, std::string_view AText) {
  SB.append(AIndent, ' ');
  SB.append(AText);
  SB.append("\r\n");
}

void AppendIndented(std::string& SB, const std::string& AIndent, std::string_view AText) {
  SB.append(AIndent);
  SB.append(AText);
  SB.append("\r\n");
}

// Returns nullptr for a byte that needs no entity. The bytes of multi-byte UTF-8 characters fall
// there too and are left to XmlCharAt.
const char* EntityOf(char C) {
  switch (C) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return nullptr;
  }
}

}  // namespace

namespace {

// The partner block that sender and recipient share.
void AppendInformationen(std::string& SB, const TEEBPartner& APartner, const TEEBRun& ARun) {
  AppendLine(SB, 12, "<tns:informationen>");
  AppendLine(SB, 16, "<tns:auswahl_kommunikationspartner>");
  AppendPartnerXml(SB, std::string(20, ' '), APartner, ARun.CourtListVersion);
  AppendLine(SB, 16, "</tns:auswahl_kommunikationspartner>");
  AppendLine(SB, 12, "</tns:informationen>");
}

}  // namespace

namespace {

// S as XML text: markup characters as entities, bytes XML cannot carry as a space.
void AppendEscaped(std::string& SB, std::string_view S) {
  for (std::size_t I = 0; I < S.size();) {
    const char C = S[I];
    // Markup is tested first because it is a single byte. Anything else advances by the whole
    // character's X.Length, which must be at least 1 or the loop would not end. "a<b" becomes
    // "a&lt;b".
    if (const char* Entity = EntityOf(C)) {
      SB += Entity;
      ++I;
      continue;
    }
    const TXmlChar X = XmlCharAt(S, I);
    if (X.Carried)
      SB.append(S, I, X.Length);
    else
      SB += ' ';
    I += X.Length;
  }
}

// A line with one element of ours and its value, escaped: appended piece by piece.
void AppendElement(std::string& SB, std::size_t AIndent, std::string_view AName, std::string_view AValue) {
  // Only the value is escaped; AName must already be a valid element name.
  SB.append(AIndent, ' ').append("<tns:").append(AName).append(">");
  AppendEscaped(SB, AValue);
  SB.append("</tns:").append(AName).append(">\r\n");
}

}  // namespace

std::string XmlEscape(const std::string& S) {
  std::string R;
  R.reserve(S.size());
  AppendEscaped(R, S);
  return R;
}

void AppendPartnerXml(std::string& SB, const std::string& AIndent, const TEEBPartner& APartner) {
  AppendPartnerXml(SB, AIndent, APartner, CourtListDefaultVersion);
}

// Writes the partner as a coded element with its list version, or as plain text in sonstige for
// kinds without a list here. For a gericht, a blank ListVersionID yields ACourtListVersion, while
// "3.5" is written as given; for an rvTraeger that "3.5" is ignored.
void AppendPartnerXml(std::string& SB, const std::string& AIndent, const TEEBPartner& APartner,
                      std::string_view ACourtListVersion) {
  // Stays unset in the default case, which is why that case returns before Element is read.
  const char* Element;
  std::string_view DefaultVersion;
  bool Fixed = false;  // the schema accepts only the default
  switch (APartner.Kind) {
    case TEEBPartnerKind::epGericht:
      Element = "gericht";
      DefaultVersion = ACourtListVersion;
      break;
    case TEEBPartnerKind::epRvTraeger:
      Element = "rvTraeger";
      DefaultVersion = RvTraegerListVersion;
      Fixed = true;
      break;
    case TEEBPartnerKind::epFinanzbehoerde:
      Element = "finanzbehoerde";
      DefaultVersion = FinanzbehoerdeListDefaultVersion;
      break;
    default: AppendIndented(SB, AIndent, "<tns:sonstige>" + XmlEscape(APartner.Value) + "</tns:sonstige>"); return;
  }
  // The result lands inside a quoted attribute, so a version from the partner is escaped,
  // quotation marks included.
  const std::string Version = Fixed                             ? std::string(DefaultVersion)
                              : IsBlank(APartner.ListVersionID) ? XmlEscape(std::string(DefaultVersion))
                                                                : XmlEscape(APartner.ListVersionID);
  AppendIndented(SB, AIndent, std::string("<tns:") + Element + " listVersionID=\"" + Version + "\">");
  AppendIndented(SB, AIndent, "    <code>" + XmlEscape(APartner.Value) + "</code>");
  AppendIndented(SB, AIndent, std::string("</tns:") + Element + ">");
}

// Turns 16 random bytes into a lower-case UUID: 32 hex digits and 4 hyphens, 36 characters.
std::string NeueNachrichtenID() {
  unsigned char B[16];
  RandomBytes(B, sizeof B);
  // Keeps the low four bits and sets the high ones to 4: 0xAB becomes 0x4B, so the third group
  // starts with "4".
  B[6] = static_cast<unsigned char>((B[6] & 0x0F) | 0x40);  // version 4
  // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF, so the fourth group
  // starts with 8, 9, a or b.
  B[8] = static_cast<unsigned char>((B[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char Hex[] = "0123456789abcdef";
  std::string R;
  R.reserve(36);
  for (int I = 0; I < 16; ++I) {
    // Hyphens before bytes 4, 6, 8 and 10 give the groups 8-4-4-4-12.
    if (I == 4 || I == 6 || I == 8 || I == 10) R += '-';
    R += Hex[B[I] >> 4];
    R += Hex[B[I] & 0x0F];
  }
  return R;
}

// An accepted answer passes without a look at the rejection fields. Otherwise the code must be
// known before its NeedsText can be read, and each failure carries its own error kind for the
// caller.
void CheckRefusal(const TEEBCreateOptions& AOptions) {
  if (AOptions.Accepted) return;
  const TRefusalReason* Reason = FindRefusalReason(AOptions.RejectionCode);
  if (!Reason)
    throw EEEBServiceError("Ungültiger Ablehnungscode: " + AOptions.RejectionCode, TEEBErrorKind::ekNoRefusalReason);
  if (Reason->NeedsText && IsBlank(AOptions.RejectionText))
    throw EEEBServiceError(
        "Bei Ablehnungsgrund \"" + std::string(Reason->Label) + "\" muss eine Begründung angegeben werden.",
        TEEBErrorKind::ekRefusalTextMissing);
}

namespace {

const std::string RefusalCodeStart = "<tns:stoerungsID listVersionID=\"" + std::string(RefusalListVersion) + "\">";

}  // namespace

// Neither checks the refusal nor fits the values; BuildResponseXml does both before calling it.
std::string WriteResponseXml(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun) {
  const TXJustizVersion& Version = VersionOf(ARun);
  std::string SB;
  SB.reserve(4096);
  AppendLine(SB, 0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  const std::string Namespace(XJustizNamespace);
  // The start tag stays open over the next lines and is closed by the "&gt;" after the schema
  // location.
  AppendLine(SB, 0, "<tns:" + std::string(ReturnMessageName));
  AppendLine(SB, 4, "xmlns:tns=\"" + Namespace + "\"");
  AppendLine(SB, 4, "xmlns:din91379=\"urn:xoev-de:kosit:xoev:datentyp:din-91379_2022-08\"");
  AppendLine(SB, 4, "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
  AppendLine(SB, 4, "xsi:schemaLocation=\"" + Namespace + " " + std::string(ReturnMessageSchemaFile) + "\">");
  AppendLine(SB, 4, "<tns:nachrichtenkopf xjustizVersion=\"" + std::string(Version.AnswerHeaderVersion) + "\">");
  AppendLine(SB, 8,
             "<tns:erstellungszeitpunkt>" + FormatIsoDateTime(ARun.CreatedAtUtc) + "</tns:erstellungszeitpunkt>");

  // We answer, so the request's recipient is our sender and its sender our recipient.
  AppendLine(SB, 8, "<tns:absender>");
  AppendInformationen(SB, AData.EmpfaengerHin, ARun);
  // Our own file number is left out when blank, unlike the recipient's, which needs a substitute
  // element.
  if (!IsBlank(AData.AktenzeichenEmpfaengerHin)) AppendElement(SB, 12, "aktenzeichen", AData.AktenzeichenEmpfaengerHin);
  AppendElement(SB, 12, "eigeneNachrichtenID", ARun.MessageID);
  AppendLine(SB, 8, "</tns:absender>");

  AppendLine(SB, 8, "<tns:empfaenger>");
  AppendInformationen(SB, AData.AbsenderHin, ARun);
  // The schema requires the choice; without the court's file number it says "unknown".
  AppendLine(SB, 12, "<tns:auswahl_aktenzeichen>");
  if (!IsBlank(AData.AktenzeichenAbsenderHin))
    AppendElement(SB, 16, "aktenzeichen.freitext", AData.AktenzeichenAbsenderHin);
  else
    AppendLine(SB, 16, "<tns:aktenzeichen.unbekannt>true</tns:aktenzeichen.unbekannt>");
  AppendLine(SB, 12, "</tns:auswahl_aktenzeichen>");
  // Ties the answer to the request by the request's own message ID. The element is written even if
  // that ID is empty.
  AppendElement(SB, 12, "fremdeNachrichtenID", AData.OriginalOwnMessageID);
  AppendLine(SB, 8, "</tns:empfaenger>");

  AppendLine(SB, 8, "<tns:herstellerinformation>");
  // Name and maker are not escaped here, so neither may contain markup characters.
  AppendLine(SB, 12, "<tns:nameDesProdukts>" + std::string(ProductName) + "</tns:nameDesProdukts>");
  AppendLine(SB, 12, "<tns:herstellerDesProdukts>" + std::string(ProductMaker) + "</tns:herstellerDesProdukts>");
  AppendElement(SB, 12, "version", APP_VERSION);
  AppendLine(SB, 8, "</tns:herstellerinformation>");
  AppendLine(SB, 4, "</tns:nachrichtenkopf>");

  // A refusal carries no confirmation date, so it cannot be read as a confirmation.
  AppendLine(SB, 4, "<tns:fachdaten>");
  // When accepted, any RejectionCode or RejectionText still set in the options is ignored.
  if (AOptions.Accepted) {
    AppendLine(SB, 8,
               "<tns:empfangsbestaetigung>" + FormatIsoDate(AOptions.ReceiptDate) + "</tns:empfangsbestaetigung>");
  } else {
    AppendLine(SB, 8, "<tns:stoerungsmeldung>");
    AppendLine(SB, 12, RefusalCodeStart);
    AppendLine(SB, 16, "<code>" + XmlEscape(AOptions.RejectionCode) + "</code>");
    AppendLine(SB, 12, "</tns:stoerungsID>");
    // A blank text is legitimate here for reasons that do not need one; CheckRefusal has stopped
    // the others.
    if (!IsBlank(AOptions.RejectionText)) AppendElement(SB, 12, "stoerungsGrund", AOptions.RejectionText);
    AppendLine(SB, 8, "</tns:stoerungsmeldung>");
  }
  // Independent of the outcome, so it can follow a confirmation or a refusal. The element is
  // absent rather than "false".
  if (AOptions.DeviatingRecipient)
    AppendLine(SB, 8, "<tns:zustellungsempfaenger.abweichend>true</tns:zustellungsempfaenger.abweichend>");
  AppendLine(SB, 4, "</tns:fachdaten>");
  AppendLine(SB, 0, "</tns:" + std::string(ReturnMessageName) + ">");
  return SB;
}

// Copies just the fields WriteResponseXml reads; the rest keep their defaults. A field newly used
// there must be added here too, or it comes out at its default.
TEEBRequestData MessageValuesOf(const TEEBRequestData& AData) {
  TEEBRequestData R;
  R.OriginalOwnMessageID = AData.OriginalOwnMessageID;
  R.AktenzeichenAbsenderHin = AData.AktenzeichenAbsenderHin;
  R.AktenzeichenEmpfaengerHin = AData.AktenzeichenEmpfaengerHin;
  R.AbsenderHin = AData.AbsenderHin;
  R.EmpfaengerHin = AData.EmpfaengerHin;
  return R;
}

// The refusal is checked on the caller's options before any fitting. Fitting works on local
// copies, so the caller's data and options stay as they were.
std::string BuildResponseXml(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun) {
  CheckRefusal(AOptions);
  TEEBRequestData Data = MessageValuesOf(AData);
  TEEBCreateOptions Options = AOptions;
  FitToReturnMessage(Data, Options);
  return WriteResponseXml(Data, Options, ARun);
}

std::string BuildResponseXml362(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions, const TEEBRun& ARun) {
  return BuildResponseXml(AData, AOptions, ARun);
}

// Takes a new run for each call. A caller that needs to know the message ID or creation time
// should create the run itself and use the overload above.
std::string BuildResponseXml362(const TEEBRequestData& AData, const TEEBCreateOptions& AOptions) {
  return BuildResponseXml(AData, AOptions, NewRun());
}

}  // namespace eeb
