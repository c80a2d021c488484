#include "eeb/uEEBRecords.h"

namespace eeb {

TEEBCreateOptions TEEBCreateOptions::Default() {
  // Built in one go: assigning "1" to the string afterwards trips a false -Wrestrict warning in GCC 12.
  return TEEBCreateOptions{/*Accepted=*/true,    /*ReceiptDate=*/TodayInGermany(), /*RejectionCode=*/"1",
                           /*RejectionText=*/"", /*DeviatingRecipient=*/false, /*CreatePdf=*/true};
}

}  // namespace eeb
