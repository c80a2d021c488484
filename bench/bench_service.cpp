// How the time of one CreateResponseFile call splits. The parts follow the creation's steps and do
// not overlap: reading the request, reading clock and message id, building the message, the schema
// check, writing the message, and drawing and writing the report (its court names included, answered
// from the table once the list is read). What a process pays once, loading the schema and reading the
// court list, is printed apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "eeb/uEEBAnswer.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uEEBResponseService.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uFileOutput.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uCodeList.h"
#include "eeb/uEEBReport.h"

namespace {

namespace fs = std::filesystem;

// A typical request: a court writes to another court's party, five documents ask for an eEB.
std::string TypicalRequest() {
  std::string S =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<tns:nachricht.gds.uebermittlungSchriftgutobjekte.0005005 xmlns:tns=\"http://www.xjustiz.de\">\n"
      " <tns:nachrichtenkopf xjustizVersion=\"3.6.2\">\n"
      "  <tns:erstellungszeitpunkt>2024-03-14T10:12:00+01:00</tns:erstellungszeitpunkt>\n"
      "  <tns:absender><tns:informationen><tns:auswahl_kommunikationspartner>"
      "<tns:gericht listVersionID=\"3.6\"><code>K1101</code></tns:gericht>"
      "</tns:auswahl_kommunikationspartner></tns:informationen>"
      "<tns:aktenzeichen>1 C 23/24</tns:aktenzeichen>"
      "<tns:eigeneNachrichtenID>a0512833-9ead-42ff-849b-e26839529acb</tns:eigeneNachrichtenID></tns:absender>\n"
      "  <tns:empfaenger><tns:informationen><tns:auswahl_kommunikationspartner>"
      "<tns:gericht listVersionID=\"3.6\"><code>Z7350</code></tns:gericht>"
      "</tns:auswahl_kommunikationspartner></tns:informationen>"
      "<tns:auswahl_aktenzeichen><tns:aktenzeichen.freitext>AZ-1</tns:aktenzeichen.freitext></tns:auswahl_aktenzeichen>"
      "</tns:empfaenger>\n"
      " </tns:nachrichtenkopf>\n"
      " <tns:grunddaten><tns:verfahrensdaten><tns:kurzrubrum>Muster ./. Beispiel</tns:kurzrubrum>"
      "</tns:verfahrensdaten></tns:grunddaten>\n <tns:schriftgutobjekte>\n";
  for (int I = 1; I <= 5; ++I)
    S += "  <tns:dokument><tns:identifikation><tns:nummerImUebergeordnetenContainer>" + std::to_string(I) +
         "</tns:nummerImUebergeordnetenContainer></tns:identifikation>"
         "<tns:datumDesSchreibens>2024-03-14</tns:datumDesSchreibens><tns:xjustiz.fachspezifischeDaten>"
         "<tns:dokumentklasse><code>001</code></tns:dokumentklasse><tns:anzeigename>Verfügung " +
         std::to_string(I) +
         "</tns:anzeigename><tns:ruecksendungEEB.erforderlich>true</tns:ruecksendungEEB.erforderlich>"
         "</tns:xjustiz.fachspezifischeDaten></tns:dokument>\n";
  return S + " </tns:schriftgutobjekte>\n</tns:nachricht.gds.uebermittlungSchriftgutobjekte.0005005>\n";
}

struct TFiles {
  fs::path Dir;
  std::string Input, Xml, Pdf;
  TFiles() {
    std::string Pattern = (fs::temp_directory_path() / "eeb_bench_XXXXXX").string();
    if (!::mkdtemp(Pattern.data())) std::abort();
    Dir = Pattern;
    Input = (Dir / "in.xml").string();
    Xml = (Dir / "out" / "xjustiz_nachricht.xml").string();
    Pdf = (Dir / "out" / "xjustiz_nachricht.pdf").string();
    std::ofstream(Input, std::ios::binary) << TypicalRequest();
  }
  ~TFiles() {
    std::error_code Ec;
    fs::remove_all(Dir, Ec);
  }
};

TFiles& Files() {
  static TFiles F;
  return F;
}

void BM_CreateResponseFile(benchmark::State& State) {
  const auto Options = eeb::TEEBCreateOptions::Default();
  for (auto _ : State) eeb::TEEBService::CreateResponseFile(Files().Input, Files().Xml, Files().Pdf, Options);
}
BENCHMARK(BM_CreateResponseFile)->Unit(benchmark::kMicrosecond);

void BM_ReadRequest(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(eeb::LoadRequestDataFromFile(Files().Input));
}
BENCHMARK(BM_ReadRequest)->Unit(benchmark::kMicrosecond);

// What the service reads once per creation: the clock and a new message id.
void BM_NewRun(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(eeb::NewRun());
}
BENCHMARK(BM_NewRun)->Unit(benchmark::kMicrosecond);

void BM_BuildMessage(benchmark::State& State) {
  const auto Data = eeb::LoadRequestDataFromFile(Files().Input);
  const auto Options = eeb::TEEBCreateOptions::Default();
  const eeb::TEEBRun Run = eeb::NewRun();
  for (auto _ : State) benchmark::DoNotOptimize(eeb::BuildResponseXml362(Data, Options, Run));
}
BENCHMARK(BM_BuildMessage)->Unit(benchmark::kMicrosecond);

void BM_WriteMessage(benchmark::State& State) {
  const std::string Xml =
      std::string(eeb::Utf8Bom) +
      eeb::BuildResponseXml362(eeb::LoadRequestDataFromFile(Files().Input), eeb::TEEBCreateOptions::Default());
  for (auto _ : State) {
    eeb::CreateFolderOf(Files().Xml);
    eeb::WriteFileReplacing(Files().Xml, Xml);
  }
}
BENCHMARK(BM_WriteMessage)->Unit(benchmark::kMicrosecond);

// The check against the built-in XJustiz schema, after its one-time load (BM_LoadSchemaOnce).
void BM_SchemaCheck(benchmark::State& State) {
  const std::string Xml =
      eeb::BuildResponseXml362(eeb::LoadRequestDataFromFile(Files().Input), eeb::TEEBCreateOptions::Default());
  eeb::ValidateReturnMessage(Xml);
  for (auto _ : State) eeb::ValidateReturnMessage(Xml);
}
BENCHMARK(BM_SchemaCheck)->Unit(benchmark::kMicrosecond);

// As the service does it: the court names into the run, then the report's bytes into the file.
void BM_BuildReport(benchmark::State& State) {
  const auto Data = eeb::LoadRequestDataFromFile(Files().Input);
  const auto Options = eeb::TEEBCreateOptions::Default();
  eeb::TEEBRun Run = eeb::NewRun();
  for (auto _ : State) {
    Run.AbsenderHinName = eeb::CourtNameOf(Data.AbsenderHin);
    Run.EmpfaengerHinName = eeb::CourtNameOf(Data.EmpfaengerHin);
    eeb::CreateFolderOf(Files().Pdf);
    eeb::WriteFileReplacing(Files().Pdf, eeb::TEEBPdfBuilder::BuildPdfBytes(Data, Options, Run));
  }
}
BENCHMARK(BM_BuildReport)->Unit(benchmark::kMicrosecond);

// What the first creation of a process pays once: loading the DIN 91379 patterns with the first
// message built, and the schema with the first message checked.
void PrintSchemaLoadTime() {
  using TMillis = std::chrono::duration<double, std::milli>;
  const auto Data = eeb::LoadRequestDataFromFile(Files().Input);
  const auto Start = std::chrono::steady_clock::now();
  const std::string Xml = eeb::BuildResponseXml362(Data, eeb::TEEBCreateOptions::Default());
  const auto Built = std::chrono::steady_clock::now();
  eeb::ValidateReturnMessage(Xml);
  const auto Checked = std::chrono::steady_clock::now();
  std::printf("First message of the process, with loading the DIN 91379 patterns: %.1f ms\n",
              TMillis(Built - Start).count());
  std::printf("First schema check of the process, with loading the schema: %.1f ms\n",
              TMillis(Checked - Built).count());
}

// Likewise the first court name of the process, with reading the list of 2,751 courts into its table.
void PrintCourtListLoadTime() {
  const auto Data = eeb::LoadRequestDataFromFile(Files().Input);
  const auto Start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(eeb::CourtNameOf(Data.AbsenderHin));
  const std::chrono::duration<double, std::milli> Elapsed = std::chrono::steady_clock::now() - Start;
  std::printf("First court name of the process, with reading the court list: %.1f ms\n", Elapsed.count());
}

// Keeps each benchmark's CPU time per call, to set the sum of the parts beside the whole.
class TPartsReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Micros;
  void ReportRuns(const std::vector<Run>& AReports) override {
    for (const Run& R : AReports)
      if (!R.error_occurred) Micros[R.run_name.function_name] = R.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(AReports);
  }
};

// Paths checks and fitting the texts again for the report are the rest, not timed on their own.
void PrintParts(TPartsReporter& AReporter) {
  const char* const Parts[] = {"BM_ReadRequest", "BM_NewRun",       "BM_BuildMessage",
                               "BM_SchemaCheck", "BM_WriteMessage", "BM_BuildReport"};
  double Sum = 0;
  for (const char* Part : Parts) Sum += AReporter.Micros[Part];
  const double Whole = AReporter.Micros["BM_CreateResponseFile"];
  std::printf("\nWhole creation %.0f us CPU; its parts add up to %.0f us:", Whole, Sum);
  for (const char* Part : Parts)
    std::printf(" %s %.0f%%", Part + 3, Whole > 0 ? AReporter.Micros[Part] * 100.0 / Whole : 0.0);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  PrintSchemaLoadTime();
  PrintCourtListLoadTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TPartsReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintParts(Reporter);
  benchmark::Shutdown();
  return 0;
}
