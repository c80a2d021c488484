#include <QApplication>
#include <QCoreApplication>

#include "app/main.h"
#include "app/uDesktop.h"
#include "app/uProgram.h"
#include "app/uUiShell.h"

namespace {

eeb::TCommandLine ReadCommandLine() { return eeb::ParseCommandLine(QCoreApplication::arguments()); }

// Help and version go where the user reads them, errors too, as errors.
int Answer(const eeb::TCommandLine& ALine) {
  const bool Failed = ALine.Action == eeb::TCommandLine::caFail;
  eeb::ShowCommandLineAnswer(ALine.Text, Failed);
  return Failed ? 1 : 0;
}

// Help and version need no display, so they are answered before the window's application exists.
bool AnsweredWithoutDisplay(int& argc, char* argv[], int& AExitCode) {
  QCoreApplication Console(argc, argv);
  eeb::InstallGermanTranslation(Console);
  const eeb::TCommandLine Line = ReadCommandLine();
  if (Line.Action != eeb::TCommandLine::caShowHelp && Line.Action != eeb::TCommandLine::caShowVersion) return false;
  AExitCode = Answer(Line);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (int ExitCode = 0; AnsweredWithoutDisplay(argc, argv, ExitCode)) return ExitCode;

  QApplication App(argc, argv);
  // Where QSettings keeps the folders last chosen in the file dialogs.
  QCoreApplication::setOrganizationName(QStringLiteral("Tandor"));
  QCoreApplication::setApplicationName(QStringLiteral("tandor_eeb"));
  QGuiApplication::setDesktopFileName(eeb::ProgramAppId());  // lets Wayland task bars find our icon
  eeb::InstallGermanTranslation(App);                        // without the package the toolkit's buttons stay English

  // Read again: QApplication has taken out Qt's own options such as -platform.
  const eeb::TCommandLine Line = ReadCommandLine();
  if (Line.Action != eeb::TCommandLine::caRun) return Answer(Line);

  eeb::TQtUiShell Shell;
  eeb::TMainForm Form(Shell);
  eeb::MainForm = &Form;
  eeb::FitWindowToScreen(Form);
  if (Line.InputFile.isEmpty())
    Form.show();
  else
    Form.ShowAndChooseInputFile(Line.InputFile);
  const int Result = App.exec();
  eeb::MainForm = nullptr;
  return Result;
}
