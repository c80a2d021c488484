// What only the register on a server has: workstations answering the same messages at once, the rights
// of its users, a register of a newer program, and who is told whom.

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "eeb/uRegister.h"
#include "service/uRegisterEngine.h"
#include "eeb/uRegisterServer.h"
#include "eeb/uSha256.h"
#include "tests/support/PgTestCluster.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class RegisterServer : public TPgTest {
protected:
  void SetUp() override {
    TPgTest::SetUp();
    // A skip in the base class only leaves that function, so it has to be asked for here before
    // the cluster is used.
    if (IsSkipped()) return;
    AdminUri = Cluster.Uri("eeb_admin", Database);
  }
  // A user of the register with the guide's rights, after the administrator made the tables.
  std::string Clerk(const std::string& AName) {
    // The grants need the tables to be there, so the first clerk of a test has the administrator
    // open the register, which makes them. Later clerks only get their role and rights.
    if (!Initialised) {
      OpenRegister(AdminUri);  // as "register init" does
      Initialised = true;
    }
    const std::string Role = NewRole(AName, "Kanzlei" + AName);
    Cluster.Admin(Database).ExecScript(GrantOfTheGuide(Role));
    return Role;
  }
  // Answers AMessage as a writer does: row, file, row settled; the file's bytes name the writer.
  static void Answer(TRegister& R, const std::string& AMessage, const std::string& AXml, const std::string& ABy) {
    const TRegisterRow Row = ServerTestRow(AMessage, AXml, ABy);
    // Begin comes before the file is written, so a writer that is refused throws here and leaves
    // no file behind.
    const std::int64_t Id = R.Begin(Row, 0);
    WriteBytes(AXml, ABy);
    R.Finish(Id, false);
  }

  std::string AdminUri;
  bool Initialised = false;
};

// The workstations are processes forked from the test; under Wine two Windows command lines answer one
// message at once instead (tests/cli/test_cli_register_server.cpp).
#ifndef _WIN32
TEST_F(RegisterServer, EightWorkstationsAnsweringTheSameMessagesAnswerEachOnceAndTellWhoWasFirst) {
  // That makes 8 × 40 × 20 = 6400 attempts, of which 20 may succeed.
  constexpr int Writers = 8, Rounds = 40, Messages = 20;
  std::vector<std::string> Roles;
  // The roles are made before the fork, so each process starts with the full list of names and
  // none has to set up the database.
  for (int W = 0; W < Writers; ++W) Roles.push_back(Clerk("w" + std::to_string(W)));

  std::vector<pid_t> Children;
  for (int W = 0; W < Writers; ++W) {
    const pid_t Pid = fork();
    ASSERT_NE(Pid, -1);
    if (Pid != 0) {
      Children.push_back(Pid);
      continue;
    }
    // A workstation: its own connection, each round every message in an order of its own.
    std::ofstream Log(Path("log-" + std::to_string(W)));
    try {
      // Connects only after the fork: a connection to PostgreSQL must not be shared between
      // processes, as both would read and write the same socket.
      const auto R = OpenRegister(Cluster.Uri(Roles[W], Database));
      for (int Round = 0; Round < Rounds; ++Round)
        for (int I = 0; I < Messages; ++I) {
          const std::string M = "nachricht-" + std::to_string((I * (W + 1) + Round) % Messages);
          // The writer's number is in the name, so a file written by a refused workstation would
          // be an extra one in the folder and show up in the count below.
          const std::string Xml = Path("antworten/" + M + "-" + std::to_string(W) + ".xml");
          try {
            Answer(*R, M, Xml, M + " von " + Roles[W]);
            Log << "beantwortet\t" << M << "\n";
          } catch (const ERegisterConflict& E) {
            Log << "abgewiesen\t" << M << "\t" << E.what() << "\n";
          }
        }
    } catch (const std::exception& E) {
      Log << "fehler\t" << E.what() << "\n";
      Log.close();
      // _exit leaves without running destructors of the test or GoogleTest's own end, which belong
      // to the parent. It does not flush C++ streams either, hence the close before it.
      _exit(1);
    }
    Log.close();
    _exit(0);
  }
  for (const pid_t Pid : Children) {
    int Status = 0;
    waitpid(Pid, &Status, 0);
    // Only exit code 0 counts. A workstation that met anything other than a conflict has left with
    // 1.
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << ReadBytes(Path("log-0"));
  }

  // Exactly one answer a message, on disk as recorded; everyone else told by whom.
  const auto R = OpenRegister(AdminUri);
  std::map<std::string, std::string> Winner;
  for (int I = 0; I < Messages; ++I) {
    const std::string M = "nachricht-" + std::to_string(I);
    const std::vector<TRegisterRow> Rows = R->Find(M);
    ASSERT_EQ(Rows.size(), 1u) << M;
    EXPECT_EQ(Rows[0].State, TRegisterState::rsWritten);
    EXPECT_EQ(Sha256HexOfFile(Rows[0].XmlFile), Rows[0].XmlSha256) << M;
    // The file reads "nachricht-3 von " and then the role, so cutting 11 + 5 characters leaves the
    // name of the writer that won.
    Winner[M] = ReadBytes(Rows[0].XmlFile).substr(M.size() + std::string(" von ").size());
  }
  // One file for each message shows that no refused workstation wrote one.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("antworten")), fs::directory_iterator()), Messages);
  int Answered = 0, Told = 0;
  for (int W = 0; W < Writers; ++W) {
    std::ifstream Log(Path("log-" + std::to_string(W)));
    for (std::string Line; std::getline(Log, Line);) {
      const std::size_t Tab = Line.find('\t'), Tab2 = Line.find('\t', Tab + 1);
      // A line for an answer has no second tab, so Tab2 is npos and the length becomes huge;
      // substr then stops at the end of the line, which is the message.
      const std::string What = Line.substr(0, Tab), M = Line.substr(Tab + 1, Tab2 - Tab - 1);
      if (What == "beantwortet") {
        ++Answered;
        EXPECT_EQ(Winner[M], Roles[W]) << M;
      } else {
        ++Told;
        // Each refusal, in whichever round it came, must name the writer whose file is on disk.
        EXPECT_THAT(Line, HasSubstr("„" + Winner[M] + "“")) << "not told who was first";
      }
    }
  }
  EXPECT_EQ(Answered, Messages);
  // 6400 attempts less the 20 answers gives 6380 refusals, so no attempt went by without a result.
  EXPECT_EQ(Told, Writers * Rounds * Messages - Messages);
}
#endif

