#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

// Rules both XML readers of the program follow: the court's request and the court list.
namespace eeb {

// The part of a qualified name after its prefix.
std::string_view LocalPartOf(std::string_view AQualifiedName);
// The same for a node's name, in one pass over it.
std::string_view LocalPartOf(const char* AQualifiedName);

// An element's text where it has one: "" without children, the content of its only child when that is
// text or CDATA; anything else (an element, a comment, a processing instruction, a second child)
// throws "Element "NAME" does not contain a single text node".
const char* SingleTextOf(pugi::xml_node AElement);

// Checks a text as it comes in: strict UTF-8 and only characters XML 1.0 allows (no control character
// but tab, LF and CR; no U+FFFE, U+FFFF). Extend with everything read so far, Finish with the whole text.
class TXmlCharCheck {
public:
  enum TResult { crOk, crNotUtf8, crNotXmlChar };
  void Extend(std::string_view AText);
  TResult Finish(std::string_view AText);
  // Where the first fault lies, and for crNotXmlChar its code point.
  std::size_t FaultOffset() const { return FOffset; }
  char32_t FaultCodePoint() const { return FCodePoint; }
  // The reason of crNotXmlChar in German, for "kein gültiges XML".
  std::string FaultReason() const;
  // Whether any byte seen is outside ASCII.
  bool SawNonAscii() const { return FNonAscii; }

private:
  void CheckFrom(std::string_view AText, bool AAtEnd);
  std::size_t FChecked = 0;
  std::size_t FOffset = 0;
  char32_t FCodePoint = 0;
  TResult FResult = crOk;
  bool FNonAscii = false;
};

// The memory one read of a court's file may take besides its bytes: the tree and what is collected from
// it. While one lives, every tree the thread builds and every Spend counts against its limit; a tree
// that would pass it fails to parse (TXmlFault::OverBudget). One at a time per thread.
class TReadBudget {
public:
  explicit TReadBudget(std::size_t ALimit);
  ~TReadBudget();
  TReadBudget(const TReadBudget&) = delete;
  TReadBudget& operator=(const TReadBudget&) = delete;
  // False once the bytes would pass the limit of the thread's budget; true without one.
  static bool Spend(std::size_t ABytes);
  // Whether a Spend of the thread's budget was refused.
  static bool Exhausted();

private:
  std::size_t FLimit, FUsed = 0;
  bool FExhausted = false;
  TReadBudget* FOuter;
};

// Why a text is no XML 1.0 document this program reads: not well-formed, or it declares a document type.
struct TXmlFault {
  bool Doctype = false;
  bool OverBudget = false;           // the tree would take more memory than the thread's TReadBudget allows
  std::string Reason;                // German, without the line
  std::size_t Offset = 0;            // where in the text, counted in bytes
  std::size_t LinesAfterOffset = 0;  // line breaks between Offset and the fault inside a value
};

// Parses AText (UTF-8 without byte-order mark, checked by TXmlCharCheck; AText[ASize] writable, for the
// terminating zero) in place as XML 1.0 into ADoc:
// character references and the five predefined entities resolved, white-space-only text dropped,
// comments, processing instructions and CDATA kept as nodes. Whatever is not well-formed, and any
// document type declaration, gives a fault; nothing is ever expanded from or loaded for a DTD. The text
// is read as UTF-8 whatever its declaration says, so a declaration of another encoding is a fault
// unless the text is ASCII (AAscii), where both read alike.
std::optional<TXmlFault> ParseXmlInPlace(pugi::xml_document& ADoc, char* AText, std::size_t ASize, bool AAscii);

// The line (from 1) of the byte at AOffset; CR LF, LF and a lone CR each end a line.
std::size_t LineAt(std::string_view AText, std::size_t AOffset);

}  // namespace eeb
