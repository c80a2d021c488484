/*
 * Hashes bytes in 64-bit words and pairs the result with the length; the builder's state carries
 * over between calls, so the text passed must keep its beginning.
 */
#include "eeb/uFingerprint.h"

#include <bit>
#include <cstring>

#include "eeb/uFileInput.h"

namespace eeb {

namespace {

// Constants of the 64-bit mixing that splitmix64 and xxHash use: every input bit reaches every output bit.
constexpr std::uint64_t PrimeA = 0x9E3779B97F4A7C15ULL, PrimeB = 0xBF58476D1CE4E5B9ULL, PrimeC = 0x94D049BB133111EBULL;
constexpr int ShiftA = 30, ShiftB = 27, ShiftC = 31, Rotation = 29;
constexpr std::size_t WordSize = sizeof(std::uint64_t);

std::uint64_t Mix(std::uint64_t X) {
  X = (X ^ (X >> ShiftA)) * PrimeB;
  X = (X ^ (X >> ShiftB)) * PrimeC;
  return X ^ (X >> ShiftC);
}

std::uint64_t Step(std::uint64_t AHash, std::uint64_t AWord) {
  // The rotation and multiplication make the order of the words count.
  return std::rotl(AHash ^ Mix(AWord), Rotation) * PrimeA;
}

std::uint64_t WordAt(const char* P) {
  std::uint64_t W;
  // memcpy because P may be unaligned.
  std::memcpy(&W, P, WordSize);
  return W;
}

}  // namespace

void TFingerprintBuilder::Extend(std::string_view AText) {
  // Takes whole words only: of 20 bytes it hashes 16 and leaves 4 for Finish.
  for (; FTaken + WordSize <= AText.size(); FTaken += WordSize) FHash = Step(FHash, WordAt(AText.data() + FTaken));
}

TFingerprint TFingerprintBuilder::Finish(std::string_view AText) {
  Extend(AText);
  char Tail[WordSize] = {};
  std::memcpy(Tail, AText.data() + FTaken, AText.size() - FTaken);
  // The tail is padded with zeros, so the size is mixed in to tell "a" from "a" followed by a zero
  // byte.
  const std::uint64_t Hash = Mix(Step(FHash, WordAt(Tail)) ^ AText.size());
  return {AText.size(), Hash};
}

TFingerprint FingerprintOf(std::string_view ABytes) { return TFingerprintBuilder().Finish(ABytes); }

TFingerprint FingerprintOfFile(const std::string& APath) { return FingerprintOf(ReadAllBytes(APath).View()); }

}  // namespace eeb
