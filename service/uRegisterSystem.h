#pragma once

// What the file register asks of the operating system: the user's data folder, a private file, and
// a lock that tells a writer at work from one that ended.

#include <cstdint>
#include <string>

namespace eeb {

// The folder for the program's data: $XDG_DATA_HOME/tandor_eeb, else ~/.local/share/tandor_eeb (on
// Windows %LOCALAPPDATA%\Tandor\tandor_eeb). "" when the system names no home.
std::string RegisterDataFolder();

// The environment variable's value, "" when unset.
std::string EnvironmentValue(const char* AName);

// Creates the missing folders of AFolder private to the user (0700) and then the file APath private to
// the user (0600) when it is missing. Throws ERegisterError.
void CreatePrivateFile(const std::string& AFolder, const std::string& APath);

// A lock file beside the register. Writers hold it shared while an answer of theirs is being written; the
// settling of rows left being written takes it alone, so it never settles the row of a writer at work.
class TRegisterLock {
public:
  explicit TRegisterLock(const std::string& APath);  // throws ERegisterError
  ~TRegisterLock();
  TRegisterLock(const TRegisterLock&) = delete;
  TRegisterLock& operator=(const TRegisterLock&) = delete;
  void LockShared();  // waits
  bool TryLockAlone();
  void Unlock();

private:
  std::string FPath;
  std::intptr_t FHandle = -1;  // a file descriptor, or a HANDLE on Windows
};

}  // namespace eeb
