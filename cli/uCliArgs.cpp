#include "cli/uCliArgs.h"

#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileInput.h"
#include "eeb/uText.h"
#include "eeb/uUtf8.h"
#include "eeb/uVersion.h"
#include "eeb/uXJustiz.h"

namespace eeb::cli {

namespace {

// The commands an option belongs to, as bits.
enum : unsigned { ShowBit = 1, ConfirmBit = 2, RefuseBit = 4, AnswerBits = ConfirmBit | RefuseBit };

struct TOptionSpec {
  std::string_view Name;
  bool TakesValue;
  unsigned Commands;
};

constexpr TOptionSpec Options[] = {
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

const TOptionSpec* FindOption(std::string_view AName) {
  for (const TOptionSpec& O : Options)
    if (O.Name == AName) return &O;
  return nullptr;
}

struct TCommandName {
  std::string_view Name;
  TCommand Command;
  unsigned Bit;
};
constexpr TCommandName Commands[] = {
    {"show", TCommand::cmShow, ShowBit},
    {"confirm", TCommand::cmConfirm, ConfirmBit},
    {"refuse", TCommand::cmRefuse, RefuseBit},
};

std::string Quoted(std::string_view S) { return "„" + std::string(S) + "“"; }

// The words of the command line: options with their values, and the files.
struct TWords {
  std::map<std::string_view, std::string> Values;  // an option without value maps to ""
  std::vector<std::string> Files;
};

// "--name=value", "--name value", "-o value" and "-ovalue"; "--" ends the options.
TWords SplitWords(const std::vector<std::string>& AArgs, const TCommandName& ACommand) {
  TWords R;
  bool OptionsEnded = false;
  for (std::size_t I = 1; I < AArgs.size(); ++I) {
    const std::string& Arg = AArgs[I];
    if (OptionsEnded || Arg == "-" || Arg.empty() || Arg[0] != '-') {
      R.Files.push_back(Arg);
      continue;
    }
    if (Arg == "--") {
      OptionsEnded = true;
      continue;
    }
    std::string_view Name = Arg;
    std::optional<std::string> Inline;
    if (const auto Eq = Name.find('='); Name.starts_with("--") && Eq != std::string_view::npos) {
      Inline = std::string(Name.substr(Eq + 1));
      Name = Name.substr(0, Eq);
    } else if (!Name.starts_with("--") && Name.size() > 2) {
      Inline = std::string(Name.substr(2));
      Name = Name.substr(0, 2);
    }
    const TOptionSpec* Spec = FindOption(Name);
    if (!Spec) throw EUsage("Unbekannte Option " + Quoted(Arg) + ".");
    if (!(Spec->Commands & ACommand.Bit))
      throw EUsage("Die Option " + std::string(Name) + " gibt es beim Befehl " + std::string(ACommand.Name) +
                   " nicht.");
    if (R.Values.contains(Spec->Name)) throw EUsage("Die Option " + std::string(Name) + " ist mehrfach angegeben.");
    if (!Spec->TakesValue && Inline) throw EUsage("Die Option " + std::string(Name) + " nimmt keinen Wert.");
    std::string Value;
    if (Spec->TakesValue) {
      if (!Inline && I + 1 >= AArgs.size()) throw EUsage("Der Option " + std::string(Name) + " fehlt ihr Wert.");
      Value = Inline ? *Inline : AArgs[++I];
      if (Value.empty()) throw EUsage("Der Wert der Option " + std::string(Name) + " ist leer.");
    }
    R.Values[Spec->Name] = std::move(Value);
  }
  return R;
}

TDateTime ParseReceiptDate(const std::string& AText, TDateTime AToday) {
  if (AText == "heute") return AToday;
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

// The reason's text from a file ("-": standard input), as UTF-8 without byte-order mark.
std::string ReadTextFile(const std::string& APath) {
  std::string Bytes;
  if (APath == "-") {
    Bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    try {
      Bytes = std::string(ReadAllBytes(APath).View());
    } catch (const Exception& E) {
      throw EUsage("Die Begründung kann nicht gelesen werden: " + std::string(E.what()));
    }
  }
  if (Bytes.starts_with(Utf8Bom)) Bytes.erase(0, Utf8Bom.size());
  return Bytes;
}

std::string RefusalText(const TWords& AWords) {
  const auto Text = AWords.Values.find("--text");
  const auto File = AWords.Values.find("--text-file");
  if (Text != AWords.Values.end() && File != AWords.Values.end())
    throw EUsage("Geben Sie die Begründung entweder mit --text oder mit --text-file an, nicht mit beiden.");
  const std::string Raw = Text != AWords.Values.end()   ? Text->second
                          : File != AWords.Values.end() ? ReadTextFile(File->second)
                                                        : std::string();
  if (!IsValidUtf8(Raw)) throw EUsage("Die Begründung ist kein gültiger UTF-8-Text.");
  return TrimControl(Raw);
}

TEEBCreateOptions DecisionOf(TCommand ACommand, const TWords& AWords, TDateTime AToday) {
  TEEBCreateOptions R = TEEBCreateOptions::Default();
  R.Accepted = ACommand == TCommand::cmConfirm;
  R.ReceiptDate = AToday;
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
    R.RejectionText = RefusalText(AWords);
  }
  R.CreatePdf = !AWords.Values.contains("--no-pdf");
  R.DeviatingRecipient = AWords.Values.contains("--deviating-recipient");
  return R;
}

void TakeOutput(const TWords& AWords, TCliArgs& AArgs) {
  const auto Output = AWords.Values.find("-o");
  const auto Dir = AWords.Values.find("--output-dir");
  if (Output != AWords.Values.end() && Dir != AWords.Values.end())
    throw EUsage("Geben Sie entweder -o oder --output-dir an, nicht beide.");
  if (Output == AWords.Values.end() && Dir == AWords.Values.end())
    throw EUsage("Wohin soll die Antwort? Geben Sie -o AUSGABE (eine Datei) oder --output-dir ORDNER an.");
  if (Output != AWords.Values.end()) {
    if (AArgs.Files.size() != 1)
      throw EUsage("-o gilt für genau eine Datei; für mehrere Dateien geben Sie --output-dir ORDNER an.");
    AArgs.Output = Output->second;
  } else {
    AArgs.OutputDir = Dir->second;
  }
}

bool AsksForHelp(const std::vector<std::string>& AArgs) {
  for (const std::string& A : AArgs) {
    if (A == "--") return false;
    if (A == "-h" || A == "--help") return true;
  }
  return false;
}

}  // namespace

TCliArgs ParseCommandLine(const std::vector<std::string>& AArgs, TDateTime AToday) {
  TCliArgs R;
  if (AArgs.empty()) throw EUsage("Es fehlt ein Befehl: show, confirm oder refuse.");
  if (AsksForHelp(AArgs) || AArgs[0] == "help") return R;  // cmHelp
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
  R.Files = std::move(Words.Files);
  if (R.Files.empty()) throw EUsage("Es fehlt die Datei des Gerichts (DATEI oder ORDNER).");
  R.Json = Words.Values.contains("--json");
  if (R.Command == TCommand::cmShow) return R;
  R.Yes = Words.Values.contains("--yes");
  TakeOutput(Words, R);
  R.Decision = DecisionOf(R.Command, Words, AToday);
  return R;
}

std::string HelpText() {
  std::string Reasons;
  for (const TRefusalReason& R : RefusalReasons) {
    Reasons += "                          " + std::string(R.Code) + "  " + std::string(R.Label);
    if (R.NeedsText) Reasons += " (Begründung nötig)";
    if (!R.InXJustizList) Reasons += "; nicht in der XJustiz-Codeliste";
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
         "Ergebnisse stehen auf der Standardausgabe, Fehlermeldungen auf der Standardfehlerausgabe.\n"
         "\n"
         "Rückgabewert:\n"
         "  0  jede Anforderung beantwortet (show: jede Datei gelesen)\n"
         "  1  mindestens eine nicht beantwortet (nicht gelesen)\n"
         "  2  falscher Aufruf\n";
}

}  // namespace eeb::cli
