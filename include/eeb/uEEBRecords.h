#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eeb/uDateTime.h"

namespace eeb {

enum class TEEBPartnerKind : std::uint8_t { epSonstige = 0, epGericht = 1, epRvTraeger = 2, epFinanzbehoerde = 3 };

struct TEEBPartner {
  TEEBPartnerKind Kind = TEEBPartnerKind::epSonstige;
  std::string Value, ListVersionID;
};

// One case-file object for which the request asks an acknowledgement.
struct TEEBReportItem {
  std::string Nr, Typ, DatumDesSchreibens, Anzeigename;
  std::string Dateiname{};  // of the object's first file; empty when it names none
};

// What we keep of the incoming request; "Hin" marks values of the incoming message.
struct TEEBRequestData {
  std::string OriginalOwnMessageID, AktenzeichenAbsenderHin, AktenzeichenEmpfaengerHin;
  TEEBPartner AbsenderHin, EmpfaengerHin;
  std::string Kurzrubrum, ErstellungszeitpunktHin;
  std::vector<TEEBReportItem> ReportItems;
  std::string XJustizVersionHin;  // the header's xjustizVersion, untrimmed
  bool EEBRequested = true;       // false only for a message read as any court's message
};

// A court's message id as a key: ids are UUIDs, which know neither case nor the blanks around them.
std::string CourtMessageKey(std::string_view ACourtMessageId);
// Both ids name one message of the court; a blank id names none.
bool SameCourtMessage(std::string_view AId, std::string_view AOtherId);

// The user's decision.
// Left as constructed it refuses without a reason, which the writer rejects: nothing is sent undecided.
struct TEEBCreateOptions {
  bool Accepted = false;
  TDateTime ReceiptDate = 0;
  std::string RejectionCode, RejectionText;
  bool DeviatingRecipient = false, CreatePdf = false;
  static TEEBCreateOptions Default();
};

}  // namespace eeb
