/*
 * The Windows side of the register's needs: a data folder below LOCALAPPDATA, creation of the
 * register file, and a lock on a separate file through LockFileEx. Paths and system messages are
 * wide text here and are converted at each call. The lock belongs to the handle the constructor
 * opens, and Windows releases it when the process ends, so a writer that died does not block the
 * settling of its rows.
 */
#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <string>

#include "eeb/uPath.h"
#include "eeb/uSystem.h"
#include "eeb/uRegister.h"
#include "service/uRegisterSystem.h"

namespace eeb {

namespace {

// The whole file as one range: every lock of the register covers all of it.
constexpr DWORD WholeFileLow = MAXDWORD;
constexpr DWORD WholeFileHigh = MAXDWORD;

// The system's text for an error, or "Fehler 5" for code 5 when it has none. The closing full stop
// and line break are cut because ThrowSystem puts the text in brackets and adds its own full stop.
std::string SystemText(DWORD AError) {
  wchar_t* Text = nullptr;
  const DWORD N =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, AError, 0, reinterpret_cast<wchar_t*>(&Text), 0, nullptr);
  std::wstring W = N > 0 ? std::wstring(Text, N) : L"Fehler " + std::to_wstring(AError);
  ::LocalFree(Text);
  while (!W.empty() && (W.back() == L'\n' || W.back() == L'\r' || W.back() == L'.' || W.back() == L' ')) W.pop_back();
  // The path serves only as a carrier to turn wide text into a std::string.
  return Utf8Path(std::filesystem::path(W));
}

[[noreturn]] void ThrowSystem(const std::string& AWhat, DWORD AError) {
  throw ERegisterError(AWhat + " (" + SystemText(AError) + ").");
}

HANDLE HandleOf(std::intptr_t AHandle) { return reinterpret_cast<HANDLE>(AHandle); }

}  // namespace

std::string EnvironmentValue(const char* AName) {
  const std::wstring Name = NativePath(AName).native();
  const wchar_t* V = ::_wgetenv(Name.c_str());
  return V ? Utf8Path(std::filesystem::path(V)) : std::string();
}

std::string RegisterDataFolder() {
  const std::string Base = EnvironmentValue("LOCALAPPDATA");
  if (Base.empty()) return {};
  return JoinPath(JoinPath(Base, "Tandor"), "tandor_eeb");
}

// Folders and file get the security of the folder they are made in: below %LOCALAPPDATA% that is the
// user's own, which no other user may read.
void CreatePrivateFile(const std::string& AFolder, const std::string& APath) {
  if (!AFolder.empty()) {
    std::error_code Error;
    // Folders that already exist are no error, and the error_code form reports a failure without
    // throwing.
    std::filesystem::create_directories(NativePath(AFolder), Error);
    if (Error)
      ThrowSystem("Der Ordner " + AFolder + " für das Antwortregister kann nicht angelegt werden",
                  static_cast<DWORD>(Error.value()));
  }
  // CREATE_NEW fails with ERROR_FILE_EXISTS when the register is there, so its contents are never
  // touched.
  const HANDLE H = ::CreateFileW(NativePath(APath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H != INVALID_HANDLE_VALUE) {
    ::CloseHandle(H);
    return;
  }
  const DWORD Error = ::GetLastError();
  if (Error != ERROR_FILE_EXISTS) ThrowSystem("Das Antwortregister " + APath + " kann nicht angelegt werden", Error);
}

TRegisterLock::TRegisterLock(const std::string& APath) : FPath(APath) {
  // The sharing flags let several programs have the lock file open at once; only LockFileEx keeps
  // them apart.
  const HANDLE H = ::CreateFileW(NativePath(APath).c_str(), GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE)
    ThrowSystem("Die Sperrdatei " + APath + " des Antwortregisters kann nicht geöffnet werden", ::GetLastError());
  FHandle = reinterpret_cast<std::intptr_t>(H);
}

TRegisterLock::~TRegisterLock() {
  // -1 is the value of INVALID_HANDLE_VALUE.
  if (FHandle != -1) ::CloseHandle(HandleOf(FHandle));
}

void TRegisterLock::LockShared() {
  // At gives the start of the range, offset 0. Without flags the lock is shared and the call
  // waits.
  OVERLAPPED At{};
  if (!::LockFileEx(HandleOf(FHandle), 0, 0, WholeFileLow, WholeFileHigh, &At))
    ThrowSystem("Die Sperrdatei " + FPath + " des Antwortregisters kann nicht gesperrt werden", ::GetLastError());
}

bool TRegisterLock::TryLockAlone() {
  OVERLAPPED At{};
  return ::LockFileEx(HandleOf(FHandle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, WholeFileLow,
                      WholeFileHigh, &At) != 0;
}

// Unlocking has to name exactly the range that was locked.
void TRegisterLock::Unlock() {
  OVERLAPPED At{};
  ::UnlockFileEx(HandleOf(FHandle), 0, WholeFileLow, WholeFileHigh, &At);
}

}  // namespace eeb
