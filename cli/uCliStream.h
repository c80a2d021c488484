#pragma once

#include <string>

namespace eeb::cli {

// Whether AFile is read as a stream: "-" (standard input), a FIFO or another file that is no regular one.
bool IsStream(const std::string& AFile);

// A court's message that comes through a stream, its bytes (up to one more than the reader takes) kept in
// a file of their own that no other process sees, so that the core reads it, and checks it again before
// writing, as any file. Gone with this object, and on Linux with the process however it ends.
class TStreamCopy {
public:
  explicit TStreamCopy(const std::string& AFile);  // throws Exception as a file that cannot be opened or read
  ~TStreamCopy();
  TStreamCopy(const TStreamCopy&) = delete;
  TStreamCopy& operator=(const TStreamCopy&) = delete;
  const std::string& Path() const { return FPath; }  // what to read

private:
  std::string FPath;
  int FHandle = -1;
};

// A folder of its own in the system's temporary folder, removed with all it holds when destroyed: where
// an answer written to standard output is made.
class TPrivateFolder {
public:
  TPrivateFolder();
  ~TPrivateFolder();
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
  const std::string& Path() const { return FPath; }

private:
  std::string FPath;
};

}  // namespace eeb::cli
