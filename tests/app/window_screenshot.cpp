// Writes a picture of the window: window_screenshot FILE.png [REQUEST.xml [WIDTHxHEIGHT]]
// With a request the window shows it as chosen; with a size the window is shrunk to it.
#include <cstdio>

#include <QApplication>
#include <QPixmap>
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
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s FILE.png [REQUEST.xml [WIDTHxHEIGHT]]\n", argv[0]);
    return 2;
  }
  eeb::InstallGermanTranslation(App);
  eeb::TQtUiShell Shell;
  eeb::TMainForm Form(Shell);
  if (argc >= 3) {
    Form.ChooseInputFile(QString::fromLocal8Bit(argv[2]));
    if (Form.InputFile().isEmpty()) return 1;  // the error box has said why
  }
  if (argc == 4) {
    const QSize Size = ParseSize(QString::fromLocal8Bit(argv[3]));
    if (Size.isEmpty()) {
      std::fprintf(stderr, "size must be WIDTHxHEIGHT: %s\n", argv[3]);
      return 2;
    }
    Form.resize(Size);
  }
  Form.show();
  QApplication::processEvents();
  if (!Form.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
