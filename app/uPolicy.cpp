/*
 * Reads the administrator's two fixed settings by name through AdminPolicyValue and builds the
 * full registry path of their policy key.
 */
#include "uPolicy.h"

#include "eeb/uSystem.h"

namespace eeb {

QString AdminPolicyKey() {
  return QStringLiteral("HKEY_LOCAL_MACHINE\\") +
         QString::fromLatin1(AdminPolicyKeyPath.data(), AdminPolicyKeyPath.size());
}

TAdminPolicy ReadAdminPolicy() {
  const auto Value = [](std::string_view AName) { return QString::fromStdString(AdminPolicyValue(AName)); };
  return {Value(PolicyAnswersFolder), Value(PolicyRegisterFile)};
}

}  // namespace eeb
