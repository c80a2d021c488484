#include "app/uDesktop.h"

#include <windows.h>

#include <string>

#include <QByteArray>

#include "app/uProgram.h"

namespace eeb {

namespace {

// Writes AText to the console or file behind AHandle; false when there is none to write to.
bool WriteTo(HANDLE AHandle, const QString& AText) {
  if (AHandle == nullptr || AHandle == INVALID_HANDLE_VALUE) return false;
  DWORD Mode = 0;
  DWORD Written = 0;
  if (::GetConsoleMode(AHandle, &Mode)) {
    // UTF-16 to the console shows every character, whatever its code page.
    const std::wstring Wide = AText.toStdWString();
    return ::WriteConsoleW(AHandle, Wide.data(), static_cast<DWORD>(Wide.size()), &Written, nullptr) != 0;
  }
  if (::GetFileType(AHandle) == FILE_TYPE_UNKNOWN) return false;
  // A file or a pipe gets UTF-8, as the command line program writes it.
  const QByteArray Bytes = AText.toUtf8();
  return ::WriteFile(AHandle, Bytes.constData(), static_cast<DWORD>(Bytes.size()), &Written, nullptr) != 0;
}

// cmd.exe does not wait for a window program, so its prompt is usually out before the text: the text
// starts on a line of its own.
bool WriteToParentConsole(const QString& AText) {
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return false;
  const HANDLE Console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
  const bool Written = WriteTo(Console, u'\n' + AText);
  if (Console != INVALID_HANDLE_VALUE) ::CloseHandle(Console);
  ::FreeConsole();
  return Written;
}

}  // namespace

void ShowCommandLineAnswer(const QString& AText, bool AIsError) {
  QString Text = AText;
  if (!Text.endsWith(u'\n')) Text += u'\n';
  if (WriteTo(::GetStdHandle(AIsError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), Text)) return;
  if (WriteToParentConsole(Text)) return;
  // Started from Explorer, a shortcut or the Run box: no console to write to.
  const std::wstring Caption = ProgramDisplayName().toStdWString();
  const std::wstring Body = AText.trimmed().toStdWString();
  ::MessageBoxW(nullptr, Body.c_str(), Caption.c_str(), MB_OK | (AIsError ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace eeb
