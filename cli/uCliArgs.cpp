/*
 * Turns the words of one command's line into checked settings and refuses wrong usage by throwing
 * EUsage. One option table drives both the parsing and the help texts: a word's entry there
 * decides whether a value follows it. SplitWords has to run first, because the later steps rely on
 * its result holding known options without empty values. AnswerArgsOf then settles where the
 * answer goes, then the decision, then the switches that depend on both. On the way the file
 * system is asked about path kinds, and a refusal's text may be read from a file or standard
 * input, within a fixed limit.
 */
#include "cli/uCliArgs.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string_view>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uSystem.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uEEBAnswer.h"
#include "eeb/uXJustiz.h"

namespace eeb::cli {

namespace {

// A word that stands where an option may: an option, or "--"; "-" and everything else are files.
bool IsOptionWord(std::string_view AArg) { return AArg.size() > 1 && AArg[0] == '-'; }

// An option word's name, and its value where the same word carries it: "--name=value", "-ovalue".
struct TOptionWord {
  // A view into the word that was split, so that word must outlive this struct.
  std::string_view Name;
  // Unset and empty differ: "--date=" carries an empty value, which SplitWords refuses, while
  // "--date" leaves this unset and the value is looked for in the next word.
  std::optional<std::string> Inline;
};

// "--date=heute" splits into "--date" and "heute", "-oout.xml" into "-o" and "out.xml". Only long
// options split at "=": "-o=x" gives "-o" the value "=x". The name is not looked up here, so an
// unknown option splits just the same.
TOptionWord SplitOptionWord(std::string_view AArg) {
  if (const auto Eq = AArg.find('='); AArg.starts_with("--") && Eq != std::string_view::npos)
    return {AArg.substr(0, Eq), std::string(AArg.substr(Eq + 1))};
  if (!AArg.starts_with("--") && AArg.size() > 2) return {AArg.substr(0, 2), std::string(AArg.substr(2))};
  return {AArg, std::nullopt};
}

// Whether the word after the option word AArg is its value.
bool TakesNextWord(std::string_view AArg) {
  const TOptionWord Word = SplitOptionWord(AArg);
  const TOption* Rule = FindOption(Word.Name);
  // An unknown option counts as taking no value, so the word after it is looked at in its own
  // right.
  return Rule && !Rule->ValueName.empty() && !Word.Inline;
}

// Tries "heute", then TT.MM.JJJJ, then JJJJ-MM-TT, and the first form that fits wins. The current
// day comes in as a parameter, so nothing here asks the clock. A date in the future passes; this
// step checks only the form.
TDateTime ParseReceiptDate(const std::string& AText, TDateTime AToday) {
  if (SameTextAscii(AText, "heute")) return AToday;
  if (const auto Day = ParseGermanDate(AText)) return *Day;
  if (const auto Day = ParseIsoDate(AText)) return *Day;
  throw EUsage("Ungültiges Datum " + Quoted(AText) +
               ". Geben Sie das Empfangsdatum als TT.MM.JJJJ, JJJJ-MM-TT oder heute an, zum Beispiel 03.11.2026.");
}

std::string ReasonCodes() {
  std::string R;
  for (const TRefusalReason& Reason : RefusalReasons) R += (R.empty() ? "" : ", ") + std::string(Reason.Code);
  return R;
}

// A reason is a few sentences; this allows some pages. The XJustiz type sets no limit, but a court's system
// surely has one, and a larger text is more likely a wrong file than a reason.
constexpr std::size_t MaxReasonChars = 10'000;
// UTF-8 needs at most four bytes for a character, so the byte limit is 3 + 4 * 10,000 = 40,003
// with the byte-order mark. A longer input has too many characters whatever it contains.
constexpr std::size_t MaxUtf8CharBytes = 4;
// The longest such text in bytes, with a byte-order mark; reading stops after one byte more.
constexpr std::size_t MaxReasonBytes = Utf8Bom.size() + MaxUtf8CharBytes * MaxReasonChars;

std::string ReasonTooLongMessage() {
  return "Die Begründung ist zu lang; erlaubt sind höchstens " + std::to_string(MaxReasonChars) + " Zeichen.";
}

// Up to one byte more than a reason may have, so that a longer one shows; AReadSome returns 0 at the end.
template <class TReadSome>
std::string ReadBounded(TReadSome AReadSome) {
  std::string R(MaxReasonBytes + 1, '\0');
  std::size_t Got = 0;
  // A reader may deliver less than it was asked for, so the loop goes on until it returns 0 or the
  // buffer is full. The size is tested first, so a full buffer never leads to a request for zero
  // bytes, whose result would look like the end.
  for (std::size_t N; Got < R.size() && (N = AReadSome(R.data() + Got, R.size() - Got)) > 0;) Got += N;
  R.resize(Got);
  return R;
}

std::string ReadStandardInput() {
  std::string R = ReadBounded([](char* ABuffer, std::size_t ACount) {
    // At the end of the input read() delivers a short count and marks the stream as failed. The
    // next call then reads nothing and gcount() is 0, which ends the loop in ReadBounded.
    std::cin.read(ABuffer, static_cast<std::streamsize>(ACount));
    return static_cast<std::size_t>(std::cin.gcount());
  });
  // Only bad() tells of a read error. The fail state is also set by the ordinary end of the input,
  // so testing for it would refuse texts that were read completely.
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
    // A path where nothing is found is not refused here; it goes on to the opening below, and an
    // Exception from there becomes an EUsage with the same beginning.
    case TPathKind::None:
    case TPathKind::File: break;
  }
  try {
    TReadHandle File(APath);
    return ReadBounded([&File](char* ABuffer, std::size_t ACount) { return File.Read(ABuffer, ACount); });
  } catch (const Exception& E) {
    throw EUsage(Cannot + E.what());
  }
}

// The reason's text from a file ("-": standard input), as UTF-8 without byte-order mark.
std::string ReadTextFile(const std::string& APath) {
  std::string Bytes = APath == "-" ? ReadStandardInput() : ReadRegularFile(APath);
  // This comes before any look at the characters: a text cut off by the bounded read may end in
  // the middle of one, and would otherwise be reported as invalid UTF-8 instead of too long.
  if (Bytes.size() > MaxReasonBytes) throw EUsage(ReasonTooLongMessage());
  if (Bytes.starts_with(Utf8Bom)) Bytes.erase(0, Utf8Bom.size());
  return Bytes;
}

std::string RefusalText(const TWords& AWords) {
  const std::string* Text = AWords.Value("--text");
  const std::string* File = AWords.Value("--text-file");
  if (Text && File)
    throw EUsage("Geben Sie die Begründung entweder mit --text oder mit --text-file an, nicht mit beiden.");
  // Without either option the text is empty. That is accepted here even for a reason marked
  // NeedsText.
  const std::string Raw = Text ? *Text : File ? ReadTextFile(*File) : std::string();
  if (!IsValidUtf8(Raw)) throw EUsage("Die Begründung ist kein gültiger UTF-8-Text.");
  // The limit applies to the normalised text, though the raw one is returned; exactly 10,000
  // characters still pass. The validity check stands before it so that only valid UTF-8 is
  // normalised and counted.
  if (Utf8Length(NormalizedRefusalText(Raw)) > MaxReasonChars) throw EUsage(ReasonTooLongMessage());
  return Raw;  // the answer takes it as the core normalises it
}

// Starts from the defaults and fills in only the fields of the decision made: the date for
// confirm, the reason's code and text for refuse. An option of the other decision is not looked at
// here; keeping it out is the task of the list of allowed options given to SplitWords.
TEEBCreateOptions DecisionOf(bool AAccepted, const TWords& AWords, TDateTime AToday) {
  TEEBCreateOptions R = TEEBCreateOptions::Default();
  R.Accepted = AAccepted;
  if (R.Accepted) {
    const std::string* Date = AWords.Value("--date");
    if (!Date) throw EUsage("confirm braucht das Empfangsdatum: --date DATUM.");
    R.ReceiptDate = ParseReceiptDate(*Date, AToday);
  } else {
    const std::string* Reason = AWords.Value("--reason");
    if (!Reason) throw EUsage("refuse braucht den Ablehnungsgrund: --reason CODE.");
    if (!FindRefusalReason(*Reason))
      throw EUsage("Unbekannter Ablehnungsgrund " + Quoted(*Reason) + ". Erlaubt sind " + ReasonCodes() + ".");
    R.RejectionCode = *Reason;
    R.RejectionText = RefusalText(AWords);
  }
  R.CreatePdf = !AWords.Has("--no-pdf");
  R.DeviatingRecipient = AWords.Has("--deviating-recipient");
  return R;
}

// -o names the answer's file; a path that ends in a separator or names a folder would make a folder of the
// answer's name, or write into one, before failing.
void CheckOutputFile(const std::string& AOutput) {
  const std::string Hint =
      " Geben Sie bei -o den Pfad der Antwort an, zum Beispiel ORDNER/xjustiz_nachricht.xml, oder für eine Antwort "
      "in einem eigenen Ordner --output-dir ORDNER.";
  // back() needs a path that is not empty, which SplitWords ensures by refusing empty values.
  if (PathSeparators.find(AOutput.back()) != std::string_view::npos)
    throw EUsage("Die Ausgabe " + Quoted(AOutput) + " endet mit einem Trennzeichen und nennt damit einen Ordner." +
                 Hint);
  if (IsFolder(AOutput)) throw EUsage("Die Ausgabe " + Quoted(AOutput) + " ist ein Ordner, keine Datei." + Hint);
}

// Exactly one of the two targets is set afterwards; the other stays empty, and AnswerArgsOf relies
// on that when it compares Output with "-".
void TakeOutput(const TWords& AWords, TAnswerArgs& AArgs) {
  const std::string* Output = AWords.Value("-o");
  const std::string* Dir = AWords.Value("--output-dir");
  if (Output && Dir) throw EUsage("Geben Sie entweder -o oder --output-dir an, nicht beide.");
  if (!Output && !Dir)
    throw EUsage("Wohin soll die Antwort? Geben Sie -o AUSGABE (eine Datei) oder --output-dir ORDNER an.");
  if (Output) {
    // The count is tested first, so front() is reached only when there is a file. No file at all
    // is refused too.
    if (AWords.Files.size() != 1 || IsFolder(AWords.Files.front()))
      throw EUsage(AWords.Files.size() != 1
                       ? "-o gilt für genau eine Datei; für mehrere Dateien geben Sie --output-dir ORDNER an."
                       : "-o gilt für genau eine Datei; für einen Ordner geben Sie --output-dir ORDNER an.");
    // "-" stands for standard output and is no path, so the checks for a file do not apply.
    if (*Output != StandardOutput) CheckOutputFile(*Output);
    AArgs.Output = *Output;
  } else {
    AArgs.OutputDir = *Dir;
  }
}

std::string QuestionKindNames() {
  std::string R;
  for (const TEEBQuestionKindInfo& K : QuestionKinds) R += (R.empty() ? "" : ", ") + std::string(K.Id);
  return R;
}

// --yes: every kind but the warnings; --allow: the kinds it names, warnings included.
std::set<TEEBQuestionKind> AllowedKinds(const TWords& AWords) {
  // Both options add to the same set, so --yes together with --allow permits the union, and a kind
  // named twice does no harm.
  std::set<TEEBQuestionKind> R;
  if (AWords.Has("--yes"))
    for (const TEEBQuestionKindInfo& K : QuestionKinds)
      if (!K.Warning) R.insert(K.Kind);
  const std::string* Allow = AWords.Value("--allow");
  if (!Allow) return R;
  // With "a,b" the names span 0 to 1 and 2 to 3; Start then becomes 4, past the size of 3, and the
  // loop ends. The "<=" matters for a trailing comma: in "a," it gives the empty name after the
  // comma its turn in the lookup instead of dropping it silently.
  for (std::size_t Start = 0; Start <= Allow->size();) {
    const std::size_t End = std::min(Allow->find(',', Start), Allow->size());
    const std::string Name = Allow->substr(Start, End - Start);
    const TEEBQuestionKindInfo* Kind = FindQuestionKind(Name);
    if (!Kind)
      throw EUsage("Unbekannte Art von Rückfrage " + Quoted(Name) + " bei --allow. Erlaubt sind " +
                   QuestionKindNames() + ".");
    R.insert(Kind->Kind);
    Start = End + 1;
  }
  return R;
}

std::string AllowHelp() {
  std::string R = "Rückfragen dieser Arten mit Ja beantworten, auch Warnungen:";
  for (const TEEBQuestionKindInfo& K : QuestionKinds)
    R += "\n  " + std::string(K.Id) + (K.Warning ? " (Warnung: nicht mit --yes)" : "");
  return R;
}

}  // namespace

