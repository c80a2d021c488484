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
  ekNotRegularFile,  // a device, FIFO, socket, folder or link where a file is to be written
  ekLocked,          // another process or window is writing an answer there or to that message
  ekOutputChanged,   // another process changed the files there since the questions were asked
  // making and writing
  ekSchemaRejected,
  ekCannotWrite,
  ekAnswerWithoutReport,  // the answer was written, its report not (TEEBFileState::fsNotWritten); the text says why
  ekRegister,             // the register of answers cannot be read or written, or took another answer first
};

// A stable name of each kind for scripts (JSON, exit messages); never changed once published.
std::string_view ErrorKindId(TEEBErrorKind AKind);

// The error of the program: what went wrong for the program (Kind), the text for the user (Text) and, where
// the system or a library gave one, its own reason (Reason). The message shown, what(), is the text followed
// by the reason; a program tells failures apart by their kind, never by their words.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& AMessage, TEEBErrorKind AKind = TEEBErrorKind::ekOther)
      : std::runtime_error(AMessage), FKind(AKind), FText(AMessage) {}
  explicit Exception(const char* AMessage, TEEBErrorKind AKind = TEEBErrorKind::ekOther)
      : Exception(std::string(AMessage), AKind) {}
  // The text and the system's reason apart; the message shown joins them with AJoin and closes with AClose.
  Exception(TEEBErrorKind AKind, const std::string& AText, const std::string& AReason, std::string_view AJoin,
            std::string_view AClose = {})
      : std::runtime_error(AReason.empty() ? AText : AText + std::string(AJoin) + AReason + std::string(AClose)),
        FKind(AKind),
        FText(AText),
        FReason(AReason) {}
  TEEBErrorKind Kind() const noexcept { return FKind; }
  const std::string& Text() const noexcept { return FText; }
  const std::string& Reason() const noexcept { return FReason; }
  // Where a failure without a kind of its own is caught, the catcher knows what it means.
  void KindIfOther(TEEBErrorKind AKind) noexcept {
    if (FKind == TEEBErrorKind::ekOther) FKind = AKind;
  }

private:
  TEEBErrorKind FKind;
  std::string FText, FReason;
};

// The same error, raised by the eEB service with German sentences meant for the user; the name tells it
// from the general errors of the window and the report's path check, nothing more.
class EEEBServiceError : public Exception {
public:
  using Exception::Exception;
};

}  // namespace eeb
