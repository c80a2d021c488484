#pragma once

// An answer as the register keeps it, and what the user is told of an earlier one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eeb/uEEBAnswer.h"
#include "eeb/uRegister.h"

namespace eeb {

// The front ends as the register names them.
inline constexpr std::string_view FrontEndWindow = "fenster";
inline constexpr std::string_view FrontEndCommandLine = "kommandozeile";

// The row of the answer about to be written: AXmlBytes as written, APdfBytes null when no report is.
// The court's file's SHA-256 is ARequestSha256, of the bytes the answer was checked against.
TRegisterRow AnswerRow(const TEEBRequest& ARequest, const TEEBCreateOptions& AOptions, const TEEBRun& ARun,
                       const TEEBOutput& AOutput, std::string_view AXmlBytes, const std::string* APdfBytes,
                       const std::string& ARequestSha256, std::string_view AFrontEnd);

// "Empfang zum 03.11.2026 bestätigt" or "abgelehnt (Grund: …)".
std::string DecisionText(const TRegisterRow& ARow);
// "Bereits beantwortet am 16.12.2026: Empfang zum 03.11.2026 bestätigt"
std::string AlreadyAnsweredSummary(const TRegisterRow& ARow);
// The question before a second answer to the court's message of ARow.
std::string AlreadyAnsweredQuestion(const TRegisterRow& ARow);

// The rows as a spreadsheet reads them: UTF-8 with byte-order mark, ";" between cells, CR LF, a header
// line first. A cell that a spreadsheet would take for a formula (=, +, -, @ first) starts with "'".
std::string RegisterCsv(const std::vector<TRegisterRow>& ARows);

// Whether the earlier answer ARow said what AOptions says: the same decision, date or reason.
bool SameDecision(const TRegisterRow& ARow, const TEEBCreateOptions& AOptions);

}  // namespace eeb
