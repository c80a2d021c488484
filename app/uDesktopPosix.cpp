/*
 * Prints the answer in the local 8-bit encoding, adding a line break only when missing.
 */
#include "app/uDesktop.h"

#include <cstdio>

namespace eeb {

void ShowCommandLineAnswer(const QString& AText, bool AIsError) {
  QString Text = AText;
  if (!Text.endsWith(u'\n')) Text += u'\n';
  std::fputs(Text.toLocal8Bit().constData(), AIsError ? stderr : stdout);
}

}  // namespace eeb
