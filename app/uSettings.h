#pragma once

#include <QString>

namespace eeb {

// What the user sets in "Datei > Einstellungen …", kept between runs in the user's settings. A value the
// administrator fixed for the machine (app/uPolicy.h) comes first: it is shown, marked, and not saved.
struct TWindowSettings {
  // Each answer goes into a folder of its own inside it; empty: beside the court's file.
  QString AnswersFolder;
  // „Antworten im Register festhalten“: each answer is recorded, and a second one to a message asked about.
  bool KeepRegister = true;
  // The register's file; empty: where TANDOR_EEB_REGISTER says, else the usual place.
  QString RegisterFile;
  bool AnswersFolderByAdministrator = false;
  bool RegisterFileByAdministrator = false;
  // The folder „Offene Anforderungen …“ searched last.
  QString PendingFolder;
};

TWindowSettings LoadWindowSettings();
// Keeps the user's own values; one the administrator fixed stays as the user had it.
void SaveWindowSettings(const TWindowSettings& ASettings);

}  // namespace eeb
