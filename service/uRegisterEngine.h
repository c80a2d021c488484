#pragma once

// What an engine of the register offers beyond the interface every user sees.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "eeb/uRegister.h"

namespace eeb {

class TRegisterEngine : public TRegister {
public:
  // Decides each row left being written by a writer that ended; nothing while a writer is at work.
  virtual void SettleUnfinished(const std::function<TSettled(const TRegisterRow&)>& ADecide) = 0;
};

// What every engine stores alike: the columns after id, state and replaced-by, in the order of
// TRegisterRow, and the decision's values.
inline constexpr std::string_view RegisterRowColumns =
    "nachricht_des_gerichts, gericht_code, gericht_name, aktenzeichen_gericht, aktenzeichen_eigen, kurzrubrum, "
    "datei_gericht, datei_gericht_sha256, entscheidung, empfangsdatum, grund_code, grund_text, "
    "abweichender_empfaenger, eigene_nachrichten_id, erstellt_am, erstellt_am_ortszeit, antwort_datei, "
    "antwort_sha256, bericht_datei, bericht_sha256, xjustiz_version, programm_version, oberflaeche";
inline constexpr int RegisterRowColumnCount = 23;
inline constexpr std::string_view AcceptedId = "bestaetigt", RefusedId = "abgelehnt";

// The state stored as RegisterStateId wrote it.
TRegisterState RegisterStateFromId(std::string_view AId);

// The search of a list: " AND (column LIKE ALike … OR …)" over the columns a search looks in, with ALike
// the engine's LIKE and its parameter, which holds SearchPattern's result ("\" escapes).
std::string RegisterSearchCondition(std::string_view ALike);
// A pattern that finds AText as it is: %, _ and the escape character lose their meaning.
std::string SearchPattern(std::string_view AText);


std::string NewerRegisterMessage(const std::string& ALocation, long long AVersion);

std::unique_ptr<TRegisterEngine> OpenSqliteRegister(const std::string& APath);
// The register on a PostgreSQL server (a postgresql:// address); built where libpq is found.
std::unique_ptr<TRegisterEngine> OpenServerRegister(const std::string& AUri);

}  // namespace eeb
