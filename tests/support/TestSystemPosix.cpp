/*
 * Carries out the tests' system requests on Linux through the shell, libc and mount calls.
 * Failures to run a command, create a folder or mount come back as -1, an empty path or false, not
 * as exceptions.
 */
#include "tests/support/TestSystem.h"

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace eeb::test {

const bool OnWindows = false;

bool LinuxToolsReachable() { return true; }

TCommandResult RunCommand(const std::string& ACommand) {
  TCommandResult R;
  std::FILE* P = ::popen((ACommand + " 2>&1").c_str(), "r");
  if (!P) return R;
  char Buf[4096];
  std::size_t N;
  while ((N = std::fread(Buf, 1, sizeof Buf, P)) > 0) R.Output.append(Buf, N);
  const int Status = ::pclose(P);
  // A program the shell cannot find gives 127; -1 means the shell itself was ended by a signal.
  R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return R;
}

std::string Quoted(const std::string& APath) { return "'" + APath + "'"; }

std::string XmllintCommand() { return "xmllint"; }

std::filesystem::path NewTempFolder() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "eeb_test_XXXXXX").string();
  // mkdtemp overwrites the six X in place, so Pattern then holds the real name.
  if (::mkdtemp(Pattern.data()) == nullptr) return {};
  return Pattern;
}

void SetEnvironment(const std::string& AName, const char* AValue) {
  if (AValue)
    ::setenv(AName.c_str(), AValue, 1);
  else
    ::unsetenv(AName.c_str());
  ::tzset();
}

bool MountSmallFileSystem(const std::string& AFolder) {
  return ::mount("tmpfs", AFolder.c_str(), "tmpfs", 0, "size=64k") == 0;
}

// MNT_DETACH unmounts even while files there are still open.
void UnmountFileSystem(const std::string& AFolder) { ::umount2(AFolder.c_str(), MNT_DETACH); }

bool RemountFileSystem(const std::string& AFolder, bool AReadOnly) {
  return ::mount(nullptr, AFolder.c_str(), nullptr, MS_REMOUNT | (AReadOnly ? MS_RDONLY : 0), nullptr) == 0;
}

bool BecomeNobody() {
  constexpr gid_t NobodyGroup = 65534;
  constexpr uid_t Nobody = 65534;
  // Group first: once setuid has given up root, setgid would be refused.
  return ::setgid(NobodyGroup) == 0 && ::setuid(Nobody) == 0;
}

}  // namespace eeb::test
