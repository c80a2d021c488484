// The connection waits for the server itself (libpq's asynchronous start), so that its errors arrive
// with the server's SQLSTATE: the failure is then told by its code, in whatever language the server
// and libpq speak.

#include "service/uPgConnection.h"

#include <libpq-fe.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>

namespace eeb {

namespace {

// How long a server is waited for when the address names no connect_timeout.
constexpr std::string_view DefaultConnectTimeoutSeconds = "10";
// libpq waits at least this long whatever connect_timeout says.
constexpr long long ShortestConnectTimeoutSeconds = 2;
constexpr std::size_t SqlStateLength = 5;
// Without a word from the administrator the server must show a trusted certificate for its name; libpq's
// own default (prefer) takes any server, even one that declines TLS. libpq skips TLS on a Unix socket.
constexpr std::string_view DefaultSslMode = "verify-full";

// Completes the phrase "in … ein" in several messages, so a new wording must fit that grammar.
constexpr std::string_view PasswordFiles =
    "Ihre Passwortdatei (~/.pgpass, unter Windows %APPDATA%\\postgresql\\pgpass.conf, oder die in PGPASSFILE "
    "genannte)";

constexpr std::string_view RootCertificateFile =
    "~/.postgresql/root.crt (unter Windows %APPDATA%\\postgresql\\root.crt)";
constexpr std::string_view WhoDecidesTls =
    "Ohne sslmode= in der Adresse verbindet sich das Programm nur verschlüsselt mit einem Server, dessen Zertifikat "
    "es geprüft hat (sslmode=verify-full); anders entscheidet nur die Administration mit sslmode= in der Adresse.";

// libpq allocates the option array, so it has to go back through PQconninfoFree and not through
// delete.
struct TOptionsFree {
  void operator()(PQconninfoOption* AOptions) const { PQconninfoFree(AOptions); }
};
using TOptions = std::unique_ptr<PQconninfoOption, TOptionsFree>;

// The address's parts; null for an address libpq cannot read. libpq's own complaint is not kept: it
// may quote a piece of the address, and so of a password in it.
TOptions ParseAddress(const std::string& AUri) {
  // libpq sets Error only when parsing fails, and the caller then owns it. PQfreemem accepts null,
  // so one call serves both outcomes.
  char* Error = nullptr;
  TOptions Options(PQconninfoParse(AUri.c_str(), &Error));
  PQfreemem(Error);
  return Options;
}

// Walks to the entry with a null keyword that ends the array. A null array, an unknown keyword and
// an option without a value all give an empty view. The view points into the array and must not
// outlive its TOptions.
std::string_view Value(const PQconninfoOption* AOptions, std::string_view AKeyword) {
  for (const PQconninfoOption* O = AOptions; O && O->keyword; ++O)
    if (AKeyword == O->keyword) return O->val ? std::string_view(O->val) : std::string_view();
  return {};
}

// A variable that is set but empty counts as not set.
bool IsSet(const char* AVariable) {
  const char* V = std::getenv(AVariable);
  return V && *V;
}

// Whether the address, the environment or a service (whose file may name sslmode) decides on TLS.
bool TlsDecidedElsewhere(const PQconninfoOption* AOptions) {
  return !Value(AOptions, "sslmode").empty() || !Value(AOptions, "service").empty() || IsSet("PGSSLMODE") ||
         IsSet("PGSERVICE");
}

// Percent-encodes what a URI's part may not hold as it is.
std::string Encoded(std::string_view AText, std::string_view AKeep) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string R;
  for (const char C : AText) {
    // As a signed char, a byte above 0x7F would be negative and the shift would index in front of
    // Hex. The bytes C3 BC of "ü" become "%C3%BC".
    const auto U = static_cast<unsigned char>(C);
    if ((U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || (U >= '0' && U <= '9') ||
        std::string_view("-._~").find(C) != std::string_view::npos || AKeep.find(C) != std::string_view::npos) {
      R += C;
    } else {
      R += '%';
      R += Hex[U >> 4];
      R += Hex[U & 0xF];
    }
  }
  return R;
}

std::string DisplayOf(const PQconninfoOption* AOptions) {
  const std::string_view User = Value(AOptions, "user"), Host = Value(AOptions, "host"), Port = Value(AOptions, "port"),
                         Database = Value(AOptions, "dbname");
  // A socket's folder does not fit where a host name goes.
  const bool HostInQuery = Host.find('/') != std::string_view::npos;
  std::string R = "postgresql://";
  if (!User.empty()) R += Encoded(User, "") + "@";
  if (!HostInQuery) R += Encoded(Host, ",:[]");
  if (!Port.empty()) R += ":" + Encoded(Port, ",");
  if (!Database.empty()) R += "/" + Encoded(Database, "");
  char Separator = '?';
  for (const PQconninfoOption* O = AOptions; O && O->keyword; ++O) {
    const std::string_view Keyword = O->keyword;
    if (!O->val || Keyword == "password" || Keyword == "user" || Keyword == "port" || Keyword == "dbname" ||
        (Keyword == "host" && !HostInQuery))
      continue;
    R += Separator + std::string(Keyword) + "=" + Encoded(O->val, "/,:");
    Separator = '&';
  }
  return R;
}

// The SQLSTATE in a message of verbose libpq ("FATAL:  28P01: …"), "" for none.
std::string SqlStateIn(std::string_view AMessage) {
  // Tries each ":  " in turn, because the first one need not stand before a code. In "FATAL:
  // 28P01: …" the rest starts with 28P01 and has ": " at positions 5 and 6, so it matches; "FATAL:
  // the database …" fails there.
  for (std::size_t At = AMessage.find(":  "); At != std::string_view::npos; At = AMessage.find(":  ", At + 1)) {
    const std::string_view Rest = AMessage.substr(At + 3);
    // The size is tested first because substr throws when it starts behind the end of the text.
    if (Rest.size() <= SqlStateLength + 1 || Rest.substr(SqlStateLength, 2) != ": ") continue;
    bool Code = true;
    for (std::size_t I = 0; I < SqlStateLength; ++I)
      Code = Code && ((Rest[I] >= '0' && Rest[I] <= '9') || (Rest[I] >= 'A' && Rest[I] <= 'Z'));
    if (Code) return std::string(Rest.substr(0, SqlStateLength));
  }
  return {};
}

// libpq's message as one line: its first, without the severity and code in front.
std::string Detail(std::string_view AMessage) {
  // "FATAL:  28P01: password authentication failed" followed by further lines becomes "password
  // authentication failed". A message without ":  " keeps its whole first line.
  std::string_view Line = AMessage.substr(0, AMessage.find('\n'));
  const std::size_t Fatal = Line.find(":  ");
  if (Fatal != std::string_view::npos) Line = Line.substr(Fatal + 3);
  const std::string State = SqlStateIn(AMessage);
  // The state was looked for in the whole message and may come from a later line, so it is cut off
  // only where this line begins with it.
  if (!State.empty() && Line.substr(0, SqlStateLength) == State) Line = Line.substr(SqlStateLength + 2);
  while (!Line.empty() && (Line.back() == ' ' || Line.back() == '\r')) Line.remove_suffix(1);
  return std::string(Line);
}

// The comparison is case-sensitive, and one word found is enough.
bool Mentions(std::string_view AText, std::initializer_list<std::string_view> AWords) {
  for (const std::string_view W : AWords)
    if (AText.find(W) != std::string_view::npos) return true;
  return false;
}

std::string Quoted(std::string_view AText) { return "„" + std::string(AText) + "“"; }

// Chooses message and failure kind by SQLSTATE, from specific codes to the general fallback.
// AWhenUnknown counts only when no earlier test matched: an empty state is reported as unreachable
// while connecting (sfUnreachable), but as a declined request when a statement failed (sfOther).
EServerError Failure(const std::string& ADisplay, std::string_view AUser, const std::string& AState,
                     std::string_view AMessage, TServerFailure AWhenUnknown) {
  const std::string Server = "Der Registerserver " + ADisplay;
  const std::string DetailText = Detail(AMessage);
  if (AState == "28P01")
    return {"Die Anmeldung am Registerserver " + ADisplay +
                " ist gescheitert: Benutzername oder Passwort stimmen nicht. Tragen Sie das richtige Passwort in " +
                std::string(PasswordFiles) + " ein.",
            TServerFailure::sfPassword, AState};
  // The prefix takes in the whole 42P group, so 42P01, an undefined table, is also reported as
  // missing rights.
  if (AState == "42501" || AState == "28000" || AState.starts_with("42P"))
    return {"Der Benutzer " + Quoted(AUser) + " hat auf dem Registerserver " + ADisplay +
                " nicht die nötigen Rechte (" + DetailText +
                "). Bitten Sie die Administration, die Rechte nach der Anleitung für den Registerserver zu vergeben.",
            TServerFailure::sfRights, AState};
  if (AState == "3D000")
    return {"Auf dem Registerserver " + ADisplay +
                " gibt es die genannte Datenbank nicht. Prüfen Sie die Adresse oder lassen Sie die Datenbank von der "
                "Administration einrichten.",
            TServerFailure::sfNoDatabase, AState};
  // Class 08 and the server shutting down: the connection is gone.
  if (AState.starts_with("08") || AState == "57P01" || AState == "57P02")
    return {"Die Verbindung zum Registerserver " + ADisplay + " ist abgebrochen (" + DetailText +
                "). Prüfen Sie die Netzwerkverbindung und versuchen Sie es erneut.",
            TServerFailure::sfLost, AState};
  // 57P03 (not accepting connections now) and 53300 (too many connections) come from a server that
  // does answer, but the user can do the same about them as about one that does not.
  if (AState == "57P03" || AState == "53300" || AWhenUnknown == TServerFailure::sfUnreachable)
    return {Server + " ist nicht erreichbar (" + DetailText +
                "). Prüfen Sie die Netzwerkverbindung und die Adresse, oder fragen Sie die Administration, ob der "
                "Server läuft.",
            TServerFailure::sfUnreachable, AState};
  return {Server + " hat die Anfrage abgelehnt (" + DetailText + ").", AWhenUnknown, AState};
}

// Waits until the socket can be read (or written); false when the deadline passed.
bool WaitFor(int ASocket, bool AWrite, std::chrono::steady_clock::time_point ADeadline) {
  const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(ADeadline - std::chrono::steady_clock::now());
  // poll takes a negative timeout as waiting without end, so a deadline already passed must be
  // caught here.
  if (Left.count() <= 0) return false;
#ifdef _WIN32
  WSAPOLLFD P{static_cast<SOCKET>(ASocket), static_cast<SHORT>(AWrite ? POLLWRNORM : POLLRDNORM), 0};
  // An error is -1 and so counts as ready, as in the branch below; the caller's next PQconnectPoll
  // then meets the failure itself.
  return WSAPoll(&P, 1, static_cast<INT>(Left.count())) != 0;
#else
  pollfd P{ASocket, static_cast<short>(AWrite ? POLLOUT : POLLIN), 0};
  // A signal interrupts poll with EINTR, which is neither readiness nor a timeout, so the call is
  // repeated.
  int Rc;
  do Rc = poll(&P, 1, static_cast<int>(Left.count()));
  while (Rc < 0 && errno == EINTR);
  return Rc != 0;
#endif
}

}  // namespace

// Only parses and contacts no server, so it can also be used to check an address before
// connecting.
std::string ServerDisplay(const std::string& AUri) {
  const TOptions Options = ParseAddress(AUri);
  if (!Options)
    throw EServerError(
        "Die Adresse des Registers ist keine gültige PostgreSQL-Adresse (etwa "
        "postgresql://benutzer@server/datenbank?sslmode=verify-full).",
        TServerFailure::sfAddress);
  return DisplayOf(Options.get());
}

// PQclear ignores null, which is what a moved-from result holds.
TPgResult::~TPgResult() { PQclear(FResult); }
int TPgResult::Rows() const { return PQntuples(FResult); }
// For a statement that reports no row count libpq returns an empty string, which becomes 0 here.
std::int64_t TPgResult::Affected() const { return std::strtoll(PQcmdTuples(FResult), nullptr, 10); }
// An SQL NULL comes back as an empty string, and as 0 from Int; only IsNull tells it from a real
// empty value.
std::string TPgResult::Text(int ARow, int AColumn) const {
  return std::string(PQgetvalue(FResult, ARow, AColumn), static_cast<std::size_t>(PQgetlength(FResult, ARow, AColumn)));
}
std::int64_t TPgResult::Int(int ARow, int AColumn) const {
  return std::strtoll(PQgetvalue(FResult, ARow, AColumn), nullptr, 10);
}
bool TPgResult::IsNull(int ARow, int AColumn) const { return PQgetisnull(FResult, ARow, AColumn) != 0; }

// Refuses an address with a password, starts the connection, drives it until it stands, fails or
// runs out of time, and turns a failure into an EServerError. FDisplay is initialised first, and
// ServerDisplay throws for an unreadable address, so the parse below works on one that libpq has
// already accepted. On return the connection is open.
TPgConnection::TPgConnection(const std::string& AUri) : FDisplay(ServerDisplay(AUri)) {
  const TOptions Options = ParseAddress(AUri);
  if (!Value(Options.get(), "password").empty())
    throw EServerError("Die Adresse des Registerservers " + FDisplay +
                           " enthält ein Passwort. Dort wird keines angenommen, damit es in keiner Befehlszeile, "
                           "Einstellung oder Meldung erscheint: tragen Sie es in " +
                           std::string(PasswordFiles) + " ein und nennen Sie die Adresse ohne Passwort.",
                       TServerFailure::sfAddress);
  // Keywords before dbname are defaults the address may override. They also override the environment
  // and a service file, so the safe TLS default only goes in when neither of them names one.
  const std::string Timeout(DefaultConnectTimeoutSeconds);
  // Keywords and Values are parallel arrays: each entry needs its partner at the same index, and
  // both end with null.
  std::vector<const char*> Keywords = {"connect_timeout", "fallback_application_name"};
  std::vector<const char*> Values = {Timeout.c_str(), "tandor_eeb"};
  if (!TlsDecidedElsewhere(Options.get())) {
    Keywords.push_back("sslmode");
    // data() serves as a C string here only because the view covers a whole literal, which ends in
    // a zero byte.
    Values.push_back(DefaultSslMode.data());
  }
  Keywords.insert(Keywords.end(), {"dbname", nullptr});
  Values.insert(Values.end(), {AUri.c_str(), nullptr});
  // The final 1 makes libpq expand the address passed as dbname into its parts; with 0 it would be
  // taken as a database name.
  FConn = PQconnectStartParams(Keywords.data(), Values.data(), 1);
  // Null means only that memory ran out. Other failures show in PQstatus, which the loop below
  // checks before it waits.
  if (!FConn) throw EServerError("Für die Verbindung zum Registerserver fehlt der Speicher.", TServerFailure::sfOther);
  // A failed connection leaves no result whose fields could be asked for the SQLSTATE, so the code
  // has to be in the message text, where SqlStateIn finds it.
  PQsetErrorVerbosity(FConn, PQERRORS_VERBOSE);
  // The server's notices (e.g. "does not exist, skipping") are no concern of the user's.
  PQsetNoticeProcessor(
      FConn, [](void*, const char*) {}, nullptr);

  // These are the settings in effect, with address, environment and service file merged, so
  // timeout and sslmode are read from here and not from the address alone.
  TOptions Effective(PQconninfo(FConn));
  const std::string Given(Value(Effective.get(), "connect_timeout"));
  const std::string Seconds = Given.empty() ? std::string(DefaultConnectTimeoutSeconds) : Given;
  // libpq does not apply connect_timeout to a connection driven by PQconnectPoll, so the limit is
  // kept here. A value of 1 waits 2 seconds, a value of 30 waits 30. It is one deadline for the
  // whole attempt, not for each step.
  const auto Deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(std::max(ShortestConnectTimeoutSeconds, std::atoll(Seconds.c_str())));
  const std::string SslMode(Value(Effective.get(), "sslmode"));

  // libpq asks that the first wait be for writing, before PQconnectPoll has been called at all.
  PostgresPollingStatusType Poll = PGRES_POLLING_WRITING;
  bool TimedOut = false;
  while (PQstatus(FConn) != CONNECTION_BAD && Poll != PGRES_POLLING_OK && Poll != PGRES_POLLING_FAILED) {
    // The socket is asked for in each round because libpq may open another one, for instance when
    // it goes on to the next host.
    if (!WaitFor(PQsocket(FConn), Poll == PGRES_POLLING_WRITING, Deadline)) {
      TimedOut = true;
      break;
    }
    Poll = PQconnectPoll(FConn);
  }
  if (!TimedOut && PQstatus(FConn) == CONNECTION_OK) {
    // From here on failures are read from a result's fields in Checked, so messages no longer need
    // the code in their text.
    PQsetErrorVerbosity(FConn, PQERRORS_DEFAULT);
    return;
  }

  // Message, user and password state are copied before PQfinish, which frees the memory that
  // PQerrorMessage points into.
  const std::string Message = TimedOut ? "Zeitüberschreitung beim Verbindungsaufbau" : PQerrorMessage(FConn);
  const std::string User(Value(Effective.get(), "user"));
  const bool NeedsPassword = PQconnectionNeedsPassword(FConn) != 0;
  // A constructor that throws runs no destructor, so the connection must be closed here, ahead of
  // every throw below.
  PQfinish(FConn);
  FConn = nullptr;
  const std::string State = TimedOut ? "" : SqlStateIn(Message);
  // No state means that libpq had no password to send. A wrong one is turned down by the server
  // with 28P01, which Failure handles.
  if (NeedsPassword && State.empty())
    throw EServerError("Der Registerserver " + FDisplay + " verlangt für den Benutzer " + Quoted(User) +
                           " ein Passwort, es ist aber keines hinterlegt. Tragen Sie es in " +
                           std::string(PasswordFiles) + " ein; auf der Befehlszeile wird keines angenommen.",
                       TServerFailure::sfPassword);
  // libpq's own words on the certificate and on a server without TLS, English or translated.
  if (State.empty() && SslMode.starts_with("verify") && Mentions(Message, {"certificate", "Zertifikat"}))
    throw EServerError("Dem Zertifikat des Registerservers " + FDisplay +
                           " wird nicht vertraut: hier ist keine Stelle hinterlegt, die es ausgestellt hat, oder es "
                           "lautet auf einen anderen Servernamen (" +
                           Detail(Message) + "). Legen Sie das Zertifikat der ausstellenden Stelle als " +
                           std::string(RootCertificateFile) +
                           " ab (oder nennen Sie es mit sslrootcert=) und verbinden Sie sich mit dem Namen, auf den "
                           "das Zertifikat lautet; fragen Sie im Zweifel die Administration. " +
                           std::string(WhoDecidesTls),
                       TServerFailure::sfCertificate);
  // This test also covers "require", which insists on TLS without checking the certificate against
  // a name; weaker modes may go on without TLS.
  if (State.empty() && (SslMode == "require" || SslMode.starts_with("verify")) &&
      Mentions(Message, {"does not support SSL", "unterstützt kein SSL"}))
    throw EServerError("Der Registerserver " + FDisplay + " bietet keine verschlüsselte Verbindung an (" +
                           Detail(Message) +
                           "). Bitten Sie die Administration, TLS nach der Anleitung für den Registerserver "
                           "einzurichten. " +
                           std::string(WhoDecidesTls),
                       TServerFailure::sfCertificate);
  // A refused connection, an unknown host or a timeout carries no state and ends up as
  // unreachable.
  throw Failure(FDisplay, User, State, Message, TServerFailure::sfUnreachable);
}

TPgConnection::~TPgConnection() { PQfinish(FConn); }

std::string TPgConnection::User() const { return PQuser(FConn); }

// Tells what libpq noticed last and sends nothing: a connection that broke while idle still counts
// as open until the next statement fails.
bool TPgConnection::IsOpen() const { return PQstatus(FConn) == CONNECTION_OK; }

// The null arrays leave the parameter types to the server and mark all values as text; the final 0
// asks for text results. The pointers refer to AParams, which outlives the call. No entry is ever
// null, so an empty string arrives as an empty string and not as SQL NULL.
TPgResult TPgConnection::Exec(std::string_view ASql, const std::vector<std::string>& AParams) {
  std::vector<const char*> Values;
  Values.reserve(AParams.size());
  for (const std::string& P : AParams) Values.push_back(P.c_str());
  // libpq needs a terminating zero byte, which a string_view does not promise.
  const std::string Sql(ASql);
  return Checked(
      PQexecParams(FConn, Sql.c_str(), static_cast<int>(Values.size()), nullptr, Values.data(), nullptr, nullptr, 0));
}

// PQexec accepts several statements separated by semicolons, which PQexecParams does not. The
// returned result is destroyed at once, and a failure still throws from Checked.
void TPgConnection::ExecScript(std::string_view ASql) { Checked(PQexec(FConn, std::string(ASql).c_str())); }

// Takes ownership of R before anything else, so it is freed on the throwing paths too. R may be
// null when libpq could not produce a result; the message then comes from the connection.
TPgResult TPgConnection::Checked(PGresult* R) {
  TPgResult Result(R);
  const ExecStatusType Status = PQresultStatus(R);
  if (R && (Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK)) return Result;
  // Both pointers lead into R and stay valid because Result lives until the exception has been
  // built.
  const char* State = R ? PQresultErrorField(R, PG_DIAG_SQLSTATE) : nullptr;
  const char* Primary = R ? PQresultErrorField(R, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const std::string Message = Primary ? Primary : PQerrorMessage(FConn);
  // Without a state the server said nothing and libpq itself found the connection gone. 08006 is
  // put in so that Failure takes its branch for a broken connection.
  if (!State && !IsOpen()) throw Failure(FDisplay, User(), "08006", Message, TServerFailure::sfLost);
  throw Failure(FDisplay, User(), State ? State : "", Message, TServerFailure::sfOther);
}

}  // namespace eeb
