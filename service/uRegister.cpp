/*
 * Holds what the storage engines of the register have in common: the ids under which states are
 * stored, the text of a search and the check of files against recorded hashes. SearchPattern and
 * RegisterSearchCondition belong together, since both rely on the backslash as escape character.
 */
#include "eeb/uRegister.h"

#include "service/uRegisterEngine.h"

#include "eeb/uText.h"
#include "eeb/uSha256.h"

namespace eeb {

namespace {

// The hashes are compared as text, so both must use the same letter case.
bool HasSha256(const std::string& APath, const std::string& ASha256) {
  try {
    return !APath.empty() && Sha256HexOfFile(APath) == ASha256;
  } catch (const Exception&) {
    return false;  // gone or unreadable: not the file recorded
  }
}

}  // namespace

std::string_view RegisterStateId(TRegisterState AState) {
  switch (AState) {
    case TRegisterState::rsBeingWritten: return "wird-geschrieben";
    case TRegisterState::rsWritten: return "geschrieben";
    case TRegisterState::rsReplaced: return "ersetzt";
  }
  return "wird-geschrieben";
}

// Each part starts with a space, so the result can follow a word directly; with no names it is
// empty.
std::string RecordedByText(const TRegisterRow& ARow) {
  std::string R;
  if (!ARow.UserName.empty()) R += " von „" + ARow.UserName + "“";
  if (!ARow.ServerRole.empty() && ARow.ServerRole != ARow.UserName)
    R += " (am Server angemeldet als „" + ARow.ServerRole + "“)";
  if (!ARow.Workstation.empty()) R += " am Arbeitsplatz „" + ARow.Workstation + "“";
  return R;
}

// An unknown id counts as being written.
TRegisterState RegisterStateFromId(std::string_view AId) {
  if (AId == RegisterStateId(TRegisterState::rsWritten)) return TRegisterState::rsWritten;
  if (AId == RegisterStateId(TRegisterState::rsReplaced)) return TRegisterState::rsReplaced;
  return TRegisterState::rsBeingWritten;
}

// ALike is repeated for each column, so its parameter must be reusable: "LIKE $1" gives " AND
// (nachricht_des_gerichts LIKE $1 ESCAPE '\' OR …)".
std::string RegisterSearchCondition(std::string_view ALike) {
  constexpr std::string_view Searched[] = {"nachricht_des_gerichts", "gericht_code",        "gericht_name",
                                           "aktenzeichen_gericht",   "aktenzeichen_eigen",  "kurzrubrum",
                                           "datei_gericht",          "empfangsdatum",       "grund_text",
                                           "antwort_datei",          "erstellt_am_ortszeit"};
  std::string R = " AND (";
  for (std::size_t I = 0; I < std::size(Searched); ++I)
    R += (I ? " OR " : "") + std::string(Searched[I]) + " " + std::string(ALike) + " ESCAPE '\\'";
  return R + ")";
}

// "5%_a" becomes "%5\%\_a%"; an empty text gives "%%", which matches any text.
std::string SearchPattern(std::string_view AText) {
  std::string R = "%";
  for (const char C : AText) {
    if (C == '%' || C == '_' || C == '\\') R += '\\';
    R += C;
  }
  return R + "%";
}

// The XML file decides; a missing or changed report only lowers the result, and no recorded report
// counts as written.
TSettled SettledByFiles(const TRegisterRow& ARow) {
  if (!HasSha256(ARow.XmlFile, ARow.XmlSha256)) return TSettled::sdNotWritten;
  if (ARow.PdfFile.empty() || HasSha256(ARow.PdfFile, ARow.PdfSha256)) return TSettled::sdWritten;
  return TSettled::sdWrittenWithoutReport;
}

}  // namespace eeb