TEST_F(RegisterServer, AWriterAtWorkIsNamedAtOnceAndNothingElseIsRecorded) {
  const auto First = OpenRegister(Cluster.Uri(Clerk("anna"), Database));
  const auto Second = OpenRegister(Cluster.Uri(Clerk("bert"), Database));
  // Left unfinished while the second user tries, so the conflict is with a row still being written
  // and not with a finished answer.
  const std::int64_t Id = First->Begin(ServerTestRow("m1", Path("a.xml"), "a"), 0);
  try {
    Second->Begin(ServerTestRow("M1", Path("b.xml"), "b"), 0);
    FAIL() << "two writers of one message";
  } catch (const ERegisterConflict& E) {
    // These words tell the user that someone is at work on the message right now; the name and the
    // time below say who and since when.
    EXPECT_THAT(E.what(), HasSubstr("wird gerade"));
    EXPECT_THAT(E.what(), HasSubstr(TPgTestCluster::Name("anna")));
    EXPECT_THAT(E.what(), HasSubstr("16.12.2026, 10:12 Uhr"));
    EXPECT_EQ(E.Earlier.Id, Id);
  }
  First->Finish(Id, false);
  // The second connection sees the answer as soon as the first has finished it, and the refused
  // attempt has left no row.
  EXPECT_EQ(Second->Find("m1").size(), 1u);
  EXPECT_EQ(Second->List({}).size(), 1u);
}

TEST_F(RegisterServer, UsersWithoutTheRightsOrAPasswordAreToldAndNothingIsWritten) {
  const std::string Reader = Clerk("reader");
  // Takes only this one right away, so the message about missing rights is tied to inserting.
  Cluster.Admin(Database).Exec("REVOKE INSERT ON antworten FROM " + Reader);
  // The two passwords differ, so signing in has to fail. Both end in 2027, which lets one check
  // below make sure that neither appears in the message.
  const std::string Wrong = NewRole("wrong", "Richtig2027", "Falsch2027");
  // With the full rights granted, the password is the only reason left for the refusal.
  Cluster.Admin(Database).ExecScript(GrantOfTheGuide(Wrong));
  const std::string Builder = NewRole("builder", "Neu2027");  // may connect, may not make tables

  try {
    OpenRegister(Cluster.Uri(Reader, Database))->Begin(ServerTestRow("m1", Path("a.xml"), "a"), 0);
    ADD_FAILURE() << "recorded without the right to insert";
  } catch (const ERegisterError& E) {
    EXPECT_THAT(E.what(), HasSubstr("nicht die nötigen Rechte"));
  }
  try {
    OpenRegister(Cluster.Uri(Wrong, Database));
    ADD_FAILURE() << "opened with a wrong password";
  } catch (const ERegisterError& E) {
    EXPECT_THAT(E.what(), HasSubstr("Passwort stimmen nicht"));
    EXPECT_THAT(E.what(), ::testing::Not(HasSubstr("2027")));
  }
  const std::string Fresh = TPgTestCluster::Name("fresh");
  // Clears away what a run that broke off may have left; FORCE ends connections that are still
  // open to it.
  Cluster.Admin().Exec("DROP DATABASE IF EXISTS " + Fresh + " WITH (FORCE)");
  Cluster.Admin().Exec("CREATE DATABASE " + Fresh);
  try {
    OpenRegister(Cluster.Uri(Builder, Fresh));
    ADD_FAILURE() << "a register made by a user without the right";
  } catch (const ERegisterError& E) {
    // The database has no tables and this user may not make them, so the message has to name the
    // command an administrator runs.
    EXPECT_THAT(E.what(), HasSubstr("register init"));
  }
  Cluster.Admin().Exec("DROP DATABASE " + Fresh + " WITH (FORCE)");
  EXPECT_TRUE(OpenRegister(AdminUri)->List({}).empty());
}

