/*
 * Decides where the register lies and opens it. The option given wins over the environment
 * variable, that over the machine's preset, and the file in the data folder comes last. The form
 * of the location then selects the server or the SQLite engine, and unfinished rows are settled
 * before the caller gets the register.
 */
#include "eeb/uRegister.h"

#include "eeb/uPath.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "service/uPgConnection.h"
#include "service/uRegisterEngine.h"
#include "service/uRegisterSystem.h"

namespace eeb {

namespace {

constexpr std::string_view RegisterFileName = "antworten.sqlite";
constexpr const char* RegisterVariable = "TANDOR_EEB_REGISTER";

}  // namespace

std::string NewerRegisterMessage(const std::string& ALocation, long long AVersion) {
  return "Das Antwortregister " + ALocation + " stammt von einer neueren Version von Tandor eEB (Registerversion " +
         std::to_string(AVersion) + ", diese Version kennt bis " + std::to_string(RegisterSchemaVersion) +
         "). Es bleibt unverändert. Bitte verwenden Sie die neuere Version von Tandor eEB oder ein anderes Register.";
}

std::string RegisterLocation(const std::string& AOption) {
  if (!AOption.empty()) return AOption;
  if (std::string FromEnvironment = EnvironmentValue(RegisterVariable); !FromEnvironment.empty())
    return FromEnvironment;
  // The register the administrator preset for the machine, as the window takes it.
  if (std::string Preset = AdminPolicyValue(PolicyRegisterFile); !Preset.empty()) return Preset;
  const std::string Folder = RegisterDataFolder();
  // Without a data folder the location stays empty, which OpenRegister reports as an error instead
  // of opening a file in the current folder.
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
  // SettleUnfinished belongs to TRegisterEngine and not to TRegister, so it must run before the
  // return hands out the narrower interface.
  Engine->SettleUnfinished(SettledByFiles);
  return Engine;
}

}  // namespace eeb
