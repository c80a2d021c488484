// The command line with its register on the tests' PostgreSQL server: the address by --register and by
// TANDOR_EEB_REGISTER, a second answer from another workstation asked about with who answered first,
// two programs answering one message at once, and failures that name the server and never a password.
// The Windows build runs the same cases with its own command line under Wine.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "eeb/uRegister.h"
#include "tests/support/PgTestCluster.h"
#include "tests/support/TestProcess.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using TJson = nlohmann::json;

// Has to be a word that the program would not print for another reason, because TearDown looks for
// it in the collected output.
const std::string Secret = "Kanzlei4711";

// The register is set up by the administrator, and the program then runs as a clerk with granted
// rights. Output collects what the runs print and is searched for the password at the end; a test
// that starts processes without Cli has to add their output itself.
class CliRegisterServer : public TPgTest {
protected:
  void SetUp() override {
    TPgTest::SetUp();
    // A skip in the base's SetUp ends only that function, so without this line the set-up would go
    // on with no server to talk to.
    if (IsSkipped()) return;
    OpenRegister(Cluster.Uri("eeb_admin", Database));  // the administrator's "register init"
    Clerk = NewRole("clerk", Secret);
    // Comes after both the register and the role exist, since the grant concerns the two of them.
    Cluster.Admin(Database).ExecScript(GrantOfTheGuide(Clerk));
    Uri = Cluster.Uri(Clerk, Database);
  }
  std::string Message(const std::string& ARelative, const std::string& AId) {
    WriteBytes(Path(ARelative), SampleRequestWithId(AId));
    return Path(ARelative);
  }
  // Runs the command line with AArgs and, for this run only, the environment variable AVariable set to
  // AValue; its output is kept for the look for passwords at the end.
  TCommandResult Cli(const std::vector<std::string>& AArgs, const std::string& AVariable = "",
                     const std::string& AValue = "") {
    std::string Line = Quoted(EEB_CLI);
    for (const std::string& W : AArgs) Line += " " + Quoted(W);
    const char* Before = AVariable.empty() ? nullptr : std::getenv(AVariable.c_str());
    // The value is copied, because the pointer from getenv may no longer hold it once the variable
    // is changed.
    const std::optional<std::string> Kept = Before ? std::optional<std::string>(Before) : std::nullopt;
    if (!AVariable.empty()) SetEnvironment(AVariable, AValue.c_str());
    const TCommandResult R = RunCommand(Line);
    // Null is passed for a variable that was not set before, which keeps that case apart from one
    // that was set but empty.
    if (!AVariable.empty()) SetEnvironment(AVariable, Kept ? Kept->c_str() : nullptr);
    Outputs += R.Output;
    return R;
  }
  void TearDown() override {
    // Standing in TearDown, the check also covers a test that a failed ASSERT ended early. In a
    // skipped test Outputs is empty and the check passes.
    EXPECT_THAT(Outputs, Not(HasSubstr(Secret))) << "a password in the output";
    TPgTest::TearDown();
  }
  // Clerk is the role name as NewRole returned it, so tests use it and not the literal "clerk".
  std::string Clerk, Uri, Outputs;
};

