#include "service/uSha256.h"

#include <nettle/sha2.h>

#include "eeb/uFileInput.h"

namespace eeb {

std::string Sha256Hex(std::string_view ABytes) {
  sha256_ctx Ctx;
  sha256_init(&Ctx);
  sha256_update(&Ctx, ABytes.size(), reinterpret_cast<const std::uint8_t*>(ABytes.data()));
  std::uint8_t Digest[SHA256_DIGEST_SIZE];
  sha256_digest(&Ctx, SHA256_DIGEST_SIZE, Digest);
  constexpr std::string_view Hex = "0123456789abcdef";
  std::string R;
  R.reserve(2 * SHA256_DIGEST_SIZE);
  for (const std::uint8_t B : Digest) {
    R += Hex[B >> 4];
    R += Hex[B & 0x0F];
  }
  return R;
}

std::string Sha256HexOfFile(const std::string& APath) { return Sha256Hex(ReadAllBytes(APath).View()); }

}  // namespace eeb
