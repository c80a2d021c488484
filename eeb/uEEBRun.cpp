/*
 * Stamps a run with one clock reading, local and UTC, plus a message ID, and picks its XJustiz
 * version.
 */
#include "eeb/uEEBRun.h"

#include "eeb/uEEBResponseWriter.h"

namespace eeb {

TEEBRun NewRun() {
  TEEBRun Run;
  Run.CreatedAt = NowLocal();
  Run.CreatedAtUtc = LocalToUtc(Run.CreatedAt);
  Run.MessageID = NeueNachrichtenID();
  return Run;
}

const TXJustizVersion& VersionOf(const TEEBRun& ARun) {
  return ARun.Version ? *ARun.Version : AnswerVersionFor({}, ARun.CreatedAt);
}

}  // namespace eeb