// The first answer names the register by --register, the second by the environment variable. The
// question can come up only if both lead to the same register.
TEST_F(CliRegisterServer, ASecondAnswerFromAnotherWorkstationIsAskedAboutNamingWhoAnswered) {
  const std::string In = Message("in/a.xml", SampleRequestId);
  const TCommandResult First =
      Cli({"confirm", "--date", "03.11.2026", In, "--output-dir", Path("erste"), "--json", "--register", Uri});
  ASSERT_EQ(First.ExitCode, 0) << First.Output;
  EXPECT_EQ(TJson::parse(First.Output)[0].at("register"), ServerDisplay(Uri));

  const std::string Listed = Listing();
  const TCommandResult Second = Cli({"confirm", "--date", "03.11.2026", In, "--output-dir", Path("zweite"), "--json"},
                                    "TANDOR_EEB_REGISTER", Uri);
  EXPECT_EQ(Second.ExitCode, 1);
  const TJson All = TJson::parse(Second.Output);
  EXPECT_EQ(All[0].at("fragen").back().at("art"), "bereits-beantwortet");
  const std::string Question = All[0].at("fragen").back().at("text");
  EXPECT_THAT(Question, HasSubstr("wurde am "));
  // The name is that of the database role which recorded the first answer.
  EXPECT_THAT(Question, HasSubstr("„" + Clerk + "“"));
  EXPECT_THAT(Question, HasSubstr("Empfang zum 03.11.2026 bestätigt"));
  EXPECT_TRUE(All[0].at("geschrieben").empty());
  EXPECT_EQ(Listing(), Listed);
}

// Both programs get the same message but separate output folders, so the files can't get in each
// other's way and the register alone decides who writes. Several tries give the two a chance to
// meet at different moments.
TEST_F(CliRegisterServer, TwoProgramsAnsweringOneMessageAtOnceWriteItOnce) {
  constexpr int Tries = 4, Programs = 2;
  for (int T = 0; T < Tries; ++T) {
    // A new id for each try, so that no earlier answer is in the way.
    const std::string Id = "d0000000-0000-4000-8000-00000000000" + std::to_string(T);
    const std::string In = Message("in/" + std::to_string(T) + ".xml", Id);
    std::vector<pid_t> Pids;
    for (int P = 0; P < Programs; ++P) {
      std::vector<std::string> Words = {EEB_CLI,
                                        "confirm",
                                        "--date",
                                        "03.11.2026",
                                        In,
                                        "--output-dir",
                                        Path("aus" + std::to_string(P) + "/" + std::to_string(T)),
                                        "--register",
                                        Uri};
      TProcessStreams Streams;
      // The name depends only on P and is used again in the next try, so the output has to be read
      // before then.
      Streams.Out = Path("out-" + std::to_string(P));
      Streams.ErrToOut = true;  // the program says on stderr why it wrote nothing
      Pids.push_back(StartProcess(std::move(Words), Streams));
    }
    int Written = 0;
    for (int P = 0; P < Programs; ++P) {
      const int Exit = WaitForExit(Pids[P]);
      const std::string Out = ReadBytes(Path("out-" + std::to_string(P)));
      Outputs += Out;
      // Without this, -1 would pass for an ordinary refusal in the branch below.
      ASSERT_NE(Exit, -1) << Out;
      if (Exit == 0) {
        ++Written;
      } else {
        // Asked before writing, or told by the lock while the other wrote: either way who came first.
        EXPECT_THAT(Out, HasSubstr("„" + Clerk + "“")) << Out;
      }
    }
    EXPECT_EQ(Written, 1) << "try " << T;
    const auto R = OpenRegister(Uri);
    // The program that lost must not leave a row of its own.
    ASSERT_EQ(R->Find(Id).size(), 1u);
    int Files = 0;
    for (const auto& E : fs::recursive_directory_iterator(Dir)) Files += E.path().filename() == "xjustiz_nachricht.xml";
    // Answers of earlier tries stay in the folder, so the total is 1 after the first try and 4
    // after the last.
    EXPECT_EQ(Files, T + 1);
  }
}

