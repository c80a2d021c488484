// The server of the register stops in the middle of a batch and comes back: answers begun before it
// stopped are settled by their files on the next connection, none is written while it is away. On a
// cluster of its own, which this test stops.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uRegister.h"
#include "tests/support/PgTestCluster.h"

namespace eeb::test {
namespace {

using ::testing::HasSubstr;

class RegisterServerStops : public TPgTest {};

TEST_F(RegisterServerStops, MidBatchAndRowsAndFilesStayInStep) {
  const auto R = OpenRegister(Cluster.Uri("eeb_admin", Database));
  const auto Answer = [&](const std::string& AMessage) {
    const std::string Xml = Path(AMessage + ".xml");
    const std::int64_t Id = R->Begin(ServerTestRow(AMessage, Xml, AMessage), 0);
    WriteBytes(Xml, AMessage);
    R->Finish(Id, false);
  };
  for (const char* M : {"m1", "m2", "m3"}) Answer(M);
  // Two answers under way when the server stops: one has its file in place, the other never gets it.
  const std::int64_t Written = R->Begin(ServerTestRow("m4", Path("m4.xml"), "m4"), 0);
  const std::int64_t Unwritten = R->Begin(ServerTestRow("m5", Path("m5.xml"), "m5"), 0);
  WriteBytes(Path("m4.xml"), "m4");
  Cluster.Script("halt");
  EXPECT_THROW(R->Finish(Written, false), ERegisterError);
  EXPECT_THROW(R->Abandon(Unwritten), ERegisterError);
  // While it is away nothing is begun, and the user is told where the fault lies.
  try {
    R->Begin(ServerTestRow("m6", Path("m6.xml"), "m6"), 0);
    ADD_FAILURE() << "an answer begun without its server";
  } catch (const ERegisterError& E) {
    EXPECT_THAT(E.what(), HasSubstr("nicht erreichbar"));
    EXPECT_THAT(E.what(), HasSubstr(Database));
  }
  Cluster.Script("resume");
  Answer("m7");  // the same register goes on with a new connection

  std::vector<std::string> Answered;
  for (const TRegisterRow& Row : R->List({})) {
    Answered.push_back(Row.CourtMessageId);
    EXPECT_EQ(ReadBytes(Row.XmlFile), Row.CourtMessageId);
  }
  EXPECT_THAT(Answered, ::testing::ElementsAre("m7", "m4", "m3", "m2", "m1"));
  EXPECT_EQ(Listing(), "m1.xml\nm2.xml\nm3.xml\nm4.xml\nm7.xml\npgpass\n");
  // And nothing is left being written.
  EXPECT_EQ(Cluster.Admin(Database).Exec("SELECT count(*) FROM antworten WHERE zustand <> 'geschrieben'").Int(0, 0), 0);
}

}  // namespace
}  // namespace eeb::test
