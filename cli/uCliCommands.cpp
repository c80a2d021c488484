/*
 * Turns an argument list into one command run and an exit status, and builds the help texts from
 * the same tables that drive the commands. RunCommandLine settles version and help requests first,
 * then looks the command up in CommandTable, splits the remaining words against that entry's
 * options and calls its function. The show and answer commands check their words, collect files
 * through Listed and pass a printer and a worker to RunBatch, which decides their exit status.
 * Wrong usage travels as EUsage from wherever it is noticed up to RunCommandLine, so such checks
 * stand ahead of the work they guard.
 */
#include "cli/uCliCommands.h"

#include <algorithm>
#include <csignal>
#include <optional>

#include "cli/uCliPrint.h"
#include "cli/uCliRegister.h"
#include "cli/uCliRun.h"
#include "cli/uCliSignals.h"
#include "cli/uCliStream.h"
#include "eeb/uFileInput.h"
#include "eeb/uFileOutput.h"
#include "eeb/uPath.h"
#include "eeb/uSystem.h"
#include "eeb/uXJustiz.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uText.h"
#include "eeb/uVersion.h"
#include "eeb/uRegister.h"
#ifdef EEB_WITH_REGISTER_SERVER
#include "eeb/uRegisterServer.h"
#endif

namespace eeb::cli {

namespace {

// Where an option's help starts, counted from the line's start.
constexpr std::size_t HelpColumn = 24;
constexpr std::string_view Indent = "  ";

// Lays out one entry of a help list in two columns. Commands, options and the common options all
// go through here, which keeps their help texts in one column.
std::string OptionLines(std::string_view ALeft, std::string_view AHelp) {
  std::string R = std::string(Indent) + std::string(ALeft);
  const std::size_t Width = Utf8Length(R);  // "…" is one character, three bytes
  // With the indent, "-h, --help" is 12 characters wide and gets 12 blanks. A left part that
  // reaches or passes column 24 still gets one blank, so it can't run into its help text, which
  // then starts further right.
  R.append(Width < HelpColumn ? HelpColumn - Width : 1, ' ');
  // A line break inside the help continues under the help column, not at the line's start; table
  // texts therefore carry plain breaks without blanks of their own.
  for (const char C : AHelp) R += C == '\n' ? "\n" + std::string(HelpColumn, ' ') : std::string(1, C);
  return R + "\n";
}

std::string OptionHelp(const TOption& AOption) {
  const std::string Left =
      std::string(AOption.Name) + (AOption.ValueName.empty() ? "" : " " + std::string(AOption.ValueName));
  return OptionLines(Left, AOption.Help);
}

// A first line gets the program's name and a blank; a continuation gets 14 blanks in place of the
// 14 letters of the name, and its own leading blank replaces the separator. Both thus start their
// text in the same column.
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

// The numbers are written out here and not taken from TExitStatus, so a changed or added status
// has to be changed in both places.
const std::string StatusLines =
    "Rückgabewert:\n"
    "  0  jede Anforderung beantwortet (show: jede Datei gelesen); eine doppelte Datei zählt wie\n"
    "     die erste mit derselben Nachricht\n"
    "  1  mindestens eine nicht beantwortet (nicht gelesen)\n"
    "  2  falscher Aufruf; nichts wurde gelesen oder geschrieben\n"
    "  3  die Ergebnisse konnten nicht geschrieben werden (auch: geschlossene Pipe)\n"
    "  4  nichts zu beantworten gefunden: kein *.xml in den genannten Ordnern\n"
    "  130, 143  abgebrochen (SIGINT, SIGTERM) nach der Anforderung, die gerade lief\n";

TOutputFormat FormatOf(const TWords& AWords) {
  // The two formats exclude each other, and neither wins silently. Without either option the
  // result is text.
  if (AWords.Has("--json") && AWords.Has("--jsonl"))
    throw EUsage("Geben Sie entweder --json oder --jsonl an, nicht beide.");
  return AWords.Has("--jsonl")  ? TOutputFormat::ofJsonl
         : AWords.Has("--json") ? TOutputFormat::ofJson
                                : TOutputFormat::ofText;
}

// The files the words name; the folders without any are reported on the error output.
std::vector<TListed> Listed(const TWords& AWords, const TCliContext& AContext) {
  const bool Recursive = AWords.Has("--recursive");
  // Folders are expanded here, so the batch below works on a flat list of files. An empty folder
  // among others is only a message and doesn't change the exit status by itself.
  TRequestList List = ListRequests(AWords.Files, Recursive);
  for (const std::string& Folder : List.EmptyFolders)
    AContext.Err << ProgramName << ": Im Ordner „" << Folder << "“ liegen keine XML-Dateien."
                 << (Recursive ? "" : " Anforderungen in Unterordnern findet --recursive.") << "\n";
  // The list is a member of a local object, which a plain return would copy; the move avoids that.
  return std::move(List.Files);
}

// The batch in the order of its files, each result printed the moment it is final; stops between two
// requests on SIGINT or SIGTERM, or once the results can no longer be written.
template <class TEach>
int RunBatch(const std::vector<TListed>& AFiles, TResultPrinter& APrinter, const TCliContext& AContext,
             std::string_view AWhatNot, TEach AEach) {
  // Nothing to do is a status of its own, so that a script can tell a wrong folder from a finished
  // batch. Finish still runs, because a JSON reader expects an empty array even then.
  if (AFiles.empty()) {
    APrinter.Finish();
    return ExitNothingFound;
  }
  // A repeat of a court's message shares the fate of the file that stands for it.
  bool AllDone = true;
  // AEach gets two callbacks: one takes each result, the other is asked whether to stop. It
  // returns how many files it got through. The stop test watches Out even where the printer writes
  // to Err, because with -o - the answer itself goes to Out.
  const std::size_t Done = AEach(
      [&](const TCliResult& R) {
        APrinter.Print(R);
        // One failed file is enough for status 1, but the batch goes on. A repeat that is not Ok
        // is passed over here, since the file it repeats has already counted.
        if (!R.Ok() && !R.IsRepeat()) AllDone = false;
      },
      [&] { return StopSignal() != 0 || !AContext.Out; });
  // Finish comes before the message about a stop, so that a JSON array is closed even when the
  // batch was cut short.
  APrinter.Finish();
  // A signal that arrives during the last file leaves nothing undone and the usual status stands.
  // With 5 files and a signal during the third, Done is 3 and the message says 3 of 5.
  if (const int Signal = StopSignal(); Signal != 0 && Done < AFiles.size()) {
    AContext.Err << ProgramName << ": Abgebrochen nach " << Done << " von " << AFiles.size() << " Dateien; die übrigen "
                 << AWhatNot << ".\n";
    // The statuses follow the shell's convention of 128 plus the signal's number: 143 for SIGTERM
    // (15), 130 for SIGINT (2).
    return Signal == SIGTERM ? ExitTerminated : ExitInterrupted;
  }
  return AllDone ? ExitAllAnswered : ExitSomeNotAnswered;
}

void NeedsFiles(const TWords& AWords) {
  if (AWords.Files.empty()) throw EUsage("Es fehlt die Datei des Gerichts (DATEI oder ORDNER).");
  // Standard input can be named as a file and as the source of the refusal text, so both uses are
  // added up: "-" as DATEI together with --text-file - gives 2 and is refused.
  const auto Stdin = std::count(AWords.Files.begin(), AWords.Files.end(), "-") +
                     (AWords.Value("--text-file") && *AWords.Value("--text-file") == "-" ? 1 : 0);
  if (Stdin > 1) throw EUsage("Die Standardeingabe (-) lässt sich nur einmal lesen; geben Sie - nur einmal an.");
}

// -o -: the answer is made in a folder of its own, its XML then goes to standard output and its report to
// --pdf DATEI; what is printed names them so.
class TAnswerToStandardOutput {
public:
  // Changes AArgs in place: from here on the answer is made under the private folder, whatever
  // Output said before. Code that needs to know about -o - has to look at Output before this
  // object is made.
  TAnswerToStandardOutput(TAnswerArgs& AArgs, std::ostream& AOut) : FArgs(AArgs), FOut(AOut) {
    FPdfFile = AArgs.PdfFile;
    // The report is copied to its place after the answer was made, so an existing file is looked
    // for here, before the batch starts. Agreement to replace files lifts the refusal.
    if (!FPdfFile.empty() && KindOf(FPdfFile) != TPathKind::None &&
        !AArgs.Allowed.contains(TEEBQuestionKind::qkReplaceFiles))
      throw EUsage("Die Datei " + Quoted(FPdfFile) +
                   " gibt es schon; --allow dateien-ersetzen (oder --yes) ersetzt sie durch den neuen Bericht.");
    AArgs.ToStandardOutput = true;
    // FFolder is a member and therefore already exists when this body runs; its path can be used
    // at once.
    AArgs.Output = JoinPath(FFolder.Path(), std::string(MessageFileName));
  }
  // Puts the answer of AResult where it belongs; the result as printed.
  TCliResult Deliver(const TCliResult& AResult) {
    TCliResult R = AResult;
    // A result without a written answer has nothing to deliver and passes through unchanged, error
    // and all.
    if (!R.Written()) return R;
    const TFileBytes Xml = ReadAllBytes(FArgs.Output);
    FOut.write(Xml.Data.get(), static_cast<std::streamsize>(Xml.Size));
    // The flush brings a failed write to light in the stream's state now, where the batch's stop
    // test sees it before the next request.
    FOut.flush();
    R.XmlFile = std::string(StandardOutput);
    // The caller should see where the answer went, not the path in the private folder, so the list
    // of written files is started afresh.
    R.Created.Written = {std::string(StandardOutput)};
    // The paths are taken from AResult, because the list in R was just replaced. Its first entry
    // is the XML and the second the report; with one entry no report was made and none is copied.
    if (!FPdfFile.empty() && AResult.Created.Written.size() > 1) {
      const TFileBytes Pdf = ReadAllBytes(AResult.Created.Written[1]);
      WriteFileCreatingFolders(FPdfFile, Pdf.View());
      R.Created.Written.push_back(FPdfFile);
    }
    return R;
  }

private:
  TPrivateFolder FFolder;
  // Both references belong to the caller and must outlive this object; Deliver reads the changed
  // Output through FArgs.
  TAnswerArgs& FArgs;
  std::ostream& FOut;
  std::string FPdfFile;
};

int RunShow(const TWords& AWords, const TCliContext& AContext) {
  NeedsFiles(AWords);
  const std::string* Option = AWords.Value("--register");
  // An absent option is passed on as an empty string. The result may be null, and show then runs
  // without looking answers up; the printer learns of it through the empty location.
  const std::unique_ptr<TRegister> Register = OpenRegisterToShow(Option ? *Option : std::string());
  // The null pointer in place of answer arguments switches the printer to its form for show.
  TResultPrinter Printer(FormatOf(AWords), nullptr, Register ? Register->Location() : std::string(), AContext.Out,
                         AContext.Err);
  const std::vector<TListed> Files = Listed(AWords, AContext);
  return RunBatch(Files, Printer, AContext, "wurden nicht gelesen",
                  [&](const TOnResult& AOnResult, const TStopAsked& AStop) {
                    return ShowEach(Files, Register.get(), AOnResult, AStop);
                  });
}

int RunAnswer(const TWords& AWords, const TCliContext& AContext, bool AAccepted) {
  // The order matters: words and format are checked first, so a usage error ends the call before
  // the private folder is made, folders are searched or the register is opened.
  NeedsFiles(AWords);
  TAnswerArgs Args = AnswerArgsOf(AWords, AAccepted, AContext.Today);
  const TOutputFormat Format = FormatOf(AWords);
  // Has to be read before Delivery is made, which overwrites Args.Output with a path in its
  // folder.
  const bool ToStandardOutput = Args.Output == StandardOutput;
  std::optional<TAnswerToStandardOutput> Delivery;
  if (ToStandardOutput) Delivery.emplace(Args, AContext.Out);
  const std::vector<TListed> Files = Listed(AWords, AContext);
  // Opened after Delivery has adjusted Args, so it sees the same arguments as the answers that
  // follow.
  TBatchRegister Register = OpenBatchRegister(Args);
  // With -o - standard output carries the answer and nothing else.
  TResultPrinter Printer(Format, &Args, Register.Register ? Register.Register->Location() : std::string(),
                         ToStandardOutput ? AContext.Err : AContext.Out, AContext.Err);
  return RunBatch(Files, Printer, AContext, "wurden nicht beantwortet",
                  [&](const TOnResult& AOnResult, const TStopAsked& AStop) {
                    // Puts the delivery between the worker and the printer: the answer goes out
                    // first, then the result is printed with the names Deliver gave it. The body
                    // dereferences Delivery, which is why it is passed on only if Delivery holds a
                    // value.
                    const TOnResult Delivered = [&](const TCliResult& R) { AOnResult(Delivery->Deliver(R)); };
                    return AnswerEach(Files, Args, AContext.Today, Register, Delivery ? Delivered : AOnResult, AStop);
                  });
}

// The two commands differ only in this flag; the wrappers give RunAnswer the signature the command
// table asks for.
int RunConfirm(const TWords& AWords, const TCliContext& AContext) { return RunAnswer(AWords, AContext, true); }
int RunRefuse(const TWords& AWords, const TCliContext& AContext) { return RunAnswer(AWords, AContext, false); }

// Shared by confirm and refuse, so an option added here reaches both, in parsing as well as in
// their help.
const std::vector<std::string_view> AnswerOptions = {
    "-o",      "--output-dir", "--no-pdf",        "--pdf",      "--deviating-recipient", "--yes", "--allow", "--json",
    "--jsonl", "--recursive",  "--skip-answered", "--register", "--no-register"};

// register init: the register made or brought up to date, as an administrator does before the users
// (who may lack the rights to make tables); register import DATEI: a register file moved into the server's.
int RunRegisterSetUp(const TWords& AWords, const TCliContext& AContext) {
  const std::vector<std::string>& W = AWords.Files;
  // The number of words is part of the test: "init" with a further word or "import" without a file
  // fits neither form and is wrong usage.
  const bool Init = W.size() == 1 && W[0] == "init", Import = W.size() == 2 && W[0] == "import";
  if (!Init && !Import) throw EUsage("register braucht init oder import DATEI.");
  // Thrown outside the try block below, so it ends as wrong usage with status 2, while a register
  // that fails later gives status 1.
  if (!RegisterBuiltIn) throw EUsage("Diese Ausgabe von Tandor eEB führt kein Antwortregister.");
  const std::string* Option = AWords.Value("--register");
  const std::string Location = RegisterLocation(Option ? *Option : std::string());
  try {
    if (Init) {
      // Opening does the whole work of init; the object is then needed only for the location it
      // reports.
      const auto Register = OpenRegister(Location);
      AContext.Out << "Das Antwortregister " << Register->Location() << " ist eingerichtet (Registerversion "
                   << RegisterSchemaVersion << ").\n";
      return ExitAllAnswered;
    }
#ifdef EEB_WITH_REGISTER_SERVER
    const TRegisterImport Done = ImportRegisterFile(W[1], Location);
    AContext.Out << Done.Imported << " Einträge aus " << W[1] << " übernommen";
    if (Done.AlreadyThere) AContext.Out << ", " << Done.AlreadyThere << " waren schon im Register";
    AContext.Out << ".\n";
    return ExitAllAnswered;
#else
    throw ERegisterError("Diese Ausgabe von Tandor eEB kann kein Antwortregister auf einem PostgreSQL-Server führen.");
#endif
  } catch (const ERegisterError& E) {
    // Handled here and not passed on, because RunCommandLine catches only EUsage.
    AContext.Err << ProgramName << ": " << E.what() << "\n";
    return ExitSomeNotAnswered;
  }
}

// register init and register import DATEI set a register up; any other words are searched for in its rows.
int RunRegisterCommand(const TWords& AWords, const TCliContext& AContext) {
  const std::vector<std::string>& W = AWords.Files;
  // The first word decides alone, so "init" with too many words becomes a usage error and not a
  // search for them.
  if (!W.empty() && (W[0] == "init" || W[0] == "import")) return RunRegisterSetUp(AWords, AContext);
  return RunRegister(AWords, AContext);
}

// Puts a command's own options ahead of the shared ones, and its help lists them in that order.
// AFirst is taken by value, so it can be extended and returned without touching the caller's list.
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
  // Built on the first call and kept for the rest of the run, so pointers from FindCommand stay
  // valid. It copies AnswerOptions, which must be initialised by then; a static initialiser in
  // another source file must not call this.
  static const std::vector<TCommandEntry> Table = {
      {"show",
       "zeigt, was jede Nachricht anfordert: Gericht, Aktenzeichen, Dokumente",
       {"show [--json | --jsonl] [--recursive] DATEI…"},
       {"--json", "--jsonl", "--recursive", "--register"},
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
      {"register",
       "listet die Antworten im Antwortregister, die neueste zuerst; richtet es ein oder übernimmt eine "
       "Registerdatei in das auf dem Server",
       {"register [--json | --csv] [--court CODE] [--since DATUM] [SUCHTEXT]", "register init [--register ORT]",
        "register import DATEI --register postgresql://…"},
       {"--json", "--csv", "--court", "--since", "--register"},
       "SUCHTEXT findet Antworten, in denen er irgendwo vorkommt (Gericht, Aktenzeichen, Kurzrubrum, Pfad).\n"
       "init legt das Register an oder bringt es auf den Stand dieser Version (auf einem Server mit\n"
       "der Rolle, der die Tabellen gehören). import übernimmt jeden Eintrag der Registerdatei DATEI in\n"
       "das Register auf dem Server; ein schon übernommener Eintrag wird nicht doppelt übernommen.\n"
       "Rückgabewert 1: das Register ist nicht zu lesen.",
       RunRegisterCommand},
      {"pending",
       "listet die Anforderungen in Ordnern, die noch keine Antwort im Register haben",
       {"pending [--json] ORDNER…"},
       {"--json", "--register"},
       "Durchsucht die Ordner samt Unterordnern. Rückgabewert 0: nichts offen; 1: mindestens eine\n"
       "Anforderung offen (oder das Register ist nicht zu lesen).",
       RunPending},
  };
  return Table;
}

// Names are compared exactly, without abbreviations or regard for upper and lower case variants.
// Null means no such command, and the callers decide whether that is an error.
const TCommandEntry* FindCommand(std::string_view AName) {
  for (const TCommandEntry& C : CommandTable())
    if (C.Name == AName) return &C;
  return nullptr;
}

std::string HelpText() {
  std::string Usage, Commands, Options;
  // Usage and command list both come from the table, so a new command appears in the general help
  // without a change here.
  for (const TCommandEntry& C : CommandTable()) {
    Usage += SynopsisLines(C);
    Commands += OptionLines(C.Name, C.Summary);
  }
  for (const TOption& O : OptionTable()) Options += OptionHelp(O);
  std::string Unlisted;
  // Collects the reasons outside the XJustiz list for the paragraph on the schema check. That
  // paragraph also names the code of the first entry of RefusalReasons, so the order of that table
  // matters.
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
  // The pointer is used unchecked: each name in a command's Options must exist in OptionTable, or
  // asking for this help fails.
  for (const std::string_view Name : ACommand.Options) Options += OptionHelp(*FindOption(Name));
  return "Aufruf:\n" + SynopsisLines(ACommand) + "\n" + std::string(ProgramName) + " " + std::string(ACommand.Name) +
         " " + std::string(ACommand.Summary) + ".\n" +
         (ACommand.Description.empty() ? "" : ACommand.Description + "\n") + "\nOptionen:\n" + Options +
         CommonOptionLines() + "\n" + StatusLines;
}

int RunCommandLine(const std::vector<std::string>& AArgs, const TCliContext& AContext) {
  try {
    const TCommandEntry* Command = AArgs.empty() ? nullptr : FindCommand(AArgs[0]);
    // Version and help come before the checks for a missing or unknown command, so an unknown
    // command followed by --help still gets the general help and status 0.
    if (AsksFor(AArgs, {"--version"})) {
      AContext.Out << ProgramName << " " << ProgramVersion << "\n";
      return ExitAllAnswered;
    }
    if (!AArgs.empty() && AArgs[0] == "help") {
      // An unknown name after "help" falls back to the general help.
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
    // Only the words after the command's name are split, and only against the options of this
    // command, so an option of another command is not among the permitted ones.
    const TWords Words =
        SplitWords(std::vector<std::string>(AArgs.begin() + 1, AArgs.end()), Command->Name, Command->Options);
    return Command->Run(Words, AContext);
  } catch (const EUsage& E) {
    // Catches errors from splitting as well as those a command throws itself. Other exceptions
    // leave this function.
    AContext.Err << ProgramName << ": " << E.what() << "\nHilfe: " << ProgramName << " --help\n";
    return ExitUsage;
  }
}

}  // namespace eeb::cli
