// Writes a picture of the window as it looks right after start: window_screenshot FILE.png
#include <cstdio>

#include <QApplication>
#include <QPixmap>

#include "app/main.h"
#include "app/uUiShell.h"

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
    return 2;
  }
  eeb::InstallGermanTranslation(App);
  eeb::TQtUiShell Shell;
  eeb::TMainForm Form(Shell);
  Form.show();
  QApplication::processEvents();
  if (!Form.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
