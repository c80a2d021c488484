#pragma once

#include <QString>

namespace eeb {

// What the user sets in "Datei > Einstellungen …", kept between runs in the user's settings.
struct TWindowSettings {
  // Each answer goes into a folder of its own inside it; empty: beside the court's file.
  QString AnswersFolder;
};

TWindowSettings LoadWindowSettings();
void SaveWindowSettings(const TWindowSettings& ASettings);

}  // namespace eeb
