/*
 * Writes the bytes to a newly made temporary file, offers its path for reading and removes the
 * file in the destructor.
 */
#include "service/uPrivateTempFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "eeb/uEEBErrors.h"

namespace eeb {

TPrivateTempFile::TPrivateTempFile(std::string_view ABytes) {
  std::error_code Ec;
  std::string Pattern = (std::filesystem::temp_directory_path(Ec) / "tandor_eeb_XXXXXX").string();
  // mkstemp fills in the X's within Pattern, so the path is known only afterwards.
  const int Fd = ::mkstemp(Pattern.data());  // 0600
  if (Fd < 0) throw Exception("Für die Nachricht aus der ZIP-Datei kann keine temporäre Datei angelegt werden.");
  FPath = Pattern;
  std::size_t Done = 0;
  while (Done < ABytes.size()) {
    const ssize_t N = ::write(Fd, ABytes.data() + Done, ABytes.size() - Done);
    if (N <= 0) break;
    Done += static_cast<std::size_t>(N);
  }
  ::close(Fd);
  // No destructor runs after a throwing constructor, so a partial file is removed here.
  if (Done != ABytes.size()) {
    ::unlink(FPath.c_str());
    throw Exception("Die Nachricht aus der ZIP-Datei kann nicht zwischengespeichert werden.");
  }
}

TPrivateTempFile::~TPrivateTempFile() { ::unlink(FPath.c_str()); }

}  // namespace eeb
