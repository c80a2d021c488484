#include "service/uRegister.h"

#include "eeb/uPath.h"
#include "eeb/uText.h"
#include "service/uPgConnection.h"
#include "service/uRegisterEngine.h"
#include "service/uRegisterSystem.h"
#include "service/uSha256.h"

namespace eeb {

namespace {

constexpr std::string_view RegisterFileName = "antworten.sqlite";
constexpr const char* RegisterVariable = "TANDOR_EEB_REGISTER";

bool HasSha256(const std::string& APath, const std::string& ASha256) {
  try {
    return !APath.empty() && Sha256HexOfFile(APath) == ASha256;
  } catch (const Exception&) {
    return false;  // gone or unreadable: not the file recorded
  }
}

// A row left being written: its answer is on disk when the file holds the bytes recorded.
TSettled SettledByFiles(const TRegisterRow& ARow) {
  if (!HasSha256(ARow.XmlFile, ARow.XmlSha256)) return TSettled::sdNotWritten;
  if (ARow.PdfFile.empty() || HasSha256(ARow.PdfFile, ARow.PdfSha256)) return TSettled::sdWritten;
  return TSettled::sdWrittenWithoutReport;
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

std::string NewerRegisterMessage(const std::string& ALocation, long long AVersion) {
  return "Das Antwortregister " + ALocation + " stammt von einer neueren Version von Tandor eEB (Registerversion " +
         std::to_string(AVersion) + ", diese Version kennt bis " + std::to_string(RegisterSchemaVersion) +
         "). Es bleibt unverändert. Bitte verwenden Sie die neuere Version von Tandor eEB oder ein anderes Register.";
}

std::string RegisterLocation(const std::string& AOption) {
  if (!AOption.empty()) return AOption;
  if (std::string FromEnvironment = EnvironmentValue(RegisterVariable); !FromEnvironment.empty())
    return FromEnvironment;
  const std::string Folder = RegisterDataFolder();
  return Folder.empty() ? std::string() : JoinPath(Folder, RegisterFileName);
}

std::unique_ptr<TRegister> OpenRegister(const std::string& ALocation) {
  if (IsBlank(ALocation))
    throw ERegisterError("Für das Antwortregister ist kein Ort bekannt: Bitte geben Sie eine Registerdatei an.");
  std::unique_ptr<TRegisterEngine> Engine;
  if (IsServerLocation(ALocation)) {
#ifdef EEB_WITH_REGISTER_SERVER
    Engine = OpenServerRegister(ALocation);
#else
    throw ERegisterError(
        "Diese Ausgabe von Tandor eEB kann kein Antwortregister auf einem PostgreSQL-Server führen: "
        "Bitte geben Sie eine Registerdatei an.");
#endif
  } else {
    Engine = OpenSqliteRegister(ALocation);
  }
  Engine->SettleUnfinished(SettledByFiles);
  return Engine;
}

}  // namespace eeb
