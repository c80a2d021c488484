#pragma once

// The tests' throwaway PostgreSQL server (tests/support/pg_cluster.sh, started by the CTest fixture
// that sets EEB_PG_STATE). Each test makes its own roles and databases, named after its process, so
// that tests running side by side never meet; the password file is the test's own too.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "service/uPgConnection.h"
#include "eeb/uRegister.h"
#include "eeb/uSha256.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {

class TPgTestCluster {
public:
  // Reads the cluster's facts; an empty Port when no cluster was started for this test.
  TPgTestCluster() {
    const char* State = std::getenv("EEB_PG_STATE");
    if (!State) return;
    FState = State;
    std::ifstream In(FState + "/cluster.env");
    for (std::string Line; std::getline(In, Line);) {
      const std::size_t Eq = Line.find('=');
      if (Eq != std::string::npos) FEnv[Line.substr(0, Eq)] = Line.substr(Eq + 1);
    }
    Socket = FEnv["PGHOST"];
    Port = FEnv["PGPORT"];
    Ca = OnThisSystem(FEnv["EEB_PG_CA"]);
    OtherCa = OnThisSystem(FEnv["EEB_PG_OTHER_CA"]);
    FAdminLine = ReadBytes(OnThisSystem(FEnv["PGPASSFILE"]));
  }

  // An address on the cluster's Unix socket, or over TCP to localhost with AHost set. Under Wine there
  // is no Unix socket: TCP to localhost, with the server's certificate checked, as an office would.
  std::string Uri(const std::string& AUser, const std::string& ADatabase, const std::string& AQuery = "",
                  const std::string& AHost = "") const {
    if (!AHost.empty()) return "postgresql://" + AUser + "@" + AHost + ":" + Port + "/" + ADatabase + AQuery;
    const std::string More = AQuery.empty() ? "" : "&" + AQuery.substr(1);
    if (OnWindows)
      return "postgresql://" + AUser + "@localhost:" + Port + "/" + ADatabase +
             "?sslmode=verify-full&sslrootcert=" + Ca + More;
    return "postgresql://" + AUser + "@/" + ADatabase + "?host=" + Socket + "&port=" + Port + More;
  }

