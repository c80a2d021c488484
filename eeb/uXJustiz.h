#pragma once

#include <string_view>

// What this program takes from the XJustiz standard, in one place: a new XJustiz version, code-list
// version or refusal reason is changed here.
namespace eeb {

inline constexpr std::string_view XJustizVersion = "3.6.2";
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
