#pragma once

// A temporary file only this user reads, removed when done: the court's message unpacked from a ZIP file
// for the reader, which reads files.

#include <string>
#include <string_view>

namespace eeb {

class TPrivateTempFile {
public:
  // Throws Exception when the file cannot be made or written.
  explicit TPrivateTempFile(std::string_view ABytes);
  ~TPrivateTempFile();
  TPrivateTempFile(const TPrivateTempFile&) = delete;
  TPrivateTempFile& operator=(const TPrivateTempFile&) = delete;
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

}  // namespace eeb
