#pragma once

#include <array>
#include <span>
#include <string_view>

#include "eeb/uDateTime.h"

// What this program takes from the XJustiz standard, in one place: a new XJustiz version, code-list
// version or refusal reason is changed here, and nowhere else names a version.
namespace eeb {

struct TEmbeddedFile;

// Where a request's header names one value: a path of element names below the header. Anywhere: the first
// name is the first element of that name anywhere in the header; otherwise each name is a direct child of
// the element before (the first of the header itself).
struct THeaderPlace {
  std::array<std::string_view, 3> Names;
  bool Anywhere = false;
};

// The names a request's header uses for sender, recipient and both file numbers. The partner is the first
// element child of its place.
struct THeaderForm {
  THeaderPlace SenderPartner, RecipientPartner, SenderFileNumber, RecipientFileNumber;
};

inline constexpr THeaderForm HeaderFormUpTo35 = {
    {{"auswahl_absender"}, true},
    {{"auswahl_empfaenger"}, true},
    {{"aktenzeichen.absender"}, true},
    {{"aktenzeichen.empfaenger"}, true},
};
inline constexpr THeaderForm HeaderFormFrom36 = {
    {{"absender", "informationen", "auswahl_kommunikationspartner"}},
    {{"empfaenger", "informationen", "auswahl_kommunikationspartner"}},
    {{"absender", "aktenzeichen"}},
    {{"empfaenger", "auswahl_aktenzeichen", "aktenzeichen.freitext"}},
};
// A request of an unknown version is read by each form in turn, value by value.
inline constexpr const THeaderForm* HeaderForms[] = {&HeaderFormUpTo35, &HeaderFormFrom36};

struct TCalendarDay {
  int Year = 0, Month = 0, Day = 0;
};

// One XJustiz version the program reads, and writes where it has the version's schema.
struct TXJustizVersion {
  std::string_view Name;  // as the report and the command line name it
  // The header's xjustizVersion of requests in this version; a number also stands for every number that
  // begins with it and a dot ("3.2" for "3.2.1").
  std::array<std::string_view, 4> RequestVersions;
  const THeaderForm* HeaderForm = nullptr;
  // The folder of the version's schema in xjustiz-schema/, built into the library; "" for a version only read.
  std::string_view SchemaFolder;
  std::string_view AnswerHeaderVersion;  // the xjustizVersion an answer in it carries, as its schema fixes it
  TCalendarDay ValidFrom;                // the first day answers may be written in it
  // The schema files; null for those built into the library (a test brings its own).
  std::span<const TEmbeddedFile> (*SchemaFiles)() = nullptr;
  constexpr bool Writable() const { return !SchemaFolder.empty(); }
};

// Oldest first.
inline constexpr TXJustizVersion XJustizVersions[] = {
    {"3.2 bis 3.5", {"3.2", "3.3", "3.4", "3.5"}, &HeaderFormUpTo35, "", "", {}},
    {"3.6.2", {"3.6.2"}, &HeaderFormFrom36, "3.6.2", "3.6.2", {2026, 4, 30}},
    // Its schema still fixes the header's version of the one before.
    {"3.7.0", {"3.7.0"}, &HeaderFormFrom36, "3.7.0", "3.6.2", {2027, 4, 30}},
};

// The version of a request's xjustizVersion (blanks around it do not count), or null.
const TXJustizVersion* FindXJustizVersion(std::string_view ARequestVersion,
                                          std::span<const TXJustizVersion> AVersions = XJustizVersions);
// The version an answer to a request of ARequestVersion is written in on AToday: the request's own where
// its schema is built in, else the newest valid on that day (the oldest writable one before any is valid).
const TXJustizVersion& AnswerVersionFor(std::string_view ARequestVersion, TDateTime AToday,
                                        std::span<const TXJustizVersion> AVersions = XJustizVersions);
// The header forms to read a request of ARequestVersion by: its own first, then the others.
std::array<const THeaderForm*, std::size(HeaderForms)> HeaderFormsFor(std::string_view ARequestVersion);

inline constexpr std::string_view XJustizNamespace = "http://www.xjustiz.de";
inline constexpr std::string_view ReturnMessageName = "nachricht.eeb.zuruecklaufend.2200007";
// The name under which XJustiz messages travel, the court's and our answer alike.
inline constexpr std::string_view MessageFileName = "xjustiz_nachricht.xml";
// The schema file of the return message, as schemaLocation names it and the built-in schema holds it.
inline constexpr std::string_view ReturnMessageSchemaFile = "xjustiz_2200_eeb_3_1.xsd";

// Code-list versions the return message states: the list of refusal reasons, and for each kind of
// partner the version written when the request names none.
inline constexpr std::string_view RefusalListVersion = "2.1";
inline constexpr std::string_view CourtListDefaultVersion = "3.7";
inline constexpr std::string_view FinanzbehoerdeListDefaultVersion = "1.0";
// The only version of the list of pension insurers the schema accepts, whatever the request says.
inline constexpr std::string_view RvTraegerListVersion = "2.0";

// The product as the return message names it in herstellerinformation.
inline constexpr std::string_view ProductName = "Tandor eEB";
inline constexpr std::string_view ProductMaker = "Morvalen";

// One reason the user may give for refusing the acknowledgement.
struct TRefusalReason {
  std::string_view Code;
  std::string_view Label;      // as the window lists it
  bool NeedsText = false;      // the user must explain it in the text field
  bool InXJustizList = false;  // the XJustiz list of refusal reasons knows the code
};

// In the order the window lists them.
inline constexpr TRefusalReason RefusalReasons[] = {
    {"1", "Zustellungsempfänger nicht am Verfahren beteiligt", false, true},
    {"2", "Inhalt der Sendung unklar oder unvollständig", false, true},
    {"3", "Zertifikatsprüfung fehlgeschlagen", false, true},
    // Code 4 is in no version of the XJustiz list: the user decides knowingly.
    {"4", "Sonstige", true, false},
};

// The reason with code ACode, or null.
constexpr const TRefusalReason* FindRefusalReason(std::string_view ACode) {
  for (const TRefusalReason& R : RefusalReasons)
    if (R.Code == ACode) return &R;
  return nullptr;
}

}  // namespace eeb
