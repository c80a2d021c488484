#include "eeb/uFileInput.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "eeb/uSystem.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace eeb {

namespace {

// Asks Linux to back a large buffer with huge pages where its setting leaves that to the program: reading
// a hundred megabytes then costs a few dozen page faults instead of tens of thousands (a sixth of the
// reader's time). Elsewhere, and for small buffers, nothing changes.
void PreferHugePages([[maybe_unused]] char* AData, [[maybe_unused]] std::size_t ASize) {
#if defined(__linux__)
  constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
  const auto From = reinterpret_cast<std::uintptr_t>(AData);
  const std::uintptr_t Start = (From + HugePage - 1) & ~(HugePage - 1), End = (From + ASize) & ~(HugePage - 1);
  if (End > Start) ::madvise(reinterpret_cast<void*>(Start), End - Start, MADV_HUGEPAGE);  // a hint only
#endif
}

}  // namespace

bool IsRegularFile(const std::string& APath) { return KindOf(APath) == TPathKind::File; }

bool IsFolder(const std::string& APath) { return KindOf(APath) == TPathKind::Folder; }

TFileBytes ReadAllBytes(const std::string& APath) {
  return ReadAllBytes(APath, std::numeric_limits<std::size_t>::max() - 1, nullptr);
}

TFileBytes ReadAllBytes(const std::string& APath, std::size_t ALimit,
                        const std::function<void(std::string_view)>& AOnRead) {
  // Pieces small enough to stay in the cache until AOnRead has seen them.
  constexpr std::size_t PieceSize = std::size_t(1) << 20;
  constexpr std::size_t UnknownSizeCapacity = 65536;
  TReadHandle File(APath);

  // The size is only a hint: read until the end, whatever the file says about itself.
  const std::size_t Most = ALimit + 1;
  const std::size_t Hint = File.SizeHint();
  std::size_t Capacity = std::min(Hint > 0 ? Hint + 1 : UnknownSizeCapacity, Most);
  TFileBytes R;
  R.Data.reset(new char[Capacity]);  // left uninitialised: clearing a large buffer costs time for nothing
  PreferHugePages(R.Data.get(), Capacity);
  while (R.Size < Most) {
    if (R.Size == Capacity) {
      const std::size_t Larger = Capacity > Most / 2 ? Most : Capacity * 2;
      std::unique_ptr<char[]> Grown(new char[Larger]);
      PreferHugePages(Grown.get(), Larger);
      std::memcpy(Grown.get(), R.Data.get(), R.Size);
      R.Data = std::move(Grown);
      Capacity = Larger;
    }
    const std::size_t N = File.Read(R.Data.get() + R.Size, std::min(Capacity - R.Size, PieceSize));
    if (N == 0) break;
    R.Size += N;
    if (AOnRead) AOnRead(R.View());
  }
  return R;
}

}  // namespace eeb
