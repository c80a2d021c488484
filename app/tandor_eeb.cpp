#include <QApplication>

#include "app/main.h"
#include "app/uUiShell.h"

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  // Where QSettings keeps the folders last chosen in the file dialogs.
  QCoreApplication::setOrganizationName(QStringLiteral("Tandor"));
  QCoreApplication::setApplicationName(QStringLiteral("tandor_eeb"));
  eeb::InstallGermanTranslation(App);  // without the package the toolkit's buttons stay English

  eeb::TQtUiShell Shell;
  eeb::TMainForm Form(Shell);
  eeb::MainForm = &Form;
  eeb::FitWindowToScreen(Form);
  Form.show();
  const int Result = App.exec();
  eeb::MainForm = nullptr;
  return Result;
}
