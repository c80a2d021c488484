#include "app/uSettings.h"

#include <QSettings>

namespace eeb {

namespace {

const QString AnswersFolderKey = QStringLiteral("Antworten/Ordner");
const QString KeepRegisterKey = QStringLiteral("Antwortregister/Festhalten");
const QString RegisterFileKey = QStringLiteral("Antwortregister/Datei");

}  // namespace

TWindowSettings LoadWindowSettings() {
  const QSettings User;
  TWindowSettings R;
  R.AnswersFolder = User.value(AnswersFolderKey).toString();
  R.KeepRegister = User.value(KeepRegisterKey, true).toBool();
  R.RegisterFile = User.value(RegisterFileKey).toString();
  return R;
}

void SaveWindowSettings(const TWindowSettings& ASettings) {
  QSettings User;
  User.setValue(AnswersFolderKey, ASettings.AnswersFolder);
  User.setValue(KeepRegisterKey, ASettings.KeepRegister);
  User.setValue(RegisterFileKey, ASettings.RegisterFile);
}

}  // namespace eeb
