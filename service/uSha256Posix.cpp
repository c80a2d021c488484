/*
 * Computes the digest with Nettle in one update; the assertion ties the buffer's size to the
 * library's.
 */
#include <nettle/sha2.h>

#include "eeb/uSha256.h"

namespace eeb {

static_assert(Sha256Size == SHA256_DIGEST_SIZE);

void Sha256Digest(std::string_view ABytes, unsigned char (&ADigest)[Sha256Size]) {
  sha256_ctx Ctx;
  sha256_init(&Ctx);
  sha256_update(&Ctx, ABytes.size(), reinterpret_cast<const std::uint8_t*>(ABytes.data()));
  sha256_digest(&Ctx, Sha256Size, ADigest);
}

}  // namespace eeb
