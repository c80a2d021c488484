/*
 * Finds the data folder through the environment, creates the register's folders and file for the
 * owner alone, and locks with flock on a separate file. The lock hangs on the descriptor the
 * constructor opens, so the system drops it when a writer's process ends, however it ends. That is
 * what lets the settling of unfinished rows tell a dead writer from one at work.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "eeb/uPath.h"
#include "eeb/uRegister.h"
#include "service/uRegisterSystem.h"

namespace eeb {

namespace {

constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t PrivateFileMode = 0600;

[[noreturn]] void ThrowSystem(const std::string& AWhat, int AErrno) {
  throw ERegisterError(AWhat + " (" + std::strerror(AErrno) + ").");
}

// Climbs to the nearest folder that exists and creates the missing ones on the way back. Trailing
// slashes are cut first, so "/a/b/" has the parent "/a"; a slash at position 0 ends the climb.
void CreatePrivateFolders(const std::string& AFolder) {
  if (AFolder.empty()) return;
  struct stat St {};
  if (::stat(AFolder.c_str(), &St) == 0) return;
  std::string Parent = AFolder;
  while (!Parent.empty() && Parent.back() == '/') Parent.pop_back();
  const std::size_t Slash = Parent.rfind('/');
  if (Slash != std::string::npos && Slash > 0) CreatePrivateFolders(Parent.substr(0, Slash));
  // EEXIST means another program made the folder since the stat above.
  if (::mkdir(AFolder.c_str(), PrivateFolderMode) != 0 && errno != EEXIST)
    ThrowSystem("Der Ordner " + AFolder + " für das Antwortregister kann nicht angelegt werden", errno);
}

}  // namespace

std::string EnvironmentValue(const char* AName) {
  const char* V = std::getenv(AName);
  return V ? std::string(V) : std::string();
}

std::string RegisterDataFolder() {
  std::string Base = EnvironmentValue("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only when absolute; a relative one falls back to the home folder.
  if (Base.empty() || Base.front() != '/') {
    const std::string Home = EnvironmentValue("HOME");
    if (Home.empty()) return {};
    Base = JoinPath(JoinPath(Home, ".local"), "share");
  }
  return JoinPath(Base, "tandor_eeb");
}

void CreatePrivateFile(const std::string& AFolder, const std::string& APath) {
  CreatePrivateFolders(AFolder);
  // O_EXCL creates the file or fails with EEXIST, so an existing register is neither emptied nor
  // given another mode.
  const int Fd = ::open(APath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PrivateFileMode);
  if (Fd >= 0) {
    ::close(Fd);
    return;
  }
  if (errno != EEXIST) ThrowSystem("Das Antwortregister " + APath + " kann nicht angelegt werden", errno);
}

TRegisterLock::TRegisterLock(const std::string& APath) : FPath(APath) {
  FHandle = ::open(APath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, PrivateFileMode);
  if (FHandle < 0) ThrowSystem("Die Sperrdatei " + APath + " des Antwortregisters kann nicht geöffnet werden", errno);
}

TRegisterLock::~TRegisterLock() {
  if (FHandle >= 0) ::close(static_cast<int>(FHandle));
}

// A signal may interrupt the wait; flock is then called again.
void TRegisterLock::LockShared() {
  while (::flock(static_cast<int>(FHandle), LOCK_SH) != 0)
    if (errno != EINTR)
      ThrowSystem("Die Sperrdatei " + FPath + " des Antwortregisters kann nicht gesperrt werden", errno);
}

// Returns false at once when another descriptor holds the lock, and on any other failure as well.
bool TRegisterLock::TryLockAlone() { return ::flock(static_cast<int>(FHandle), LOCK_EX | LOCK_NB) == 0; }

void TRegisterLock::Unlock() { ::flock(static_cast<int>(FHandle), LOCK_UN); }

}  // namespace eeb
