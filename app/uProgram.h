#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace eeb {

// The name the desktop knows the program by: desktop entry, AppStream metadata and icon.
QString ProgramAppId();
// The program's name as people read it: captions of its information and About boxes.
QString ProgramDisplayName();
// The program's icon, built into the executable.
QIcon ProgramIcon();

// What the program is asked to do by its command line.
struct TCommandLine {
  enum TAction { caRun, caShowHelp, caShowVersion, caFail };
  TAction Action = caRun;
  QString InputFile;  // absolute path of the court's file; empty without one
  QString Text;       // help, version or error text to print
};

// Reads the arguments, the program's name first. Qt's own options (-platform NAME, -style NAME, -reverse
// and the like) are passed over, so the line can be read before the window system has taken them out,
// without a display. Qt's German translation must be installed beforehand so that the parser's own
// texts are German too.
TCommandLine ParseCommandLine(const QStringList& AArguments);

}  // namespace eeb
