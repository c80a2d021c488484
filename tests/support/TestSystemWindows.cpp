#include "tests/support/TestSystem.h"

#include <windows.h>

#include <random>

#include "eeb/uSystem.h"

namespace eeb::test {

const bool OnWindows = true;

// Started directly rather than through cmd.exe, whose lines end at 8191 characters: one xmllint run
// judges a few hundred files.
TCommandResult RunCommand(const std::string& ACommand) {
  TCommandResult R;
  SECURITY_ATTRIBUTES Inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE ReadEnd, WriteEnd;
  if (!::CreatePipe(&ReadEnd, &WriteEnd, &Inherit, 0)) return R;
  ::SetHandleInformation(ReadEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  Startup.dwFlags = STARTF_USESTDHANDLES;
  Startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  Startup.hStdOutput = WriteEnd;
  Startup.hStdError = WriteEnd;
  PROCESS_INFORMATION Process{};
  std::wstring Line = NativePath(ACommand).native();
  const bool Started =
      ::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup, &Process);
  ::CloseHandle(WriteEnd);
  if (!Started) {
    ::CloseHandle(ReadEnd);
    R.Output = "cannot start: " + ACommand;
    return R;
  }
  char Buf[4096];
  DWORD N;
  while (::ReadFile(ReadEnd, Buf, sizeof Buf, &N, nullptr) && N > 0) R.Output.append(Buf, N);
  ::CloseHandle(ReadEnd);
  ::WaitForSingleObject(Process.hProcess, INFINITE);
  DWORD Code = 0;
  ::GetExitCodeProcess(Process.hProcess, &Code);
  R.ExitCode = static_cast<int>(Code);
  ::CloseHandle(Process.hProcess);
  ::CloseHandle(Process.hThread);
  // Windows programs end lines with CR LF; the tests compare lines.
  for (std::size_t At; (At = R.Output.find("\r\n")) != std::string::npos;) R.Output.erase(At, 1);
  return R;
}

std::string Quoted(const std::string& APath) { return "\"" + APath + "\""; }

std::string XmllintCommand() { return Quoted(EEB_XMLLINT); }

std::filesystem::path NewTempFolder() {
  std::random_device Random;
  for (int Try = 0; Try < 100; ++Try) {
    const auto Folder = std::filesystem::temp_directory_path() / ("eeb_test_" + std::to_string(Random()));
    std::error_code Ec;
    if (std::filesystem::create_directory(Folder, Ec)) return Folder;
  }
  return {};
}

void SetEnvironment(const std::string& AName, const char* AValue) {
  ::_putenv_s(AName.c_str(), AValue ? AValue : "");
  ::_tzset();
}

bool MountSmallFileSystem(const std::string&) { return false; }

void UnmountFileSystem(const std::string&) {}

bool BecomeNobody() { return false; }

}  // namespace eeb::test
