#include "service/uPrivateTempFile.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "eeb/uEEBErrors.h"
#include "eeb/uSystem.h"

namespace eeb {

namespace {

// Random bytes in the name, so that no other program can guess it before we make the file.
constexpr std::size_t NameRandomBytes = 12;
// WriteFile writes at most a DWORD at once.
constexpr std::size_t MaxWriteBytes = 1u << 30;

std::string RandomName() {
  unsigned char Bytes[NameRandomBytes];
  RandomBytes(Bytes, sizeof Bytes);
  constexpr char Hex[] = "0123456789abcdef";
  std::string Name = "tandor_eeb_";
  for (const unsigned char B : Bytes) {
    Name += Hex[B >> 4];
    Name += Hex[B & 0xF];
  }
  return Name + ".xml";
}

}  // namespace

// In the user's own temporary folder, which other users cannot read; made anew, never an existing file.
TPrivateTempFile::TPrivateTempFile(std::string_view ABytes) {
  std::error_code Ec;
  const std::filesystem::path Where = std::filesystem::temp_directory_path(Ec) / RandomName();
  const HANDLE H =
      ::CreateFileW(Where.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (Ec || H == INVALID_HANDLE_VALUE)
    throw Exception("Für die Nachricht aus der ZIP-Datei kann keine temporäre Datei angelegt werden.");
  FPath = Utf8Path(Where);
  std::size_t Done = 0;
  while (Done < ABytes.size()) {
    const auto Chunk = static_cast<DWORD>(std::min(ABytes.size() - Done, MaxWriteBytes));
    DWORD N = 0;
    if (!::WriteFile(H, ABytes.data() + Done, Chunk, &N, nullptr) || N == 0) break;
    Done += N;
  }
  ::CloseHandle(H);
  if (Done != ABytes.size()) {
    ::DeleteFileW(Where.c_str());
    throw Exception("Die Nachricht aus der ZIP-Datei kann nicht zwischengespeichert werden.");
  }
}

TPrivateTempFile::~TPrivateTempFile() { ::DeleteFileW(NativePath(FPath).c_str()); }

}  // namespace eeb
