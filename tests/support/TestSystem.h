#pragma once

// What the tests ask of the operating system: TestSystemPosix.cpp and TestSystemWindows.cpp implement
// it, so that no test needs to know which system it runs on.

#include <filesystem>
#include <string>

namespace eeb::test {

// True in the Windows build: tests that need a tool or feature only Linux has skip there; the Linux
// run still covers them.
extern const bool OnWindows;

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // stdout and stderr together
};

// Whether the readers only Linux has (qpdf, pdftotext) can run: on Linux, and in the Windows build under
// Wine, which starts them as Linux programs.
bool LinuxToolsReachable();

// Runs a command line: on Linux through the shell, on Windows as one program with its arguments (under
// Wine, qpdf and pdftotext as Linux programs, their Windows paths turned into Linux ones).
TCommandResult RunCommand(const std::string& ACommand);
// A path quoted for that shell.
std::string Quoted(const std::string& APath);
// The command that runs xmllint.
std::string XmllintCommand();

// A new empty folder below the system's temporary folder.
std::filesystem::path NewTempFolder();

// Sets or, with a null AValue, removes an environment variable; a change of TZ takes effect at once.
void SetEnvironment(const std::string& AName, const char* AValue);

// Mounts a 64 KiB tmpfs at AFolder. Needs the right to mount (root in CI); false without it.
bool MountSmallFileSystem(const std::string& AFolder);
void UnmountFileSystem(const std::string& AFolder);
// Mounts the file system at AFolder again, read-only or writable; false where that fails.
bool RemountFileSystem(const std::string& AFolder, bool AReadOnly);

// Continues this process (a child of a death test) as the user nobody; false where that is not possible.
bool BecomeNobody();

}  // namespace eeb::test
