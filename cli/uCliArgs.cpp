/*
 * Turns the words of the command line into a TCliArgs, or throws EUsage with a German message.
 * ParseCommandLine settles help, version and the command first; SplitWords then sorts the other
 * words into option values and files by the Options table, and TakeOutput and DecisionOf move the
 * sorted values into the result. The search for help reads the same table, so both passes agree on
 * which word is the value of an option. Nothing is kept between calls, but the disk is asked about
 * the -o path, and the text of a refusal may come from a file or standard input.
 */
#include "cli/uCliArgs.h"

#include <iostream>
#include <map>
#include <optional>
#include <string_view>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustiz.h"

namespace eeb::cli {

namespace {

// The commands an option belongs to, as bits.
enum : unsigned { ShowBit = 1, ConfirmBit = 2, RefuseBit = 4, AnswerBits = ConfirmBit | RefuseBit };

// Commands is a mask: an option is allowed when it shares a bit with the Bit of the command.
struct TOptionRule {
  std::string_view Name;
  bool TakesValue;
  unsigned Commands;
};

// Help and version are missing here because ParseCommandLine handles them before any option is
// looked up; "confirm --version" is therefore an unknown option.
constexpr TOptionRule Options[] = {
    {"--json", false, ShowBit | AnswerBits},
    {"--date", true, ConfirmBit},
    {"--reason", true, RefuseBit},
    {"--text", true, RefuseBit},
    {"--text-file", true, RefuseBit},
    {"-o", true, AnswerBits},
    {"--output-dir", true, AnswerBits},
    {"--no-pdf", false, AnswerBits},
    {"--deviating-recipient", false, AnswerBits},
    {"--yes", false, AnswerBits},
};

// Names must match in full, so "--out" does not stand for "--output-dir". The result points into
// the constant table and stays valid; null means unknown.
const TOptionRule* FindOption(std::string_view AName) {
  for (const TOptionRule& O : Options)
    if (O.Name == AName) return &O;
  return nullptr;
}

struct TCommandName {
  std::string_view Name;
  TCommand Command;
  unsigned Bit;
};
// "help" is no entry: ParseCommandLine answers it before it searches this table.
constexpr TCommandName Commands[] = {
    {"show", TCommand::cmShow, ShowBit},
    {"confirm", TCommand::cmConfirm, ConfirmBit},
    {"refuse", TCommand::cmRefuse, RefuseBit},
};

std::string Quoted(std::string_view S) { return "„" + std::string(S) + "“"; }

// The words of the command line: options with their values, and the files.
struct TWords {
  // The keys view the literals in Options, not the words of the command line, so they outlive the
  // words they were found in.
  std::map<std::string_view, std::string> Values;  // an option without value maps to ""
  std::vector<std::string> Files;
};

// A word that stands where an option may: an option, or "--"; "-" and everything else are files.
bool IsOptionWord(std::string_view AArg) { return AArg.size() > 1 && AArg[0] == '-'; }

// An option word's name, and its value where the same word carries it: "--name=value", "-ovalue".
struct TOptionWord {
  std::string_view Name;
  std::optional<std::string> Inline;
};

// "--date=heute" gives "--date" and "heute", "-oa.xml" gives "-o" and "a.xml". "--date=" carries
// an empty value, which is not the same as none: the next word is then not taken, and SplitWords
// rejects the empty value. Name views AArg and must not outlive it.
TOptionWord SplitOptionWord(std::string_view AArg) {
  // Only the first "=" splits, so "--text=a=b" keeps the value "a=b".
  if (const auto Eq = AArg.find('='); AArg.starts_with("--") && Eq != std::string_view::npos)
    return {AArg.substr(0, Eq), std::string(AArg.substr(Eq + 1))};
  // A name with one dash is two characters long; whatever follows it in the word is the value.
  if (!AArg.starts_with("--") && AArg.size() > 2) return {AArg.substr(0, 2), std::string(AArg.substr(2))};
  return {AArg, std::nullopt};
}

// Whether the word after the option word AArg is its value.
bool TakesNextWord(std::string_view AArg) {
  // An unknown option takes no word, so a help option after it is still found.
  const TOptionWord Word = SplitOptionWord(AArg);
  const TOptionRule* Rule = FindOption(Word.Name);
  return Rule && Rule->TakesValue && !Word.Inline;
}

// "--name=value", "--name value", "-o value" and "-ovalue"; "--" ends the options.
TWords SplitWords(const std::vector<std::string>& AArgs, const TCommandName& ACommand) {
  TWords R;
  bool OptionsEnded = false;
  // Word 0 is the command, which ParseCommandLine has already matched.
  for (std::size_t I = 1; I < AArgs.size(); ++I) {
    const std::string& Arg = AArgs[I];
    if (OptionsEnded || !IsOptionWord(Arg)) {
      R.Files.push_back(Arg);
      continue;
    }
    if (Arg == "--") {
      OptionsEnded = true;
      continue;
    }
    const auto [Name, Inline] = SplitOptionWord(Arg);
    const TOptionRule* Rule = FindOption(Name);
    // The checks run from the general to the particular: unknown, wrong command, repeated, then
    // the value. The first that fails gives the message.
    if (!Rule) throw EUsage("Unbekannte Option " + Quoted(Arg) + ".");
    // For show the bit is 1 and for --date the mask is 2; 1 & 2 is 0, so "show --date" is refused.
    if (!(Rule->Commands & ACommand.Bit))
      throw EUsage("Die Option " + std::string(Name) + " gibt es beim Befehl " + std::string(ACommand.Name) +
                   " nicht.");
    // A repeat is an error instead of the last one winning. The key is the table's name, so "-o a"
    // and "-ob" count as the same option.
    if (R.Values.contains(Rule->Name)) throw EUsage("Die Option " + std::string(Name) + " ist mehrfach angegeben.");
    if (!Rule->TakesValue && Inline) throw EUsage("Die Option " + std::string(Name) + " nimmt keinen Wert.");
    std::string Value;
    if (Rule->TakesValue) {
      if (!Inline && I + 1 >= AArgs.size()) throw EUsage("Der Option " + std::string(Name) + " fehlt ihr Wert.");
      Value = Inline ? *Inline : AArgs[++I];
      // Later code relies on this: CheckOutputFile reads the last character of the path, and an
      // empty Output in TCliArgs means that -o was not given.
      if (Value.empty()) throw EUsage("Der Wert der Option " + std::string(Name) + " ist leer.");
    }
    R.Values[Rule->Name] = std::move(Value);
  }
  return R;
}

// The three forms are tried in turn, and "heute" must be in lower case. A day in the future is
// accepted here, since only the form is checked.
TDateTime ParseReceiptDate(const std::string& AText, TDateTime AToday) {
  if (AText == "heute") return AToday;
  if (const auto Day = ParseGermanDate(AText)) return *Day;
  if (const auto Day = ParseIsoDate(AText)) return *Day;
  throw EUsage("Ungültiges Datum " + Quoted(AText) +
               ". Geben Sie das Empfangsdatum als TT.MM.JJJJ, JJJJ-MM-TT oder heute an, zum Beispiel 03.11.2026.");
}

// Built from the table of reasons, so that the error message names a new code without a change
// here.
std::string ReasonCodes() {
  std::string R;
  for (const TRefusalReason& Reason : RefusalReasons) R += (R.empty() ? "" : ", ") + std::string(Reason.Code);
  return R;
}

// A reason is a few sentences; this allows some pages. The XJustiz type sets no limit, but a court's system
// surely has one, and a larger text is more likely a wrong file than a reason.
constexpr std::size_t MaxReasonChars = 10'000;
// No UTF-8 character is longer than four bytes. With the three bytes of the mark the limit below
// is 3 + 4 × 10,000 = 40,003 bytes; a shorter text can still have too many characters and is
// counted in RefusalText.
constexpr std::size_t MaxUtf8CharBytes = 4;
// The longest such text in bytes, with a byte-order mark; reading stops after one byte more.
constexpr std::size_t MaxReasonBytes = Utf8Bom.size() + MaxUtf8CharBytes * MaxReasonChars;

std::string ReasonTooLongMessage() {
  return "Die Begründung ist zu lang; erlaubt sind höchstens " + std::to_string(MaxReasonChars) + " Zeichen.";
}

// Up to one byte more than a reason may have, so that a longer one shows; AReadSome returns 0 at the end.
template <class TReadSome>
std::string ReadBounded(TReadSome AReadSome) {
  // The whole buffer is set up at once, so the memory used does not depend on how long the source
  // is.
  std::string R(MaxReasonBytes + 1, '\0');
  std::size_t Got = 0;
  // One read may bring less than was asked for, so reading goes on until the buffer is full or
  // nothing more comes. The size is tested first, so zero bytes are never requested.
  for (std::size_t N; Got < R.size() && (N = AReadSome(R.data() + Got, R.size() - Got)) > 0;) Got += N;
  R.resize(Got);
  return R;
}

std::string ReadStandardInput() {
  std::string R = ReadBounded([](char* ABuffer, std::size_t ACount) {
    // At the end of input a short read sets the stream's fail state, yet gcount still tells what
    // arrived; the next call then counts 0 and ends the loop.
    std::cin.read(ABuffer, static_cast<std::streamsize>(ACount));
    return static_cast<std::size_t>(std::cin.gcount());
  });
  // Only bad() means a real read error. The fail and end states are also set by any input shorter
  // than the buffer, so testing them would reject ordinary reasons.
  if (std::cin.bad()) throw EUsage("Die Begründung kann nicht von der Standardeingabe gelesen werden.");
  return R;
}

// Only a regular file: a device or a pipe may never end.
std::string ReadRegularFile(const std::string& APath) {
  const std::string Cannot = "Die Begründung kann nicht gelesen werden: ";
  switch (KindOf(APath)) {
    case TPathKind::Folder: throw EUsage(Cannot + Quoted(APath) + " ist ein Ordner, keine Datei.");
    case TPathKind::Other:
      throw EUsage(Cannot + Quoted(APath) +
                   " ist keine gewöhnliche Datei. Geben Sie eine Textdatei an oder - für die Standardeingabe.");
    // A path of kind None passes too; an Exception thrown on opening it is turned into EUsage
    // below.
    case TPathKind::None:
    case TPathKind::File: break;
  }
  try {
    TReadHandle File(APath);
    return ReadBounded([&File](char* ABuffer, std::size_t ACount) { return File.Read(ABuffer, ACount); });
  } catch (const Exception& E) {
    // As EUsage the failure ends the program with status 2 for wrong usage, not with the status
    // for requests left unanswered.
    throw EUsage(Cannot + E.what());
  }
}

// The reason's text from a file ("-": standard input), as UTF-8 without byte-order mark.
std::string ReadTextFile(const std::string& APath) {
  std::string Bytes = APath == "-" ? ReadStandardInput() : ReadRegularFile(APath);
  // This must come before the mark is removed, because the limit includes it: 40,004 bytes show
  // that the source was longer than allowed.
  if (Bytes.size() > MaxReasonBytes) throw EUsage(ReasonTooLongMessage());
  if (Bytes.starts_with(Utf8Bom)) Bytes.erase(0, Utf8Bom.size());
  return Bytes;
}

// Without either option the text is empty and passes; whether the chosen reason needs a text is
// not decided here.
std::string RefusalText(const TWords& AWords) {
  const auto Text = AWords.Values.find("--text");
  const auto File = AWords.Values.find("--text-file");
  if (Text != AWords.Values.end() && File != AWords.Values.end())
    throw EUsage("Geben Sie die Begründung entweder mit --text oder mit --text-file an, nicht mit beiden.");
  const std::string Raw = Text != AWords.Values.end()   ? Text->second
                          : File != AWords.Values.end() ? ReadTextFile(File->second)
                                                        : std::string();
  // Text from --text is checked as well as text from a file, and before its characters are
  // counted.
  if (!IsValidUtf8(Raw)) throw EUsage("Die Begründung ist kein gültiger UTF-8-Text.");
  std::string Trimmed = TrimControl(Raw);
  // Counted after trimming, so what was cut from the ends does not use up the limit.
  if (Utf8Length(Trimmed) > MaxReasonChars) throw EUsage(ReasonTooLongMessage());
  return Trimmed;
}

// Any command but cmConfirm is treated as a refusal, so call this only for confirm and refuse;
// ParseCommandLine returns earlier for show.
TEEBCreateOptions DecisionOf(TCommand ACommand, const TWords& AWords, TDateTime AToday) {
  TEEBCreateOptions R = TEEBCreateOptions::Default();
  R.Accepted = ACommand == TCommand::cmConfirm;
  if (R.Accepted) {
    const auto Date = AWords.Values.find("--date");
    if (Date == AWords.Values.end()) throw EUsage("confirm braucht das Empfangsdatum: --date DATUM.");
    R.ReceiptDate = ParseReceiptDate(Date->second, AToday);
  } else {
    const auto Reason = AWords.Values.find("--reason");
    if (Reason == AWords.Values.end()) throw EUsage("refuse braucht den Ablehnungsgrund: --reason CODE.");
    if (!FindRefusalReason(Reason->second))
      throw EUsage("Unbekannter Ablehnungsgrund " + Quoted(Reason->second) + ". Erlaubt sind " + ReasonCodes() + ".");
    R.RejectionCode = Reason->second;
    // Read last, so a missing or unknown code is reported before a file is opened or standard
    // input is waited for.
    R.RejectionText = RefusalText(AWords);
  }
  R.CreatePdf = !AWords.Values.contains("--no-pdf");
  R.DeviatingRecipient = AWords.Values.contains("--deviating-recipient");
  return R;
}

// -o names the answer's file; a path that ends in a separator or names a folder would make a folder of the
// answer's name, or write into one, before failing.
void CheckOutputFile(const std::string& AOutput) {
  const std::string Hint =
      " Geben Sie bei -o den Pfad der Antwort an, zum Beispiel ORDNER/xjustiz_nachricht.xml, oder für eine Antwort "
      "in einem eigenen Ordner --output-dir ORDNER.";
  // Looks at the text alone and so also catches "neu/" when no such folder exists yet; the
  // IsFolder test below catches an existing folder written without the separator.
  if (PathSeparators.find(AOutput.back()) != std::string_view::npos)
    throw EUsage("Die Ausgabe " + Quoted(AOutput) + " endet mit einem Trennzeichen und nennt damit einen Ordner." +
                 Hint);
  if (IsFolder(AOutput)) throw EUsage("Die Ausgabe " + Quoted(AOutput) + " ist ein Ordner, keine Datei." + Hint);
}

// Exactly one of the two options must be given. The field of the other stays empty, and that tells
// later code which kind of output was chosen.
void TakeOutput(const TWords& AWords, TCliArgs& AArgs) {
  const auto Output = AWords.Values.find("-o");
  const auto Dir = AWords.Values.find("--output-dir");
  if (Output != AWords.Values.end() && Dir != AWords.Values.end())
    throw EUsage("Geben Sie entweder -o oder --output-dir an, nicht beide.");
  if (Output == AWords.Values.end() && Dir == AWords.Values.end())
    throw EUsage("Wohin soll die Antwort? Geben Sie -o AUSGABE (eine Datei) oder --output-dir ORDNER an.");
  if (Output != AWords.Values.end()) {
    // Counts the words as given, so a single folder passes here; the caller must still refuse a
    // folder together with -o.
    if (AArgs.Files.size() != 1)
      throw EUsage("-o gilt für genau eine Datei; für mehrere Dateien geben Sie --output-dir ORDNER an.");
    CheckOutputFile(Output->second);
    AArgs.Output = Output->second;
  } else {
    AArgs.OutputDir = Dir->second;
  }
}

// -h and --help count where an option stands: not as an option's value, not after "--".
bool AsksForHelp(const std::vector<std::string>& AArgs) {
  // Starts at word 0, so that "--help" alone works without a command.
  for (std::size_t I = 0; I < AArgs.size(); ++I) {
    const std::string& A = AArgs[I];
    if (A == "--") return false;
    if (A == "-h" || A == "--help") return true;
    // Skips the value, so in "refuse --text -h" the "-h" is the text of the refusal and no call
    // for help.
    if (IsOptionWord(A) && TakesNextWord(A)) ++I;
  }
  return false;
}

}  // namespace

// The order decides which answer wins: help comes before every usage error but a missing command,
// so "xyz --help" prints the help. AToday is passed in, so "heute" means the same day here and in
// the caller.
TCliArgs ParseCommandLine(const std::vector<std::string>& AArgs, TDateTime AToday) {
  TCliArgs R;
  if (AArgs.empty()) throw EUsage("Es fehlt ein Befehl: show, confirm oder refuse.");
  if (AsksForHelp(AArgs) || AArgs[0] == "help") return R;  // cmHelp
  // Counts only as the first word.
  if (AArgs[0] == "--version") {
    R.Command = TCommand::cmVersion;
    return R;
  }
  const TCommandName* Command = nullptr;
  for (const TCommandName& C : Commands)
    if (C.Name == AArgs[0]) Command = &C;
  if (!Command) throw EUsage("Unbekannter Befehl " + Quoted(AArgs[0]) + ". Befehle: show, confirm, refuse.");
  R.Command = Command->Command;

  TWords Words = SplitWords(AArgs, *Command);
  // Only the files are moved out; Values is still needed below.
  R.Files = std::move(Words.Files);
  if (R.Files.empty()) throw EUsage("Es fehlt die Datei des Gerichts (DATEI oder ORDNER).");
  R.Json = Words.Values.contains("--json");
  // For show the fields for output, decision and Yes keep their defaults.
  if (R.Command == TCommand::cmShow) return R;
  R.Yes = Words.Values.contains("--yes");
  // Comes before DecisionOf, so a wrong output is reported before the text of a refusal is read,
  // perhaps from standard input.
  TakeOutput(Words, R);
  R.Decision = DecisionOf(R.Command, Words, AToday);
  return R;
}

// The lines on the reasons come from RefusalReasons, so they follow the table; the rest is fixed
// text and must be kept in step with Options and the exit statuses by hand.
std::string HelpText() {
  std::string Reasons, Unlisted;
  for (const TRefusalReason& R : RefusalReasons) {
    Reasons += "                          " + std::string(R.Code) + "  " + std::string(R.Label);
    if (R.NeedsText) Reasons += " (Begründung nötig)";
    if (!R.InXJustizList) {
      Reasons += "; nicht in der XJustiz-Codeliste";
      // These codes are named again in the paragraph on the schema check, beside the first code of
      // the table, which stands in for them there.
      Unlisted += (Unlisted.empty() ? "" : ", ") + std::string(R.Code);
    }
    Reasons += "\n";
  }
  return std::string(
             "Aufruf:\n"
             "  tandor_eeb_cli show [--json] DATEI…\n"
             "  tandor_eeb_cli confirm --date DATUM DATEI… (-o AUSGABE | --output-dir ORDNER) [OPTIONEN]\n"
             "  tandor_eeb_cli refuse --reason CODE [--text TEXT | --text-file PFAD] DATEI…\n"
             "                 (-o AUSGABE | --output-dir ORDNER) [OPTIONEN]\n"
             "\n"
             "Beantwortet die Anforderung eines elektronischen Empfangsbekenntnisses (eEB) ohne Fenster,\n"
             "mit denselben Prüfungen wie das Programm Tandor eEB. DATEI ist die Nachricht des Gerichts\n"
             "(xjustiz_nachricht.xml); ein ORDNER steht für seine *.xml-Dateien (ohne Unterordner).\n"
             "\n"
             "Befehle:\n"
             "  show                  zeigt, was jede Nachricht anfordert: Gericht, Aktenzeichen, Dokumente\n"
             "  confirm               bestätigt den Empfang zum Empfangsdatum\n"
             "  refuse                lehnt das Empfangsbekenntnis mit einem Grund ab\n"
             "\n"
             "Optionen:\n"
             "  --date DATUM          Empfangsdatum: TT.MM.JJJJ, JJJJ-MM-TT oder heute\n"
             "  --reason CODE         Ablehnungsgrund:\n") +
         Reasons +
         "  --text TEXT           Begründung der Ablehnung\n"
         "  --text-file PFAD      Begründung aus einer UTF-8-Datei (- liest die Standardeingabe)\n"
         "  -o AUSGABE            die Antwort auf genau eine DATEI; der PDF-Bericht kommt daneben\n"
         "                        (gleicher Name, Endung .pdf)\n"
         "  --output-dir ORDNER   jede Antwort in einen eigenen Ordner:\n"
         "                        ORDNER/<Aktenzeichen des Gerichts>_<Nachrichten-ID, 8 Zeichen>/\n"
         "                        xjustiz_nachricht.xml und .pdf\n"
         "  --no-pdf              keinen PDF-Bericht schreiben\n"
         "  --deviating-recipient ein anderer als der Adressat bestätigt (abweichender Zustellempfänger)\n"
         "  --yes                 Rückfragen mit Ja beantworten: anderer Name als xjustiz_nachricht.xml,\n"
         "                        vorhandene Dateien ersetzen, Empfangsdatum in der Zukunft oder vor der\n"
         "                        Nachricht des Gerichts, Ablehnungsgrund „Sonstige“\n"
         "  --json                das Ergebnis als ein JSON-Array auf der Standardausgabe\n"
         "  -h, --help            diese Hilfe\n"
         "  --version             die Versionsnummer\n"
         "  --                    alle weiteren Argumente sind Dateien\n"
         "\n"
         "Ohne --yes wird eine Anforderung mit einer Rückfrage nicht beantwortet; die Rückfrage wird\n"
         "genannt. Für eine Anforderung, die nicht beantwortet wird, wird nichts geschrieben.\n"
         "Enthalten mehrere Dateien dieselbe Nachricht des Gerichts (gleiche Nachrichten-ID), wird sie\n"
         "einmal beantwortet, mit der ersten Datei; die anderen werden als doppelt genannt.\n"
         "\n"
         "Jede Antwort wird vor dem Schreiben gegen das XJustiz-Schema 3.6.2 geprüft. Einzige Ausnahme:\n"
         "eine Ablehnung mit Grund " +
         Unlisted + ", der nicht in der XJustiz-Codeliste steht, wird mit Code " + std::string(RefusalReasons[0].Code) +
         " an seiner\n"
         "Stelle geprüft; ein Gericht, das gegen das Schema prüft, kann sie zurückweisen.\n"
         "\n"
         "Ergebnisse stehen auf der Standardausgabe, Fehlermeldungen auf der Standardfehlerausgabe.\n"
         "Skripte lesen besser --json: eine Textzeile ist nicht eindeutig, wenn ein Pfad „, “ oder einen\n"
         "Zeilenumbruch enthält.\n"
         "\n"
         "Rückgabewert:\n"
         "  0  jede Anforderung beantwortet (show: jede Datei gelesen); eine doppelte Datei zählt wie\n"
         "     die erste mit derselben Nachricht\n"
         "  1  mindestens eine nicht beantwortet (nicht gelesen)\n"
         "  2  falscher Aufruf; nichts wurde gelesen oder geschrieben\n"
         "  3  das Ergebnis konnte nicht auf die Standardausgabe geschrieben werden\n";
}

}  // namespace eeb::cli