// Built once, on the first call, and unchanged afterwards, so pointers from FindOption stay valid
// until the program ends. Two help texts are composed by ReasonLines and AllowHelp during that
// call, so neither may use this table. An empty second column makes an option a flag and so
// changes how the words after it are read.
const std::vector<TOption>& OptionTable() {
  static const std::vector<TOption> Table = {
      {"--date", "DATUM", "Empfangsdatum: TT.MM.JJJJ, JJJJ-MM-TT oder heute"},
      {"--reason", "CODE", "Ablehnungsgrund:\n" + ReasonLines("  ")},
      {"--text", "TEXT", "Begründung der Ablehnung"},
      {"--text-file", "PFAD", "Begründung aus einer UTF-8-Datei (- liest die Standardeingabe)"},
      {"-o", "AUSGABE",
       "die Antwort auf genau eine DATEI; der PDF-Bericht kommt daneben\n(gleicher Name, Endung .pdf); - schreibt "
       "die Antwort (nur sie)\nauf die Standardausgabe, die Ergebnisse dann auf die Standardfehlerausgabe"},
      {"--output-dir", "ORDNER",
       "jede Antwort in einen eigenen Ordner:\nORDNER/<Aktenzeichen des Gerichts>_<Nachrichten-ID, 8 Zeichen>/\n"
       "xjustiz_nachricht.xml und .pdf"},
      {"--no-pdf", "", "keinen PDF-Bericht schreiben"},
      {"--pdf", "DATEI", "mit -o -: der PDF-Bericht nach DATEI (sonst keiner)"},
      {"--deviating-recipient", "", "ein anderer als der Adressat bestätigt (abweichender Zustellempfänger)"},
      {"--yes", "",
       "Rückfragen mit Ja beantworten: anderer Name als xjustiz_nachricht.xml,\n"
       "vorhandene Dateien ersetzen, Empfangsdatum in der Zukunft oder vor der\n"
       "Nachricht des Gerichts, Ablehnungsgrund „Sonstige“; nie die Warnungen,\n"
       "die von Verlust oder Widerspruch sprechen (siehe --allow)"},
      {"--allow", "ART[,ART…]", AllowHelp()},
      {"--register", "ORT",
       "das Antwortregister in der Datei ORT statt am üblichen Ort, oder auf dem\n"
       "PostgreSQL-Server ORT (postgresql://benutzer@server/datenbank, ohne\n"
       "Passwort; auch über die Umgebungsvariable TANDOR_EEB_REGISTER; unter\n"
       "Windows sonst das vom Administrator vorgegebene)"},
      {"--no-register", "",
       "ohne Antwortregister antworten: die Antwort wird nicht festgehalten\nund nicht mit früheren verglichen"},
      {"--csv", "", "die Zeilen als CSV für eine Tabellenkalkulation (UTF-8, „;“)"},
      {"--court", "CODE", "nur Antworten an das Gericht mit diesem Code (z. B. K1101)"},
      {"--since", "DATUM", "nur Antworten von diesem Tag an (TT.MM.JJJJ, JJJJ-MM-TT oder heute)"},
      {"--skip-answered", "",
       "eine Nachricht, die laut Antwortregister schon mit derselben Entscheidung\n"
       "beantwortet ist, gilt als erledigt: nichts wird geschrieben"},
      {"--json", "", "das Ergebnis als ein JSON-Array auf der Standardausgabe"},
      {"--jsonl", "",
       "das Ergebnis als JSON Lines: ein JSON-Objekt je Zeile und Anforderung,\n"
       "geschrieben, sobald sie erledigt ist"},
      {"--recursive", "", "ein ORDNER steht auch für die *.xml-Dateien seiner Unterordner"},
  };
  return Table;
}

