#include "app/uSettings.h"

#include <QSettings>

namespace eeb {

namespace {

const QString AnswersFolderKey = QStringLiteral("Antworten/Ordner");

}  // namespace

TWindowSettings LoadWindowSettings() {
  const QSettings User;
  TWindowSettings R;
  R.AnswersFolder = User.value(AnswersFolderKey).toString();
  return R;
}

void SaveWindowSettings(const TWindowSettings& ASettings) {
  QSettings User;
  User.setValue(AnswersFolderKey, ASettings.AnswersFolder);
}

}  // namespace eeb
