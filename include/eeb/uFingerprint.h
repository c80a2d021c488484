#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eeb {

// A fingerprint of a file's bytes: whether a file still holds what was read from it. Meant for
// accidental change (a file saved again, replaced, cut short), not for an attacker.
struct TFingerprint {
  std::uint64_t Size = 0;
  std::uint64_t Hash = 0;
  bool operator==(const TFingerprint&) const = default;
};

// Takes the bytes while a file comes in: call Extend with everything read so far (it only grows),
// then Finish with all of it. Gives the same as FingerprintOf however the bytes arrive.
class TFingerprintBuilder {
public:
  void Extend(std::string_view AText);
  TFingerprint Finish(std::string_view AText);

private:
  std::size_t FTaken = 0;  // bytes already in FHash, a multiple of the word size
  std::uint64_t FHash = 0;
};

TFingerprint FingerprintOf(std::string_view ABytes);
// The fingerprint of the file as it is now; throws as ReadAllBytes does.
TFingerprint FingerprintOfFile(const std::string& APath);

}  // namespace eeb
