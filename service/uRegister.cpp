#include "service/uRegister.h"

#include "eeb/uText.h"
#include "service/uSha256.h"

namespace eeb {

namespace {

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

std::string RecordedByText(const TRegisterRow& ARow) {
  std::string R;
  if (!ARow.UserName.empty()) R += " von „" + ARow.UserName + "“";
  if (!ARow.ServerRole.empty() && ARow.ServerRole != ARow.UserName)
    R += " (am Server angemeldet als „" + ARow.ServerRole + "“)";
  if (!ARow.Workstation.empty()) R += " am Arbeitsplatz „" + ARow.Workstation + "“";
  return R;
}

TSettled SettledByFiles(const TRegisterRow& ARow) {
  if (!HasSha256(ARow.XmlFile, ARow.XmlSha256)) return TSettled::sdNotWritten;
  if (ARow.PdfFile.empty() || HasSha256(ARow.PdfFile, ARow.PdfSha256)) return TSettled::sdWritten;
  return TSettled::sdWrittenWithoutReport;
}

}  // namespace eeb
