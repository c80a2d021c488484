#include "eeb/uEEBRecords.h"

namespace eeb {

TEEBCreateOptions TEEBCreateOptions::Default() {
  TEEBCreateOptions R;
  R.Accepted = true;
  R.ReceiptDate = TodayLocal();
  R.RejectionCode = "1";
  R.RejectionText.clear();
  R.DeviatingRecipient = false;
  R.CreatePdf = true;
  return R;
}

}  // namespace eeb
