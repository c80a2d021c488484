#include "uPolicy.h"

#include <QSettings>

namespace eeb {

QString AdminPolicyKey() { return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Policies\\Tandor\\tandor_eeb"); }

TAdminPolicy ReadAdminPolicy() {
#ifdef _WIN32
  // The value names; app/windows/tandor_eeb.wxs writes the same.
  static const char* const AnswersFolderValue = "AnswersFolder";
  static const char* const RegisterFileValue = "RegisterFile";
  const QSettings Policy(AdminPolicyKey(), QSettings::NativeFormat);
  const auto Value = [&Policy](const char* AName) {
    return Policy.value(QString::fromLatin1(AName)).toString().trimmed();
  };
  return {Value(AnswersFolderValue), Value(RegisterFileValue)};
#else
  return {};
#endif
}

}  // namespace eeb