const TOption* FindOption(std::string_view AName) {
  for (const TOption& O : OptionTable())
    if (O.Name == AName) return &O;
  return nullptr;
}

// A flag that was given yields a pointer to an empty string, not nullptr. The pointer leads into
// Values and is good only as long as this object keeps the entry.
const std::string* TWords::Value(std::string_view AName) const {
  const auto It = Values.find(AName);
  return It == Values.end() ? nullptr : &It->second;
}

std::string Quoted(std::string_view S) { return "„" + std::string(S) + "“"; }

// The words "a.xml --date heute -oout.xml" give the file "a.xml" and the values "--date" = "heute"
// and "-o" = "out.xml". Options and files may be mixed in any order. The first wrong word ends the
// parsing with an exception.
TWords SplitWords(const std::vector<std::string>& AArgs, std::string_view ACommand,
                  const std::vector<std::string_view>& AAllowed) {
  TWords R;
  bool OptionsEnded = false;
  for (std::size_t I = 0; I < AArgs.size(); ++I) {
    const std::string& Arg = AArgs[I];
    if (OptionsEnded || !IsOptionWord(Arg)) {
      R.Files.push_back(Arg);
      continue;
    }
    // Only the first "--" is dropped; a second one meets OptionsEnded above and is taken as a
    // file.
    if (Arg == "--") {
      OptionsEnded = true;
      continue;
    }
    const auto [Name, Inline] = SplitOptionWord(Arg);
    const TOption* Rule = FindOption(Name);
    if (!Rule) throw EUsage("Unbekannte Option " + Quoted(Arg) + ".");
    if (std::find(AAllowed.begin(), AAllowed.end(), Rule->Name) == AAllowed.end())
      throw EUsage("Die Option " + std::string(Name) + " gibt es beim Befehl " + std::string(ACommand) + " nicht.");
    const bool TakesValue = !Rule->ValueName.empty();
    if (!TakesValue && Inline) throw EUsage("Die Option " + std::string(Name) + " nimmt keinen Wert.");
    std::string Value;
    if (TakesValue) {
      if (!Inline && I + 1 >= AArgs.size()) throw EUsage("Der Option " + std::string(Name) + " fehlt ihr Wert.");
      Value = Inline ? *Inline : AArgs[++I];
      if (Value.empty()) throw EUsage("Der Wert der Option " + std::string(Name) + " ist leer.");
    }
    R.Values[std::string(Rule->Name)] = std::move(Value);  // the last one counts
  }
  return R;
}

