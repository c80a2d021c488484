#pragma once

#include <QString>

// The few calls of the window program that differ between the desktops: uDesktopPosix.cpp and
// uDesktopWindows.cpp implement them.
namespace eeb {

// Puts the command line's answer (help, version, or an error when AIsError) where the person who
// asked reads it, ending in a line break. Linux: standard output, errors on standard error. Windows,
// where a window program has no console of its own: a file or pipe the output was redirected to,
// else the console of the program that started it (cmd.exe, PowerShell), else a message box.
void ShowCommandLineAnswer(const QString& AText, bool AIsError);

}  // namespace eeb