  // The password file of this process: the superuser's line and AExtraLines; PGPASSFILE names it.
  void UsePasswords(const std::string& AFolder, const std::string& AExtraLines = "") const {
    const std::string File = AFolder + "/pgpass";
    WriteBytes(File, FAdminLine + AExtraLines);
    std::filesystem::permissions(File, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    SetEnvironment("PGPASSFILE", File.c_str());
  }

  // A connection as the superuser to the database postgres (UsePasswords first).
  TPgConnection Admin(const std::string& ADatabase = "postgres") const {
    return TPgConnection(Uri("eeb_admin", ADatabase));
  }

  // A name for a role or database of this process.
  static std::string Name(const std::string& AWhat) { return "eeb_" + AWhat + "_" + std::to_string(getpid()); }

  // The line of a password file that gives ARole the password APassword.
  static std::string PasswordLine(const std::string& ARole, const std::string& APassword) {
    return "*:*:*:" + ARole + ":" + APassword + "\n";
  }

  // Runs the fixture's script (halt, resume).
  void Script(const std::string& ACommand) const {
    const TCommandResult R = RunCommand("bash " + Quoted(std::string(EEB_SOURCE_DIR) + "/tests/support/pg_cluster.sh") +
                                        " " + ACommand + " " + Quoted(FState));
    ASSERT_EQ(R.ExitCode, 0) << R.Output;
  }

  std::string Socket, Port, Ca, OtherCa;

private:
  // The cluster writes Linux paths; under Wine the same file is on drive Z:.
  static std::string OnThisSystem(const std::string& ALinuxPath) {
    return OnWindows && ALinuxPath.starts_with("/") ? "Z:" + ALinuxPath : ALinuxPath;
  }

  std::string FState, FAdminLine;
  std::map<std::string, std::string> FEnv;
};

// The rows of a test of the register on a server: what the table requires, the court's message and the
// answer's file with the SHA-256 of AXmlBytes.
inline TRegisterRow ServerTestRow(const std::string& AMessageId, const std::string& AXmlFile,
                                  const std::string& AXmlBytes) {
  TRegisterRow R;
  R.CourtMessageId = AMessageId;
  R.CourtFileNumber = "1 C 23/24";
  R.Accepted = true;
  R.ReceiptDate = "2026-11-03";
  R.CreatedAtUtc = "2026-12-16T09:12:00.000Z";
  R.CreatedAtLocal = "2026-12-16T10:12:00.000";
  R.XmlFile = AXmlFile;
  R.XmlSha256 = Sha256Hex(AXmlBytes);
  R.FrontEnd = "kommandozeile";
  return R;
}

// The rights the guide for administrators gives the program's users: rows, no tables.
inline std::string GrantOfTheGuide(const std::string& ARole) {
  return "GRANT SELECT, INSERT, UPDATE, DELETE ON antworten TO " + ARole + "; GRANT SELECT ON registerversion TO " +
         ARole;
}

// A register on the cluster for a test of this process: a database of its own made anew, the password
// file in AFolder; "" when no cluster was started for the test.
inline std::string NewServerRegister(const std::string& AFolder) {
  const TPgTestCluster Cluster;
  if (Cluster.Port.empty()) return "";
  Cluster.UsePasswords(AFolder);
  const std::string Database = TPgTestCluster::Name("register");
  Cluster.Admin().Exec("DROP DATABASE IF EXISTS " + Database + " WITH (FORCE)");
  Cluster.Admin().Exec("CREATE DATABASE " + Database);
  return Cluster.Uri("eeb_admin", Database);
}

// A test against the cluster: a fresh folder, the process's password file, a database of its own
// (Database, owned by the superuser) that is dropped afterwards with the test's roles.
class TPgTest : public TTempDirTest {
protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    if (Cluster.Port.empty()) GTEST_SKIP() << "no PostgreSQL cluster (EEB_PG_STATE) for this test";
    Cluster.UsePasswords(Path(""));
    Database = TPgTestCluster::Name("db");
    Cluster.Admin().Exec("DROP DATABASE IF EXISTS " + Database + " WITH (FORCE)");
    Cluster.Admin().Exec("CREATE DATABASE " + Database);
  }
  void TearDown() override {
    if (!Database.empty()) {
      try {
        TPgConnection Admin = Cluster.Admin();
        Admin.Exec("DROP DATABASE IF EXISTS " + Database + " WITH (FORCE)");
        for (const std::string& Role : Roles) Admin.Exec("DROP ROLE IF EXISTS " + Role);
      } catch (const std::exception& E) {
        ADD_FAILURE() << "cleaning up the cluster: " << E.what();
      }
    }
    TTempDirTest::TearDown();
  }

  // A new login role with the password APassword, which the password file gives unless AStored says
  // otherwise ("" for none).
  std::string NewRole(const std::string& AWhat, const std::string& APassword,
                      std::optional<std::string> AStored = std::nullopt) {
    const std::string Role = TPgTestCluster::Name(AWhat);
    TPgConnection Admin = Cluster.Admin();
    Admin.Exec("DROP ROLE IF EXISTS " + Role);
    // CREATE ROLE takes no parameter; the tests' own passwords are plain letters and digits.
    Admin.Exec("CREATE ROLE " + Role + " LOGIN PASSWORD '" + APassword + "'");
    Roles.push_back(Role);
    const std::string Stored = AStored.value_or(APassword);
    if (!Stored.empty()) StoredLines += TPgTestCluster::PasswordLine(Role, Stored);
    Cluster.UsePasswords(Path(""), StoredLines);
    return Role;
  }

  TPgTestCluster Cluster;
  std::string Database;
  std::vector<std::string> Roles;
  std::string StoredLines;
};

}  // namespace eeb::test
