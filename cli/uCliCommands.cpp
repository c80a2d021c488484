#include "cli/uCliCommands.h"

#include <algorithm>

#include "cli/uCliPrint.h"
#include "cli/uCliRun.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uText.h"
#include "eeb/uVersion.h"

namespace eeb::cli {

namespace {

// Where an option's help starts, counted from the line's start.
constexpr std::size_t HelpColumn = 24;
constexpr std::string_view Indent = "  ";

std::string OptionLines(std::string_view ALeft, std::string_view AHelp) {
  std::string R = std::string(Indent) + std::string(ALeft);
  const std::size_t Width = Utf8Length(R);  // "…" is one character, three bytes
  R.append(Width < HelpColumn ? HelpColumn - Width : 1, ' ');
  for (const char C : AHelp) R += C == '\n' ? "\n" + std::string(HelpColumn, ' ') : std::string(1, C);
  return R + "\n";
}

std::string OptionHelp(const TOption& AOption) {
  const std::string Left =
      std::string(AOption.Name) + (AOption.ValueName.empty() ? "" : " " + std::string(AOption.ValueName));
  return OptionLines(Left, AOption.Help);
}

std::string SynopsisLines(const TCommandEntry& ACommand) {
  std::string R;
  for (const std::string_view Line : ACommand.Synopsis)
    // A line that starts with a blank continues the one before.
    R += std::string(Indent) +
         (Line.starts_with(' ') ? std::string(ProgramName.size(), ' ') : std::string(ProgramName) + " ") +
         std::string(Line) + "\n";
  return R;
}

// The lines every help ends its options with.
std::string CommonOptionLines() {
  return OptionLines("-h, --help", "diese Hilfe") + OptionLines("--version", "die Versionsnummer") +
         OptionLines("--", "alle weiteren Argumente sind Dateien");
}

const std::string StatusLines =
    "Rückgabewert:\n"
    "  0  jede Anforderung beantwortet (show: jede Datei gelesen); eine doppelte Datei zählt wie\n"
    "     die erste mit derselben Nachricht\n"
    "  1  mindestens eine nicht beantwortet (nicht gelesen)\n"
    "  2  falscher Aufruf; nichts wurde gelesen oder geschrieben\n"
    "  3  das Ergebnis konnte nicht auf die Standardausgabe geschrieben werden\n";

// A repeat of a court's message shares the fate of the file that stands for it.
int StatusOf(const std::vector<TCliResult>& AResults) {
  for (const TCliResult& R : AResults)
    if (!R.Ok() && !R.IsRepeat()) return ExitSomeNotAnswered;
  return ExitAllAnswered;
}

std::vector<TCliResult> Listed(const TWords& AWords, const TCliContext& AContext) {
  if (AWords.Files.empty()) throw EUsage("Es fehlt die Datei des Gerichts (DATEI oder ORDNER).");
  TRequestList List = ListRequests(AWords.Files);
  for (const std::string& Folder : List.EmptyFolders)
    AContext.Err << ProgramName << ": Im Ordner „" << Folder << "“ liegen keine XML-Dateien.\n";
  return std::move(List.Results);
}

int RunShow(const TWords& AWords, const TCliContext& AContext) {
  std::vector<TCliResult> Results = Listed(AWords, AContext);
  ReadEach(Results);
  if (AWords.Has("--json"))
    AContext.Out << ShowJson(Results);
  else
    PrintShowText(Results, AContext.Out, AContext.Err);
  return StatusOf(Results);
}

int RunAnswer(const TWords& AWords, const TCliContext& AContext, bool AAccepted) {
  if (AWords.Files.empty()) throw EUsage("Es fehlt die Datei des Gerichts (DATEI oder ORDNER).");
  const TAnswerArgs Args = AnswerArgsOf(AWords, AAccepted, AContext.Today);
  std::vector<TCliResult> Results = Listed(AWords, AContext);
  TBatchRegister Register = OpenBatchRegister(Args);
  AnswerEach(Results, Args, AContext.Today, Register);
  const std::string RegisterFile = Register.Register ? Register.Register->Location() : std::string();
  if (Args.Json)
    AContext.Out << AnswersJson(Results, Args, RegisterFile);
  else
    PrintAnswersText(Results, Args, RegisterFile, AContext.Out, AContext.Err);
  return StatusOf(Results);
}

int RunConfirm(const TWords& AWords, const TCliContext& AContext) { return RunAnswer(AWords, AContext, true); }
int RunRefuse(const TWords& AWords, const TCliContext& AContext) { return RunAnswer(AWords, AContext, false); }

const std::vector<std::string_view> AnswerOptions = {
    "-o",      "--output-dir",    "--no-pdf",   "--deviating-recipient", "--yes",
    "--allow", "--skip-answered", "--register", "--no-register",         "--json"};

std::vector<std::string_view> With(std::vector<std::string_view> AFirst, const std::vector<std::string_view>& AThen) {
  AFirst.insert(AFirst.end(), AThen.begin(), AThen.end());
  return AFirst;
}

std::string CommandNames() {
  std::string R;
  for (const TCommandEntry& C : CommandTable()) R += (R.empty() ? "" : ", ") + std::string(C.Name);
  return R;
}

}  // namespace

const std::vector<TCommandEntry>& CommandTable() {
  static const std::vector<TCommandEntry> Table = {
      {"show",
       "zeigt, was jede Nachricht anfordert: Gericht, Aktenzeichen, Dokumente",
       {"show [--json] DATEI…"},
       {"--json"},
       "",
       RunShow},
      {"confirm",
       "bestätigt den Empfang zum Empfangsdatum",
       {"confirm --date DATUM DATEI… (-o AUSGABE | --output-dir ORDNER) [OPTIONEN]"},
       With({"--date"}, AnswerOptions),
       "",
       RunConfirm},
      {"refuse",
       "lehnt das Empfangsbekenntnis mit einem Grund ab",
       {"refuse --reason CODE [--text TEXT | --text-file PFAD] DATEI…",
        " (-o AUSGABE | --output-dir ORDNER) [OPTIONEN]"},
       With({"--reason", "--text", "--text-file"}, AnswerOptions),
       "",
       RunRefuse},
  };
  return Table;
}

const TCommandEntry* FindCommand(std::string_view AName) {
  for (const TCommandEntry& C : CommandTable())
    if (C.Name == AName) return &C;
  return nullptr;
}

std::string HelpText() {
  std::string Usage, Commands, Options;
  for (const TCommandEntry& C : CommandTable()) {
    Usage += SynopsisLines(C);
    Commands += OptionLines(C.Name, C.Summary);
  }
  for (const TOption& O : OptionTable()) Options += OptionHelp(O);
  std::string Unlisted;
  for (const TRefusalReason& R : RefusalReasons)
    if (!R.InXJustizList) Unlisted += (Unlisted.empty() ? "" : ", ") + std::string(R.Code);
  return "Aufruf:\n" + Usage + std::string(Indent) + std::string(ProgramName) +
         " BEFEHL --help\n"
         "\n"
         "Beantwortet die Anforderung eines elektronischen Empfangsbekenntnisses (eEB) ohne Fenster,\n"
         "mit denselben Prüfungen wie das Programm Tandor eEB. DATEI ist die Nachricht des Gerichts\n"
         "(xjustiz_nachricht.xml); ein ORDNER steht für seine *.xml-Dateien (ohne Unterordner).\n"
         "\n"
         "Befehle:\n" +
         Commands +
         "\n"
         "Optionen:\n" +
         Options + CommonOptionLines() +
         "\n"
         "Ohne --yes wird eine Anforderung mit einer Rückfrage nicht beantwortet; die Rückfrage wird\n"
         "genannt. Für eine Anforderung, die nicht beantwortet wird, wird nichts geschrieben.\n"
         "Enthalten mehrere Dateien dieselbe Nachricht des Gerichts (gleiche Nachrichten-ID), wird sie\n"
         "einmal beantwortet, mit der ersten Datei; die anderen werden als doppelt genannt.\n"
         "\n"
         "Jede Antwort wird in der XJustiz-Version der Anforderung geschrieben, wenn ihr Schema bekannt\n"
         "ist, sonst in der neuesten am Tag gültigen, und vor dem Schreiben gegen das Schema dieser\n"
         "Version geprüft. Einzige Ausnahme:\n"
         "eine Ablehnung mit Grund " +
         Unlisted + ", der nicht in der XJustiz-Codeliste steht, wird mit Code " + std::string(RefusalReasons[0].Code) +
         " an seiner\n"
         "Stelle geprüft; ein Gericht, das gegen das Schema prüft, kann sie zurückweisen.\n"
         "\n"
         "Ergebnisse stehen auf der Standardausgabe, Fehlermeldungen auf der Standardfehlerausgabe.\n"
         "Skripte lesen besser --json: eine Textzeile ist nicht eindeutig, wenn ein Pfad „, “ oder einen\n"
         "Zeilenumbruch enthält.\n"
         "\n" +
         StatusLines;
}

std::string CommandHelpText(const TCommandEntry& ACommand) {
  std::string Options;
  for (const std::string_view Name : ACommand.Options) Options += OptionHelp(*FindOption(Name));
  return "Aufruf:\n" + SynopsisLines(ACommand) + "\n" + std::string(ProgramName) + " " + std::string(ACommand.Name) +
         " " + std::string(ACommand.Summary) + ".\n" +
         (ACommand.Description.empty() ? "" : ACommand.Description + "\n") + "\nOptionen:\n" + Options +
         CommonOptionLines() + "\n" + StatusLines;
}

int RunCommandLine(const std::vector<std::string>& AArgs, const TCliContext& AContext) {
  try {
    const TCommandEntry* Command = AArgs.empty() ? nullptr : FindCommand(AArgs[0]);
    if (AsksFor(AArgs, {"--version"})) {
      AContext.Out << ProgramName << " " << ProgramVersion << "\n";
      return ExitAllAnswered;
    }
    if (!AArgs.empty() && AArgs[0] == "help") {
      const TCommandEntry* Of = AArgs.size() > 1 ? FindCommand(AArgs[1]) : nullptr;
      AContext.Out << (Of ? CommandHelpText(*Of) : HelpText());
      return ExitAllAnswered;
    }
    if (AsksFor(AArgs, {"-h", "--help"})) {
      AContext.Out << (Command ? CommandHelpText(*Command) : HelpText());
      return ExitAllAnswered;
    }
    if (AArgs.empty()) throw EUsage("Es fehlt ein Befehl: " + CommandNames() + ".");
    if (!Command) throw EUsage("Unbekannter Befehl " + Quoted(AArgs[0]) + ". Befehle: " + CommandNames() + ".");
    const TWords Words =
        SplitWords(std::vector<std::string>(AArgs.begin() + 1, AArgs.end()), Command->Name, Command->Options);
    return Command->Run(Words, AContext);
  } catch (const EUsage& E) {
    AContext.Err << ProgramName << ": " << E.what() << "\nHilfe: " << ProgramName << " --help\n";
    return ExitUsage;
  }
}

}  // namespace eeb::cli