// Each case gives an address that fails for a different reason. The message must name the reason,
// the server and --no-register, and no file may be written.
TEST_F(CliRegisterServer, FailuresNameTheServerSayHowToAnswerWithoutAndWriteNothing) {
  const std::string In = Message("in/a.xml", SampleRequestId);
  const std::string Mistyped = NewRole("mistyped", Secret, "Falsch0815");
  // With the rights granted, the password is what remains to make this role fail.
  Cluster.Admin(Database).ExecScript(GrantOfTheGuide(Mistyped));
  const struct {
    const char* What;
    std::string Uri;
    const char* Says;
  } Cases[] = {
      {"wrong password", Cluster.Uri(Mistyped, Database), "Passwort stimmen nicht"},
      {"password in the address",
       "postgresql://" + Clerk + ":" + Secret + "@localhost:" + Cluster.Port + "/" + Database, "enthält ein Passwort"},
      {"nobody listens", "postgresql://" + Clerk + "@localhost:1/" + Database, "nicht erreichbar"},
      // over TCP without sslmode, and no root certificate in the home folder
      {"certificate not trusted", Cluster.Uri(Clerk, Database, "", "localhost"), "wird nicht vertraut"},
  };
  const std::string Listed = Listing();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    // HOME points to the test's folder, so that files in the real home folder can't change the
    // outcome.
    const TCommandResult R = Cli(
        {"confirm", "--date", "03.11.2026", In, "--output-dir", Path("aus"), "--register", C.Uri}, "HOME", Path(""));
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_THAT(R.Output, HasSubstr(C.Says));
    EXPECT_THAT(R.Output, HasSubstr(ServerDisplay(C.Uri)));
    EXPECT_THAT(R.Output, HasSubstr("--no-register"));
    // TearDown looks only for Secret, so this second password is checked here.
    EXPECT_THAT(R.Output, Not(HasSubstr("Falsch0815")));
    EXPECT_EQ(Listing(), Listed);
  }
}

TEST_F(CliRegisterServer, InitByTheAdministratorAndAFileRegisterMovedIn) {
  const std::string Fresh = TPgTestCluster::Name("fresh");
  // Removes what an interrupted run may have left; FORCE ends sessions still connected. PostgreSQL
  // refuses to drop or create a database inside a transaction block, hence the separate calls.
  Cluster.Admin().Exec("DROP DATABASE IF EXISTS " + Fresh + " WITH (FORCE)");
  Cluster.Admin().Exec("CREATE DATABASE " + Fresh);
  // The clerk's attempt comes first, while the database is still empty: it must fail and leave the
  // set-up to the administrator.
  const TCommandResult Refused = Cli({"register", "init", "--register", Cluster.Uri(Clerk, Fresh)});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_THAT(Refused.Output, HasSubstr("noch nicht eingerichtet"));
  const TCommandResult Init = Cli({"register", "init", "--register", Cluster.Uri("eeb_admin", Fresh)});
  EXPECT_EQ(Init.ExitCode, 0) << Init.Output;
  EXPECT_THAT(Init.Output, HasSubstr("ist eingerichtet"));
  Cluster.Admin().Exec("DROP DATABASE " + Fresh + " WITH (FORCE)");

  const std::string File = Path("alt/antworten.sqlite");
  // Answering into a file register gives the import one real row that the server doesn't have yet.
  ASSERT_EQ(Cli({"confirm", "--date", "03.11.2026", Message("in/a.xml", SampleRequestId), "--output-dir", Path("aus"),
                 "--register", File})
                .ExitCode,
            0);
  const TCommandResult Moved = Cli({"register", "import", File, "--register", Uri});
  EXPECT_EQ(Moved.ExitCode, 0) << Moved.Output;
  EXPECT_EQ(Moved.Output, "1 Einträge aus " + File + " übernommen.\n");
  // A repeated import recognises the row it already moved, so the register still holds one row for
  // the message.
  EXPECT_THAT(Cli({"register", "import", File, "--register", Uri}).Output, HasSubstr("1 waren schon im Register"));
  EXPECT_EQ(OpenRegister(Uri)->Find(SampleRequestId).size(), 1u);
  EXPECT_EQ(Cli({"register", "import", Path("fehlt.sqlite"), "--register", Uri}).ExitCode, 1);
  // Opening a register can create it, so a mistyped source must fail without leaving an empty file
  // behind.
  EXPECT_FALSE(fs::exists(Path("fehlt.sqlite")));
}

}  // namespace
}  // namespace eeb::test
