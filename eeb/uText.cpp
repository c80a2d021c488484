/*
 * Trims, compares and folds text byte by byte, touching only ASCII letters, and counts or cuts
 * UTF-8 by the bytes that start a character.
 */
#include "eeb/uText.h"

#include "eeb/uUtf8.h"

namespace eeb {

namespace {
// The cast matters where char is signed: UTF-8 bytes from 0x80 on would be negative and get
// trimmed.
bool IsTrimmed(char C) { return static_cast<unsigned char>(C) <= 0x20; }
char UpperAscii(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }
}  // namespace

std::string_view TrimmedControl(std::string_view S) {
  std::size_t B = 0, E = S.size();
  while (B < E && IsTrimmed(S[B])) ++B;
  while (E > B && IsTrimmed(S[E - 1])) --E;
  return S.substr(B, E - B);
}

std::string TrimControl(std::string_view S) { return std::string(TrimmedControl(S)); }

bool IsBlank(std::string_view S) {
  for (char C : S)
    if (!IsTrimmed(C)) return false;
  return true;
}

bool SameTextAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t I = 0; I < A.size(); ++I)
    if (UpperAscii(A[I]) != UpperAscii(B[I])) return false;
  return true;
}

std::string LowerAscii(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return R;
}

std::size_t Utf8Length(std::string_view S) {
  std::size_t N = 0;
  for (char C : S)
    if (!IsUtf8Continuation(C)) ++N;
  return N;
}

std::string Utf8Left(std::string_view S, std::size_t ACount) {
  std::size_t I = 0, N = 0;
  while (I < S.size()) {
    if (!IsUtf8Continuation(S[I])) {
      // Stops at the start of the next character, not on reaching the count, so the last one keeps
      // its continuation bytes.
      if (N == ACount) break;
      ++N;
    }
    ++I;
  }
  return std::string(S.substr(0, I));
}

}  // namespace eeb
