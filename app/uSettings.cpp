/*
 * Loads and saves the window's settings in the user's QSettings. A policy value that is not empty
 * wins over the user's own, and the matching ByAdministrator flag records that, so the flags must
 * come back unchanged when saving.
 */
#include "app/uSettings.h"

#include <QSettings>

#include "app/uPolicy.h"

namespace eeb {

namespace {

const QString AnswersFolderKey = QStringLiteral("Antworten/Ordner");
const QString KeepRegisterKey = QStringLiteral("Antwortregister/Festhalten");
const QString RegisterFileKey = QStringLiteral("Antwortregister/Datei");
const QString PendingFolderKey = QStringLiteral("Antwortregister/OffeneAnforderungen");

}  // namespace

TWindowSettings LoadWindowSettings() {
  const QSettings User;
  const TAdminPolicy Policy = ReadAdminPolicy();
  TWindowSettings R;
  R.AnswersFolderByAdministrator = !Policy.AnswersFolder.isEmpty();
  R.AnswersFolder = R.AnswersFolderByAdministrator ? Policy.AnswersFolder : User.value(AnswersFolderKey).toString();
  // Counts as on until the user has saved a choice.
  R.KeepRegister = User.value(KeepRegisterKey, true).toBool();
  R.RegisterFileByAdministrator = !Policy.RegisterFile.isEmpty();
  R.RegisterFile = R.RegisterFileByAdministrator ? Policy.RegisterFile : User.value(RegisterFileKey).toString();
  R.PendingFolder = User.value(PendingFolderKey).toString();
  return R;
}

void SaveWindowSettings(const TWindowSettings& ASettings) {
  QSettings User;
  // A fixed value is not written, so the user's own choice stays stored and applies again once the
  // policy is gone.
  if (!ASettings.AnswersFolderByAdministrator) User.setValue(AnswersFolderKey, ASettings.AnswersFolder);
  User.setValue(KeepRegisterKey, ASettings.KeepRegister);
  if (!ASettings.RegisterFileByAdministrator) User.setValue(RegisterFileKey, ASettings.RegisterFile);
  User.setValue(PendingFolderKey, ASettings.PendingFolder);
}

}  // namespace eeb
