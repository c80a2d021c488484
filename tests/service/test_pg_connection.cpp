// The connection to a PostgreSQL server: its address shown without password, each failure told as what
// it is (never with a password), values only as bound parameters. Against the tests' own cluster.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "service/uPgConnection.h"
#include "tests/support/PgTestCluster.h"

namespace eeb::test {
namespace {

using ::testing::HasSubstr;

TEST(ServerAddress, IsTellsServerFromFile) {
  const struct {
    const char* Location;
    bool Server;
  } Cases[] = {
      {"postgresql://sekretariat@db.kanzlei.local/eeb", true},
      {"postgres://db/eeb", true},
      {"/home/anna/.local/share/tandor_eeb/antworten.sqlite", false},
      {"C:\\Users\\anna\\antworten.sqlite", false},
      {"postgresql:antworten.sqlite", false},
      {"", false},
  };
  for (const auto& C : Cases) EXPECT_EQ(IsServerLocation(C.Location), C.Server) << C.Location;
}

TEST(ServerAddress, ShownWithoutPassword) {
  const struct {
    const char* Uri;
    const char* Shown;
  } Cases[] = {
      {"postgresql://sekretariat@db.kanzlei.local/eeb?sslmode=verify-full",
       "postgresql://sekretariat@db.kanzlei.local/eeb?sslmode=verify-full"},
      {"postgresql://sekretariat:Geheim99@db.kanzlei.local:5433/eeb",
       "postgresql://sekretariat@db.kanzlei.local:5433/eeb"},
      {"postgres://db.kanzlei.local/eeb?password=Geheim99", "postgresql://db.kanzlei.local/eeb"},
      {"postgresql://a%40b:Geh%40im99@db/eeb", "postgresql://a%40b@db/eeb"},
      // A socket's folder goes into the query, where its slashes may stand.
      {"postgresql://anna@/eeb?host=/run/postgresql&port=5432&sslmode=disable",
       "postgresql://anna@:5432/eeb?host=/run/postgresql&sslmode=disable"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ServerDisplay(C.Uri), C.Shown) << C.Uri;
}

TEST(ServerAddress, UnreadableAddressNeverQuoted) {
  for (const char* Uri : {"postgresql://anna:Geheim99@db/eeb?unbekannt=1", "postgresql://anna:Geh%zzim99@db/eeb"}) {
    try {
      ServerDisplay(Uri);
      ADD_FAILURE() << Uri << " was read";
    } catch (const EServerError& E) {
      EXPECT_EQ(E.Failure(), TServerFailure::sfAddress);
      EXPECT_EQ(std::string(E.what()).find("Geh"), std::string::npos) << E.what();
    }
  }
}

class PgConnection : public TPgTest {};

// The failure of a connection to AUri, or nullopt when it connected.
std::optional<EServerError> FailureOf(const std::string& AUri) {
  try {
    TPgConnection C(AUri);
    return std::nullopt;
  } catch (const EServerError& E) {
    return E;
  }
}

TEST_F(PgConnection, EachFailureToldWithServerAndNeverThePassword) {
  const std::string Secret = "Richtig4711", Wrong = "Falsch0815";
  const std::string Clerk = NewRole("clerk", Secret);
  const std::string Mistyped = NewRole("mistyped", Secret, Wrong);
  const std::string Unstored = NewRole("unstored", Secret, "");
  const std::string Outsider = NewRole("outsider", Secret);
  Cluster.Admin().Exec("REVOKE CONNECT ON DATABASE " + Database + " FROM PUBLIC");
  Cluster.Admin().Exec("GRANT CONNECT ON DATABASE " + Database + " TO " + Clerk + ", " + Mistyped + ", " + Unstored);
  const std::string Verify = "?sslmode=verify-full&sslrootcert=";

  const struct {
    const char* What;
    std::string Uri;
    TServerFailure Failure;
    const char* Says;
  } Cases[] = {
      {"wrong password", Cluster.Uri(Mistyped, Database), TServerFailure::sfPassword, "Passwort stimmen nicht"},
      {"no password stored", Cluster.Uri(Unstored, Database), TServerFailure::sfPassword, "keines hinterlegt"},
      {"password in the address",
       "postgresql://" + Clerk + ":" + Secret + "@localhost:" + Cluster.Port + "/" + Database,
       TServerFailure::sfAddress, "enthält ein Passwort"},
      {"nobody listens", "postgresql://" + Clerk + "@localhost:1/" + Database + "?connect_timeout=3",
       TServerFailure::sfUnreachable, "nicht erreichbar"},
      {"certificate of another", Cluster.Uri(Clerk, Database, Verify + Cluster.OtherCa, "localhost"),
       TServerFailure::sfCertificate, "nicht vertraut"},
      {"certificate for another name", Cluster.Uri(Clerk, Database, Verify + Cluster.Ca, "127.0.0.1"),
       TServerFailure::sfCertificate, "nicht vertraut"},
      {"no right to connect", Cluster.Uri(Outsider, Database), TServerFailure::sfRights, "nicht die nötigen Rechte"},
      {"no such database", Cluster.Uri(Clerk, Database + "_fehlt"), TServerFailure::sfNoDatabase, "gibt es"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const std::optional<EServerError> E = FailureOf(C.Uri);
    ASSERT_TRUE(E.has_value());
    const std::string Message = E->what();
    EXPECT_EQ(E->Failure(), C.Failure) << Message;
    EXPECT_NE(Message.find(C.Says), std::string::npos) << Message;
    EXPECT_NE(Message.find(ServerDisplay(C.Uri)), std::string::npos) << Message;
    for (const std::string& Password : {Secret, Wrong}) EXPECT_EQ(Message.find(Password), std::string::npos) << Message;
  }
}

TEST_F(PgConnection, PasswordFromEnvironmentAndVerifiedCertificate) {
  const std::string Clerk = NewRole("clerk", "Umgebung2027", "");
  SetEnvironment("PGPASSWORD", "Umgebung2027");
  TPgConnection C(Cluster.Uri(Clerk, Database, "?sslmode=verify-full&sslrootcert=" + Cluster.Ca, "localhost"));
  SetEnvironment("PGPASSWORD", nullptr);
  EXPECT_EQ(C.User(), Clerk);
  EXPECT_EQ(C.Exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").Text(0, 0), "t");
  EXPECT_EQ(C.Display().find("Umgebung2027"), std::string::npos);
}

// Unless the address, PGSSLMODE or a service says otherwise, a server over TCP must show a certificate
// the program trusts for its name; a Unix socket has no TLS and keeps working.
TEST_F(PgConnection, WithoutSslmodeTheServersCertificateIsVerified) {
  const std::string Clerk = NewRole("clerk", "Pruefen2027");
  const char* Home = std::getenv("HOME");
  const std::string OldHome = Home ? Home : "";
  SetEnvironment("HOME", Path("").c_str());  // no ~/.postgresql/root.crt
  WriteBytes(Path("pg_service.conf"), "[register]\nsslmode=disable\n");
  SetEnvironment("PGSERVICEFILE", Path("pg_service.conf").c_str());
  const std::string Tcp = Cluster.Uri(Clerk, Database, "", "localhost");
  const auto TcpWith = [&](const std::string& AQuery) { return Cluster.Uri(Clerk, Database, AQuery, "localhost"); };
  const std::string Tls = "SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()";

  const struct {
    const char* What;
    std::string Uri;
    const char* Variable;  // set for this case only
    const char* Value;
    std::optional<std::string> Tls;  // "t" or "f" when it connects
  } Cases[] = {
      {"no root certificate", Tcp, nullptr, nullptr, std::nullopt},
      {"another's root certificate", TcpWith("?sslrootcert=" + Cluster.OtherCa), nullptr, nullptr, std::nullopt},
      {"the server's root certificate", TcpWith("?sslrootcert=" + Cluster.Ca), nullptr, nullptr, "t"},
      {"PGSSLMODE", Tcp, "PGSSLMODE", "disable", "f"},
      {"sslmode in the address", TcpWith("?sslmode=require"), nullptr, nullptr, "t"},
      {"address over PGSSLMODE", TcpWith("?sslmode=require"), "PGSSLMODE", "disable", "t"},
      {"service in the address", TcpWith("?service=register"), nullptr, nullptr, "f"},
      {"PGSERVICE", Tcp, "PGSERVICE", "register", "f"},
      {"Unix socket", OnWindows ? "" : Cluster.Uri(Clerk, Database), nullptr, nullptr, "f"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    if (C.Uri.empty()) continue;  // Wine has no Unix socket
    if (C.Variable) SetEnvironment(C.Variable, C.Value);
    if (C.Tls) {
      try {
        TPgConnection Connection(C.Uri);
        EXPECT_EQ(Connection.Exec(Tls).Text(0, 0), *C.Tls);
      } catch (const EServerError& E) {
        ADD_FAILURE() << E.what();
      }
    } else {
      const std::optional<EServerError> E = FailureOf(C.Uri);
      ASSERT_TRUE(E.has_value());
      EXPECT_EQ(E->Failure(), TServerFailure::sfCertificate) << E->what();
      EXPECT_THAT(E->what(), HasSubstr("wird nicht vertraut"));
      EXPECT_THAT(E->what(), HasSubstr("sslmode= in der Adresse"));
      EXPECT_THAT(E->what(), HasSubstr(ServerDisplay(C.Uri)));
    }
    if (C.Variable) SetEnvironment(C.Variable, nullptr);
  }
  // The later tests of this process read the user's own files again.
  SetEnvironment("PGSERVICEFILE", nullptr);
  SetEnvironment("HOME", Home ? OldHome.c_str() : nullptr);
}

#ifdef _WIN32
// The service file for every user of a Windows machine lies where only administrators may write, as
// the build sets it; libpq's own default, C:\usr\local\pgsql\etc, any user may create, and a service
// there could send the program to another server without TLS. (Debian's libpq reads /etc/postgresql-common.)
TEST_F(PgConnection, TheMachinesServiceFileIsReadOnlyFromTheAdministratorsFolder) {
  const std::string Clerk = NewRole("clerk", "Dienst2027");
  SetEnvironment("PGSERVICEFILE", nullptr);  // the user has none in a fresh prefix
  const std::string Server = "host=localhost\nport=" + Cluster.Port + "\ndbname=" + Database + "\nuser=" + Clerk;
  const std::string Planted = "C:/usr/local/pgsql/etc/pg_service.conf";
  const std::string Office = "C:/Program Files/Common Files/postgresql/pg_service.conf";
  WriteBytes(Planted, "[eeb_fremd]\n" + Server + "\nsslmode=disable\n");
  WriteBytes(Office, "[eeb_amt]\n" + Server + "\nsslmode=verify-full\nsslrootcert=" + Cluster.Ca + "\n");

  // A program started from the Start menu works on drive C, where a folder without drive leads.
  std::filesystem::path WorkingFolder = std::filesystem::current_path();
  std::filesystem::current_path("C:/");
  EXPECT_TRUE(FailureOf("postgresql://?service=eeb_fremd").has_value()) << "a service from a folder anyone may make";
  std::filesystem::current_path(WorkingFolder);
  try {
    TPgConnection C("postgresql://?service=eeb_amt");
    EXPECT_EQ(C.User(), Clerk);
  } catch (const EServerError& E) {
    ADD_FAILURE() << E.what();
  }
  std::filesystem::remove(NativePath(Planted));
  std::filesystem::remove(NativePath(Office));
}
#endif

#ifndef _WIN32
// A server on localhost that declines every request for TLS, as PostgreSQL does with ssl = off.
class TServerWithoutTls {
public:
  TServerWithoutTls() : FSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof A;
    if (bind(FSocket, reinterpret_cast<sockaddr*>(&A), Length) != 0 || listen(FSocket, 1) != 0 ||
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &Length) != 0)
      return;
    Port = std::to_string(ntohs(A.sin_port));
    FThread = std::thread([this] {
      constexpr std::size_t SslRequestLength = 8;
      for (int C; (C = accept(FSocket, nullptr, nullptr)) >= 0; close(C)) {
        char Request[SslRequestLength];
        if (recv(C, Request, sizeof Request, MSG_WAITALL) == static_cast<ssize_t>(sizeof Request)) send(C, "N", 1, 0);
        while (recv(C, Request, sizeof Request, 0) > 0) {
        }
      }
    });
  }
  ~TServerWithoutTls() {
    shutdown(FSocket, SHUT_RDWR);  // ends the wait in accept
    if (FThread.joinable()) FThread.join();
    close(FSocket);
  }
  TServerWithoutTls(const TServerWithoutTls&) = delete;
  TServerWithoutTls& operator=(const TServerWithoutTls&) = delete;

  std::string Port;

private:
  int FSocket;
  std::thread FThread;
};

TEST(ServerWithoutTls, RefusedWhenTheAddressAsksForTlsOrSaysNothing) {
  const TServerWithoutTls Server;
  ASSERT_FALSE(Server.Port.empty());
  for (const std::string Query : {"", "?sslmode=require"}) {
    const std::string Uri = "postgresql://anna@localhost:" + Server.Port + "/eeb" + Query;
    const std::optional<EServerError> E = FailureOf(Uri);
    ASSERT_TRUE(E.has_value()) << Uri;
    EXPECT_EQ(E->Failure(), TServerFailure::sfCertificate) << E->what();
    EXPECT_THAT(E->what(), HasSubstr("bietet keine verschlüsselte Verbindung an"));
    EXPECT_THAT(E->what(), HasSubstr(ServerDisplay(Uri)));
  }
}
#endif

TEST_F(PgConnection, ValuesAreParametersNeverSql) {
  TPgConnection C = Cluster.Admin(Database);
  C.Exec("CREATE TABLE t (v text)");
  const std::vector<std::string> Values = {"x'); DROP TABLE t; --", "$1 \\' \"", "„Müller“ ./. ß – 1 C 23/24", ""};
  for (const std::string& V : Values) C.Exec("INSERT INTO t (v) VALUES ($1)", {V});
  const TPgResult R = C.Exec("SELECT v FROM t WHERE v = ANY(ARRAY[$1, $2, $3, $4]) ORDER BY v", Values);
  ASSERT_EQ(R.Rows(), 4);
  std::vector<std::string> Back;
  for (int I = 0; I < R.Rows(); ++I) Back.push_back(R.Text(I, 0));
  std::vector<std::string> Sorted = Values;
  std::sort(Sorted.begin(), Sorted.end());
  EXPECT_EQ(Back, Sorted);
  EXPECT_EQ(C.Exec("UPDATE t SET v = v WHERE v <> $1", {""}).Affected(), 3);
}

TEST_F(PgConnection, StatementFailuresTold) {
  const std::string Reader = NewRole("reader", "Lesen2027");
  Cluster.Admin(Database).Exec("CREATE TABLE geheim (v text)");
  TPgConnection C(Cluster.Uri(Reader, Database));
  try {
    C.Exec("INSERT INTO geheim (v) VALUES ($1)", {"x"});
    ADD_FAILURE() << "written without the right";
  } catch (const EServerError& E) {
    EXPECT_EQ(E.Failure(), TServerFailure::sfRights) << E.what();
    EXPECT_EQ(E.SqlState(), "42501");
    EXPECT_NE(std::string(E.what()).find(Reader), std::string::npos) << E.what();
  }
  // The server ends the connection, as when it stops.
  const std::string Pid = C.Exec("SELECT pg_backend_pid()").Text(0, 0);
  Cluster.Admin().Exec("SELECT pg_terminate_backend($1::int)", {Pid});
  try {
    C.Exec("SELECT 1");
    ADD_FAILURE() << "the ended connection answered";
  } catch (const EServerError& E) {
    EXPECT_EQ(E.Failure(), TServerFailure::sfLost) << E.what();
    EXPECT_FALSE(C.IsOpen());
  }
}

}  // namespace
}  // namespace eeb::test
