#include "eeb/uEEBRecords.h"

#include "eeb/uText.h"

namespace eeb {

std::string CourtMessageKey(std::string_view ACourtMessageId) { return LowerAscii(TrimControl(ACourtMessageId)); }

bool SameCourtMessage(std::string_view AId, std::string_view AOtherId) {
  return !IsBlank(AId) && CourtMessageKey(AId) == CourtMessageKey(AOtherId);
}

TEEBCreateOptions TEEBCreateOptions::Default() {
  // Built in one go: assigning "1" to the string afterwards trips a false -Wrestrict warning in GCC 12.
  return TEEBCreateOptions{/*Accepted=*/true,    /*ReceiptDate=*/TodayInGermany(), /*RejectionCode=*/"1",
                           /*RejectionText=*/"", /*DeviatingRecipient=*/false, /*CreatePdf=*/true};
}

}  // namespace eeb
