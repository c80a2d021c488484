#pragma once

// A program started by a test without a shell, every argument reaching it as it is (POSIX only).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace eeb::test {

// Where the started program's standard streams lead: files opened for it, or OutFd as it is.
struct TProcessStreams {
  std::string In = "/dev/null";
  std::string Out = "/dev/null";
  std::string Err = "/dev/null";  // "" for the test's own
  int OutFd = -1;                 // when not -1, standard output as it is (Out unused)
  bool ErrToOut = false;          // standard error where standard output goes (Err unused)
};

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

}  // namespace eeb::test
