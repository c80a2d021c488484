#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eeb {

// A regular file after following links; folders, devices and FIFOs do not count, so reading
// one can never block.
bool IsRegularFile(const std::string& APath);
// A folder after following links.
bool IsFolder(const std::string& APath);

// A whole file; the buffer is writable so a parser may work on it in place, and unless the read stopped
// at its limit it holds one byte more than Size, for a parser to end the text with a zero.
struct TFileBytes {
  std::unique_ptr<char[]> Data;
  std::size_t Size = 0;
  std::string_view View() const { return {Data.get(), Size}; }
};

// The starts of the two failures of ReadAllBytes; the quoted path and the system's reason follow.
inline constexpr std::string_view CannotOpenFileMessage = "Cannot open file ";
inline constexpr std::string_view CannotReadFileMessage = "Cannot read file ";

// Reads to the end of the file. Fails with "Cannot open file "%s". %s" or "Cannot read file "%s". %s".
TFileBytes ReadAllBytes(const std::string& APath);
// The same, handing everything read so far to AOnRead after each piece, while that piece is still
// in the cache. Reads at most ALimit + 1 bytes, so a file larger than ALimit shows as such without
// being read whole.
TFileBytes ReadAllBytes(const std::string& APath, std::size_t ALimit,
                        const std::function<void(std::string_view)>& AOnRead);

}  // namespace eeb
