#include "tests/support/TestSystem.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

#include "eeb/uSystem.h"

namespace eeb::test {

const bool OnWindows = true;

namespace {

// Wine's own function for the Linux path of a Windows path; only Wine has it.
using TUnixFileName = char* (*)(const wchar_t*);
TUnixFileName WineUnixFileName() {
  return reinterpret_cast<TUnixFileName>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

// The Linux program of that name, as Wine starts it, or "".
std::string LinuxProgram(const std::string& AName) {
  if (!WineUnixFileName() || AName.find_first_of("\\/:.\"") != std::string::npos) return {};
  const std::string Program = "Z:\\usr\\bin\\" + AName;
  return KindOf(Program) == TPathKind::File ? Program : std::string();
}

// The words of a command line; a quoted word keeps its quotes.
std::vector<std::string> Words(const std::string& ALine) {
  std::vector<std::string> R;
  for (std::size_t I = 0; I < ALine.size();) {
    if (ALine[I] == ' ') {
      ++I;
      continue;
    }
    const std::size_t End = ALine[I] == '"' ? ALine.find('"', I + 1) + 1 : ALine.find(' ', I);
    R.push_back(ALine.substr(I, End == std::string::npos || End == 0 ? std::string::npos : End - I));
    I = End == std::string::npos || End == 0 ? ALine.size() : End;
  }
  return R;
}

std::string LinuxPath(const std::string& AWindowsPath) {
  char* Unix = WineUnixFileName()(NativePath(AWindowsPath).c_str());
  if (!Unix) return AWindowsPath;
  std::string R = Unix;
  ::HeapFree(::GetProcessHeap(), 0, Unix);
  return R;
}

std::string ShellQuoted(const std::string& AWord) { return "'" + AWord + "'"; }

// Under Wine, the readers only Linux has (qpdf, pdftotext) run as Linux programs on Linux paths, so that
// they judge what the Windows build wrote. Wine starts a Linux program without waiting for it and without
// the pipes, so a shell writes its output and then its exit code to files, which are waited for here.
std::optional<TCommandResult> RunLinuxProgram(const std::string& ACommand) {
  const std::vector<std::string> W = Words(ACommand);
  if (W.empty() || LinuxProgram(W[0]).empty()) return std::nullopt;
  std::string Script = ShellQuoted("/usr/bin/" + W[0]);
  for (std::size_t I = 1; I < W.size(); ++I) {
    std::string Word = W[I];
    if (Word.size() >= 2 && Word.front() == '"' && Word.back() == '"') Word = Word.substr(1, Word.size() - 2);
    if (Word.size() > 2 && Word[1] == ':' && Word[2] == '\\') Word = LinuxPath(Word);
    Script += " " + ShellQuoted(Word);
  }
  const std::filesystem::path Base = NewTempFolder() / "run";
  const std::string Output = Utf8Path(Base) + ".out", Code = Utf8Path(Base) + ".code";
  Script += " >" + ShellQuoted(LinuxPath(Output)) + " 2>&1; echo $? >" + ShellQuoted(LinuxPath(Code) + ".tmp") +
            "; mv " + ShellQuoted(LinuxPath(Code) + ".tmp") + " " + ShellQuoted(LinuxPath(Code));
  std::wstring Line = L"Z:\\bin\\sh -c \"" + NativePath(Script).native() + L"\"";
  STARTUPINFOW Startup{};
  Startup.cb = sizeof Startup;
  PROCESS_INFORMATION Process{};
  TCommandResult R;
  if (!::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process)) {
    R.Output = "cannot start: " + Script;
    return R;
  }
  ::CloseHandle(Process.hProcess);
  ::CloseHandle(Process.hThread);
  constexpr int PollMs = 10, MaxPolls = 60000 / PollMs;
  for (int I = 0; I < MaxPolls && KindOf(Code) != TPathKind::File; ++I) ::Sleep(PollMs);
  const auto Read = [](const std::string& AFile) {
    std::ifstream In(NativePath(AFile), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  R.Output = Read(Output);
  const std::string ExitText = Read(Code);
  R.ExitCode = ExitText.empty() ? -1 : std::stoi(ExitText);
  std::error_code Ec;
  std::filesystem::remove_all(Base.parent_path(), Ec);
  return R;
}

}  // namespace

bool LinuxToolsReachable() { return !LinuxProgram("pdftotext").empty() && !LinuxProgram("qpdf").empty(); }

// Started directly rather than through cmd.exe, whose lines end at 8191 characters: one xmllint run
// judges a few hundred files.
TCommandResult RunCommand(const std::string& ACommand) {
  if (std::optional<TCommandResult> R = RunLinuxProgram(ACommand)) return *R;
  const std::string& Command = ACommand;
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
  std::wstring Line = NativePath(Command).native();
  const bool Started =
      ::CreateProcessW(nullptr, Line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup, &Process);
  ::CloseHandle(WriteEnd);
  if (!Started) {
    ::CloseHandle(ReadEnd);
    R.Output = "cannot start: " + Command;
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
  // Wide, so that a value beyond ASCII reaches the program's wide reads as the UTF-8 it was.
  ::_wputenv_s(NativePath(AName).c_str(), NativePath(AValue ? AValue : "").c_str());
  ::_tzset();
}

// Under Wine the Linux mount mounts the tmpfs where the Windows path leads (root only), so that the
// Windows build meets a full or a read-only disk as Windows reports it.
bool MountSmallFileSystem(const std::string& AFolder) {
  return WineUnixFileName() && RunCommand("mount -t tmpfs -o size=64k tmpfs " + Quoted(AFolder)).ExitCode == 0;
}

void UnmountFileSystem(const std::string& AFolder) { RunCommand("umount -l " + Quoted(AFolder)); }

bool RemountFileSystem(const std::string& AFolder, bool AReadOnly) {
  return RunCommand(std::string("mount -o remount,") + (AReadOnly ? "ro " : "rw ") + Quoted(AFolder)).ExitCode == 0;
}

bool BecomeNobody() { return false; }

}  // namespace eeb::test
