#include <QApplication>
#include <QCoreApplication>

#include "app/main.h"
#include "app/uDesktop.h"
#include "app/uProgram.h"
#include "app/uUiShell.h"

namespace {

// Help and version go where the user reads them, errors too, as errors.
int Answer(const eeb::TCommandLine& ALine) {
  const bool Failed = ALine.Action == eeb::TCommandLine::caFail;
  eeb::ShowCommandLineAnswer(ALine.Text, Failed);
  return Failed ? 1 : 0;
}

// Help, version and argument errors need no display, so the line is read and answered before the
// window's application exists; without a display that application would abort.
bool AnsweredWithoutDisplay(int& argc, char* argv[], eeb::TCommandLine& ALine, int& AExitCode) {
  QCoreApplication Console(argc, argv);
  eeb::InstallGermanTranslation(Console);
  ALine = eeb::ParseCommandLine(QCoreApplication::arguments());
  if (ALine.Action == eeb::TCommandLine::caRun) return false;
  AExitCode = Answer(ALine);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  eeb::TCommandLine Line;
  if (int ExitCode = 0; AnsweredWithoutDisplay(argc, argv, Line, ExitCode)) return ExitCode;

  QApplication App(argc, argv);
  // Where QSettings keeps the folders last chosen in the file dialogs.
  QCoreApplication::setOrganizationName(QStringLiteral("Tandor"));
  QCoreApplication::setApplicationName(QStringLiteral("tandor_eeb"));
  QGuiApplication::setDesktopFileName(eeb::ProgramAppId());  // lets Wayland task bars find our icon
  eeb::InstallGermanTranslation(App);                        // without the package the toolkit's buttons stay English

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
