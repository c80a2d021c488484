#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eeb {

// What went wrong, for a front end that chooses its advice or a script that chooses what to do next.
// The message says it in German for the user; the kind says it to the program.
enum class TEEBErrorKind : std::uint8_t {
  ekOther,  // anything else; the message says what
  // the court's file
  ekNoInput,
  ekRequestNotFound,
  ekRequestIsFolder,
  ekCannotOpenFile,
  ekCannotReadFile,
  ekRequestEmpty,
  ekAlreadyAnAnswer,
  ekNotAnXJustizMessage,
  ekNoEEBRequested,
  ekMalformedRequest,  // not readable as a court's request: XML, encoding or a required part
  ekRequestChanged,    // the file is no longer what was read
  // the decision
  ekInvalidReceiptDate,
  ekNoRefusalReason,  // none or an unknown one
  ekRefusalTextMissing,
  ekCharacterNotAllowed,  // a text outside its XJustiz character set
  // the output
  ekNoOutputFile,
  ekReportIsMessage,  // the report's path names the message's file
  ekOutputIsRequest,
  // making and writing
  ekSchemaRejected,
  ekCannotWrite,
  ekAnswerWithoutReport,  // the answer was written, its report not (TEEBFileState::fsNotWritten); the text says why
};

// A stable name of each kind for scripts (JSON, exit messages); never changed once published.
std::string_view ErrorKindId(TEEBErrorKind AKind);

// General error of the program; its message is shown to the user as it stands.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& AMessage, TEEBErrorKind AKind = TEEBErrorKind::ekOther)
      : std::runtime_error(AMessage), FKind(AKind) {}
  explicit Exception(const char* AMessage, TEEBErrorKind AKind = TEEBErrorKind::ekOther)
      : std::runtime_error(AMessage), FKind(AKind) {}
  TEEBErrorKind Kind() const noexcept { return FKind; }
  // Where a failure without a kind of its own is caught, the catcher knows what it means.
  void KindIfOther(TEEBErrorKind AKind) noexcept {
    if (FKind == TEEBErrorKind::ekOther) FKind = AKind;
  }

private:
  TEEBErrorKind FKind;
};

// Errors the eEB service raises with German sentences meant for the user.
class EEEBServiceError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace eeb
