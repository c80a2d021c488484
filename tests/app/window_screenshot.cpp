// Writes a picture of the window: window_screenshot [--refusing] FILE.png [REQUEST.xml [WIDTHxHEIGHT]]
// With a request the window shows it as chosen; with a size the window is shrunk to it; with
// --refusing "Ablehnen" is chosen. The window opens fitted to the screen, as the program opens it: the
// offscreen platform takes a screen of any size (QT_QPA_PLATFORM=offscreen:configfile=SCREEN.json) and
// QT_SCALE_FACTOR scales it.
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QPixmap>
#include <QRadioButton>
#include <QSize>
#include <QStringList>

#include "app/main.h"
#include "app/uUiShell.h"

namespace {

QSize ParseSize(const QString& AText) {
  const QStringList Parts = AText.split(u'x');
  if (Parts.size() != 2) return {};
  return {Parts[0].toInt(), Parts[1].toInt()};
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  QStringList Args;
  bool Refusing = false;
  for (int I = 1; I < argc; ++I)
    if (std::strcmp(argv[I], "--refusing") == 0)
      Refusing = true;
    else
      Args << QString::fromLocal8Bit(argv[I]);
  if (Args.isEmpty() || Args.size() > 3) {
    std::fprintf(stderr, "usage: %s [--refusing] FILE.png [REQUEST.xml [WIDTHxHEIGHT]]\n", argv[0]);
    return 2;
  }
  eeb::InstallGermanTranslation(App);
  eeb::TQtUiShell Shell;
  eeb::TMainForm Form(Shell);
  eeb::FitWindowToScreen(Form);  // as the program opens it
  if (Args.size() >= 2) {
    Form.ChooseInputFile(Args[1]);
    if (Form.InputFile().isEmpty()) return 1;  // the error box has said why
  }
  if (Refusing) Form.RejectRadioButton->click();
  if (Args.size() == 3) {
    const QSize Size = ParseSize(Args[2]);
    if (Size.isEmpty()) {
      std::fprintf(stderr, "size must be WIDTHxHEIGHT: %s\n", qPrintable(Args[2]));
      return 2;
    }
    Form.resize(Size);
  }
  Form.show();
  QApplication::processEvents();
  if (!Form.grab().save(Args[0], "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(Args[0]));
    return 1;
  }
  return 0;
}
