// How the time of one CreateResponseFile call splits: reading the request, building the message,
// writing it, the court-name look-ups in the real code list, and drawing and writing the report.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "eeb/uEEBService.h"
#include "eeb/uFileOutput.h"
#include "eeb/uXJustizSchema.h"
#include "pdf/uEEBPdfBuilder.h"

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

void BM_BuildMessage(benchmark::State& State) {
  const auto Data = eeb::LoadRequestDataFromFile(Files().Input);
  const auto Options = eeb::TEEBCreateOptions::Default();
  for (auto _ : State) benchmark::DoNotOptimize(eeb::BuildResponseXml362(Data, Options));
}
BENCHMARK(BM_BuildMessage)->Unit(benchmark::kMicrosecond);

void BM_WriteMessage(benchmark::State& State) {
  const std::string Xml = "\xEF\xBB\xBF" + eeb::BuildResponseXml362(eeb::LoadRequestDataFromFile(Files().Input),
                                                                    eeb::TEEBCreateOptions::Default());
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

// The two court partners of the report: one early and one late in the list of 2,751 courts.
void BM_CourtLookups(benchmark::State& State) {
  const auto Data = eeb::LoadRequestDataFromFile(Files().Input);
  for (auto _ : State) {
    benchmark::DoNotOptimize(eeb::PartnerToText(Data.AbsenderHin));
    benchmark::DoNotOptimize(eeb::PartnerToText(Data.EmpfaengerHin));
  }
}
BENCHMARK(BM_CourtLookups)->Unit(benchmark::kMicrosecond);

void BM_BuildReport(benchmark::State& State) {
  const auto Data = eeb::LoadRequestDataFromFile(Files().Input);
  const auto Options = eeb::TEEBCreateOptions::Default();
  for (auto _ : State) eeb::TEEBPdfBuilder::BuildPdf(Data, Options, Files().Pdf);
}
BENCHMARK(BM_BuildReport)->Unit(benchmark::kMicrosecond);

// What the first creation of a process pays once: loading the schema and the DIN 91379 patterns.
void PrintSchemaLoadTime() {
  const std::string Xml =
      eeb::BuildResponseXml362(eeb::LoadRequestDataFromFile(Files().Input), eeb::TEEBCreateOptions::Default());
  const auto Start = std::chrono::steady_clock::now();
  eeb::ValidateReturnMessage(Xml);
  const std::chrono::duration<double, std::milli> Elapsed = std::chrono::steady_clock::now() - Start;
  std::printf("First schema check of the process, with loading the schema: %.1f ms\n", Elapsed.count());
}

}  // namespace

int main(int argc, char** argv) {
  PrintSchemaLoadTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
