/*
 * Computes the digest through Windows CNG. The status runs through all steps: after a failure the
 * later ones are skipped, the handles are still released, and a single exception is thrown at the
 * end.
 */
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

#include "eeb/uEEBErrors.h"
#include "eeb/uSha256.h"

namespace eeb {

void Sha256Digest(std::string_view ABytes, unsigned char (&ADigest)[Sha256Size]) {
  BCRYPT_ALG_HANDLE Alg = nullptr;
  BCRYPT_HASH_HANDLE Hash = nullptr;
  NTSTATUS St = BCryptOpenAlgorithmProvider(&Alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0);
  if (BCRYPT_SUCCESS(St)) St = BCryptCreateHash(Alg, &Hash, nullptr, 0, nullptr, 0, 0);
  // BCryptHashData counts in ULONG: larger inputs go in pieces.
  constexpr std::size_t Piece = std::size_t{1} << 30;
  // An input of 2.5 GiB goes in as 1, 1 and 0.5 GiB; an empty one skips the loop and still gets
  // its digest.
  for (std::size_t At = 0; BCRYPT_SUCCESS(St) && At < ABytes.size(); At += Piece) {
    const std::size_t Count = std::min(Piece, ABytes.size() - At);
    St = BCryptHashData(Hash, reinterpret_cast<PUCHAR>(const_cast<char*>(ABytes.data() + At)),
                        static_cast<ULONG>(Count), 0);
  }
  if (BCRYPT_SUCCESS(St)) St = BCryptFinishHash(Hash, ADigest, static_cast<ULONG>(Sha256Size), 0);
  // The hash is destroyed before the provider it was created from.
  if (Hash) BCryptDestroyHash(Hash);
  if (Alg) BCryptCloseAlgorithmProvider(Alg, 0);
  if (!BCRYPT_SUCCESS(St)) throw Exception("Die Prüfsumme SHA-256 kann nicht berechnet werden.");
}

}  // namespace eeb