TEST_F(RegisterServer, OfANewerProgramIsRefusedAndLeftUnchanged) {
  // Has to come before the version is raised: making the first clerk opens the register, which
  // would be refused afterwards.
  const std::string Late = Clerk("late");
  Answer(*OpenRegister(AdminUri), "m1", Path("a.xml"), "a");
  // One above the known version is the nearest one to be refused, and it moves along when the
  // constant is raised.
  Cluster.Admin(Database).Exec("UPDATE registerversion SET version = $1::int",
                               {std::to_string(RegisterSchemaVersion + 1)});
  try {
    OpenRegister(Cluster.Uri(Late, Database));
    ADD_FAILURE() << "a newer register opened";
  } catch (const ERegisterError& E) {
    EXPECT_THAT(E.what(), HasSubstr("neueren Version"));
    EXPECT_THAT(E.what(), HasSubstr(Database));
  }
  // Looks at the tables directly, since OpenRegister refuses this version for the administrator
  // too.
  TPgConnection Admin = Cluster.Admin(Database);
  EXPECT_EQ(Admin.Exec("SELECT version FROM registerversion").Int(0, 0), RegisterSchemaVersion + 1);
  EXPECT_EQ(Admin.Exec("SELECT count(*) FROM antworten").Int(0, 0), 1);
}

TEST_F(RegisterServer, AFileRegisterMovesInOnceWithItsReplacedRows) {
  const std::string File = Path("alt/antworten.sqlite");
  {
    const auto Old = OpenRegister(File);
    Answer(*Old, "m1", Path("a.xml"), "a");
    TRegisterRow Again = ServerTestRow("m1", Path("b.xml"), "b");
    Again.OwnMessageId = "zweite";
    // Names the first answer to m1 as the latest known, so the file register holds a replaced row
    // for the import to carry over.
    Old->Finish(Old->Begin(Again, Old->Find("m1")[0].Id), false);
    Answer(*Old, "m2", Path("c.xml"), "c");
  }
  const TRegisterImport First = ImportRegisterFile(File, AdminUri);
  // Two answers to m1 and one to m2: the replaced row counts as well.
  EXPECT_EQ(First.Imported, 3u);
  // A second run adds nothing and reports the same three rows as already there, so an import can
  // be repeated.
  const TRegisterImport Again = ImportRegisterFile(File, AdminUri);
  EXPECT_EQ(Again.Imported, 0u);
  EXPECT_EQ(Again.AlreadyThere, 3u);

  const auto R = OpenRegister(AdminUri);
  const std::vector<TRegisterRow> M1 = R->Find("m1");
  ASSERT_EQ(M1.size(), 2u);
  EXPECT_EQ(M1[0].XmlFile, Path("b.xml"));
  EXPECT_EQ(M1[0].State, TRegisterState::rsWritten);
  EXPECT_EQ(M1[1].State, TRegisterState::rsReplaced);
  // The link is compared with the id the row has on the server, so it must hold there whatever
  // number the row had in the file.
  EXPECT_EQ(M1[1].ReplacedBy, M1[0].Id);
  EXPECT_EQ(R->List({}).size(), 3u);
  // A new answer to an imported message is asked about as any other.
  EXPECT_THROW(R->Begin(ServerTestRow("m2", Path("d.xml"), "d"), 0), ERegisterConflict);

  // Opening a register creates a missing file, so the import has to check for it first; a mistyped
  // path must neither pass as an empty register nor leave a new file.
  EXPECT_THROW(ImportRegisterFile(Path("fehlt.sqlite"), AdminUri), ERegisterError);
  EXPECT_FALSE(fs::exists(Path("fehlt.sqlite")));
}

}  // namespace
}  // namespace eeb::test
