#pragma once

// A program started by a test without a shell, every argument reaching it as it is.

#ifdef _WIN32
#include <windows.h>

#include <map>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <string>
#include <vector>

#include "eeb/uSystem.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace eeb::test {

// Where the started program's standard streams lead: files opened for it, or OutFd as it is.
struct TProcessStreams {
  std::string In = "/dev/null";
  std::string Out = "/dev/null";
  std::string Err = "/dev/null";  // "" for the test's own
  int OutFd = -1;                 // when not -1, standard output as it is (Out unused; POSIX only)
  bool ErrToOut = false;          // standard error where standard output goes (Err unused)
};

#ifdef _WIN32
namespace process_detail {
// The started processes by their id, until they are waited for.
inline std::map<DWORD, HANDLE>& Started() {
  static std::map<DWORD, HANDLE> Processes;
  return Processes;
}

// One word of a command line as the C runtime splits it again: quotes around it, backslashes before a
// quote doubled.
inline std::wstring CommandLineWord(const std::wstring& AWord) {
  std::wstring R = L"\"";
  std::size_t Backslashes = 0;
  for (const wchar_t C : AWord) {
    if (C == L'\\') {
      ++Backslashes;
      continue;
    }
    R.append(C == L'"' ? 2 * Backslashes + 1 : Backslashes, L'\\');
    Backslashes = 0;
    R += C;
  }
  R.append(2 * Backslashes, L'\\');
  return R + L"\"";
}

inline HANDLE Inheritable(const std::string& AFile, bool AWrite) {
  SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const std::wstring Name = AFile == "/dev/null" ? L"NUL" : NativePath(AFile).native();
  return ::CreateFileW(Name.c_str(), AWrite ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &Inherit, AWrite ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
}  // namespace process_detail

// Starts AWords[0] with the rest as its arguments; -1 when it cannot be started.
inline pid_t StartProcess(std::vector<std::string> AWords, const TProcessStreams& AStreams = {}) {
  using namespace process_detail;
  std::wstring Line;
  for (const std::string& W : AWords) Line += (Line.empty() ? L"" : L" ") + CommandLineWord(NativePath(W).native());
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = Inheritable(AStreams.In, false);
  Startup.hStdOutput = Inheritable(AStreams.Out, true);
  Startup.hStdError = AStreams.ErrToOut      ? Startup.hStdOutput
                      : AStreams.Err.empty() ? ::GetStdHandle(STD_ERROR_HANDLE)
                                             : Inheritable(AStreams.Err, true);
  PROCESS_INFORMATION Process{};
  const bool Created =
      ::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup, &Process);
  for (HANDLE H : {Startup.hStdInput, Startup.hStdOutput})
    if (H != INVALID_HANDLE_VALUE) ::CloseHandle(H);
  if (!AStreams.ErrToOut && !AStreams.Err.empty() && Startup.hStdError != INVALID_HANDLE_VALUE)
    ::CloseHandle(Startup.hStdError);
  if (!Created) return -1;
  ::CloseHandle(Process.hThread);
  Started()[Process.dwProcessId] = Process.hProcess;
  return static_cast<pid_t>(Process.dwProcessId);
}

// The exit code of APid, waited for; -1 when it was never started.
inline int WaitForExit(pid_t APid) {
  auto& Processes = process_detail::Started();
  const auto It = Processes.find(static_cast<DWORD>(APid));
  if (It == Processes.end()) return -1;
  ::WaitForSingleObject(It->second, INFINITE);
  DWORD Code = 0;
  const bool Known = ::GetExitCodeProcess(It->second, &Code);
  ::CloseHandle(It->second);
  Processes.erase(It);
  return Known ? static_cast<int>(Code) : -1;
}
#else

// Starts AWords[0] (looked up in PATH) with the rest as its arguments; -1 when it cannot be started.
inline pid_t StartProcess(std::vector<std::string> AWords, const TProcessStreams& AStreams = {}) {
  std::vector<char*> Argv;
  for (std::string& W : AWords) Argv.push_back(W.data());
  Argv.push_back(nullptr);
  constexpr int StandardInput = 0, StandardOutput = 1, StandardError = 2;
  constexpr int WriteFlags = O_WRONLY | O_CREAT | O_TRUNC;
  constexpr mode_t FileMode = 0644;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, StandardInput, AStreams.In.c_str(), O_RDONLY, 0);
  if (AStreams.OutFd != -1)
    posix_spawn_file_actions_adddup2(&Actions, AStreams.OutFd, StandardOutput);
  else
    posix_spawn_file_actions_addopen(&Actions, StandardOutput, AStreams.Out.c_str(), WriteFlags, FileMode);
  if (AStreams.ErrToOut)
    posix_spawn_file_actions_adddup2(&Actions, StandardOutput, StandardError);
  else if (!AStreams.Err.empty())
    posix_spawn_file_actions_addopen(&Actions, StandardError, AStreams.Err.c_str(), WriteFlags, FileMode);
  pid_t Pid = -1;
  if (posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0) Pid = -1;
  posix_spawn_file_actions_destroy(&Actions);
  return Pid;
}

// The exit status of APid, waited for; -1 when it did not end by itself or was never started.
inline int WaitForExit(pid_t APid) {
  int Status = 0;
  if (APid < 0 || ::waitpid(APid, &Status, 0) != APid || !WIFEXITED(Status)) return -1;
  return WEXITSTATUS(Status);
}
#endif

}  // namespace eeb::test
