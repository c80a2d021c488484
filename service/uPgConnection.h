#pragma once

// A connection to a PostgreSQL server through libpq. The password comes only from libpq's own sources
// (~/.pgpass, PGPASSFILE, a service file, PGPASSWORD), never from the address, and the server is shown
// without it. Every value reaches the server as a bound parameter.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "eeb/uEEBErrors.h"
#include "eeb/uRegister.h"

struct pg_conn;
struct pg_result;

namespace eeb {

// The server as a user may be shown it: the address rebuilt from its parts, without a password.
// Throws EServerError for an address libpq cannot read.
std::string ServerDisplay(const std::string& AUri);

enum class TServerFailure : std::uint8_t {
  sfUnreachable,  // no server answers at the address, or it takes no connections now
  sfPassword,     // wrong user name or password, or none stored
  sfCertificate,  // the server's certificate is not trusted or names another server
  sfRights,       // the role may not connect or do what was asked
  sfNoDatabase,
  sfLost,     // the connection broke off while in use
  sfAddress,  // the address cannot be used as it stands
  sfOther,
};

// The message says it in German, naming the server (without password) and what to do.
class EServerError : public Exception {
public:
  EServerError(const std::string& AMessage, TServerFailure AFailure, std::string ASqlState = {})
      : Exception(AMessage), FFailure(AFailure), FSqlState(std::move(ASqlState)) {}
  TServerFailure Failure() const noexcept { return FFailure; }
  // The server's SQLSTATE, "" when the failure came from no server.
  const std::string& SqlState() const noexcept { return FSqlState; }

private:
  TServerFailure FFailure;
  std::string FSqlState;
};

// The rows of one statement; every value as text.
class TPgResult {
public:
  explicit TPgResult(pg_result* AResult) : FResult(AResult) {}
  TPgResult(TPgResult&& AOther) noexcept : FResult(AOther.FResult) { AOther.FResult = nullptr; }
  TPgResult& operator=(TPgResult&&) = delete;
  TPgResult(const TPgResult&) = delete;
  ~TPgResult();
  int Rows() const;
  // How many rows an INSERT, UPDATE or DELETE touched.
  std::int64_t Affected() const;
  std::string Text(int ARow, int AColumn) const;
  std::int64_t Int(int ARow, int AColumn) const;
  bool IsNull(int ARow, int AColumn) const;

private:
  pg_result* FResult;
};

class TPgConnection {
public:
  // Connects to the server at AUri (a postgresql:// address without password). Unless the address,
  // PGSSLMODE or a service names an sslmode, the server must show a trusted certificate for its name
  // (verify-full). Throws EServerError.
  explicit TPgConnection(const std::string& AUri);
  ~TPgConnection();
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  // The server as it may be shown (ServerDisplay of the address).
  const std::string& Display() const { return FDisplay; }
  // The role connected as.
  std::string User() const;
  // Runs ASql with AParams bound as text to $1, $2 …; the SQL itself is always the program's own.
  // Throws EServerError.
  TPgResult Exec(std::string_view ASql, const std::vector<std::string>& AParams = {});
  // Runs statements of the program's own that take no value (the register's tables).
  void ExecScript(std::string_view ASql);
  // Whether the connection still stands (after a failure it may have broken off).
  bool IsOpen() const;

private:
  TPgResult Checked(pg_result* AResult);
  pg_conn* FConn = nullptr;
  std::string FDisplay;
};

}  // namespace eeb