// Steps over option values just as SplitWords does, so "--text --help" is a text and no call for
// help. It never throws for unknown options or missing values, so it can be asked before the line
// is known to be valid.
bool AsksFor(const std::vector<std::string>& AArgs, std::initializer_list<std::string_view> ANames) {
  for (std::size_t I = 0; I < AArgs.size(); ++I) {
    const std::string& A = AArgs[I];
    if (A == "--") return false;
    if (std::find(ANames.begin(), ANames.end(), A) != ANames.end()) return true;
    if (IsOptionWord(A) && TakesNextWord(A)) ++I;
  }
  return false;
}

TAnswerArgs AnswerArgsOf(const TWords& AWords, bool AAccepted, TDateTime AToday) {
  TAnswerArgs R;
  TakeOutput(AWords, R);
  R.Decision = DecisionOf(AAccepted, AWords, AToday);
  if (const std::string* Pdf = AWords.Value("--pdf")) {
    // With --output-dir Output is empty, so --pdf is refused there as well.
    if (R.Output != StandardOutput)
      throw EUsage("--pdf gilt nur mit -o -; sonst liegt der PDF-Bericht neben der Antwort.");
    CheckOutputFile(*Pdf);
    R.PdfFile = *Pdf;
  }
  // Replaces what DecisionOf took from --no-pdf: on standard output the report depends on --pdf
  // alone. Output keeps "-" and ToStandardOutput stays false here.
  if (R.Output == StandardOutput) R.Decision.CreatePdf = !R.PdfFile.empty();
  R.Allowed = AllowedKinds(AWords);
  if (const std::string* Register = AWords.Value("--register")) R.Register = *Register;
  R.NoRegister = AWords.Has("--no-register");
  R.SkipAnswered = AWords.Has("--skip-answered");
  // If both other options are given with --no-register, the message names --skip-answered.
  if (R.NoRegister && (!R.Register.empty() || R.SkipAnswered))
    throw EUsage(std::string(R.SkipAnswered ? "--skip-answered" : "--register") +
                 " braucht das Antwortregister und passt nicht zu --no-register.");
  return R;
}

std::string ReasonLines(std::string_view AIndent) {
  std::string Lines;
  for (const TRefusalReason& R : RefusalReasons) {
    Lines += std::string(AIndent) + std::string(R.Code) + "  " + std::string(R.Label);
    if (R.NeedsText) Lines += " (Begründung nötig)";
    if (!R.InXJustizList) Lines += "; nicht in der XJustiz-Codeliste";
    Lines += "\n";
  }
  // Removes the last line break, so the text can be placed inside a help entry. It needs at least
  // one refusal reason, since pop_back() on an empty string is undefined.
  Lines.pop_back();
  return Lines;
}

}  // namespace eeb::cli
