// Reading a court's request and building the answer, next to a bare pugixml parse of the same bytes,
// for requests of 1,000, 10,000 and 100,000 documents (about 1.1 KB each).
//
// After the timings it prints a summary: the time ratio to the bare parse, the time per 1,000
// documents (flat when the growth is linear), and the peak memory. Peak memory is measured in a
// fresh child process per size (this program started again with --peak): the child reads VmHWM
// from /proc/self/status before and after one run, so nothing of the parent's heap counts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "eeb/uEEBService.h"
#include "tests/eeb/RequestGenerator.h"

namespace {

const std::vector<long> Sizes = {1000, 10000, 100000};

std::filesystem::path& Folder() {
  static std::filesystem::path Dir;
  return Dir;
}

std::string RequestPath(long ACount) { return (Folder() / ("request_" + std::to_string(ACount) + ".xml")).string(); }

const std::string& RequestBytes(long ACount) {
  static std::map<long, std::string> Cache;
  auto It = Cache.find(ACount);
  if (It == Cache.end()) {
    It = Cache.emplace(ACount, eeb::test::GeneratedRequest(static_cast<std::size_t>(ACount))).first;
    std::ofstream(RequestPath(ACount), std::ios::binary) << It->second;
  }
  return It->second;
}

eeb::TEEBCreateOptions Options() {
  eeb::TEEBCreateOptions O = eeb::TEEBCreateOptions::Default();
  O.Accepted = false;
  O.RejectionCode = "2";
  O.RejectionText = "Anlage fehlt.";
  return O;
}

void BM_BareParse(benchmark::State& AState) {
  const std::string& Bytes = RequestBytes(AState.range(0));
  for (auto _ : AState) {
    pugi::xml_document Doc;
    const pugi::xml_parse_result R =
        Doc.load_buffer(Bytes.data(), Bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!R) AState.SkipWithError(R.description());
    benchmark::DoNotOptimize(Doc.first_child().internal_object());
  }
  AState.SetBytesProcessed(static_cast<std::int64_t>(AState.iterations() * Bytes.size()));
  AState.SetComplexityN(AState.range(0));
}

void BM_ReadAndBuild(benchmark::State& AState) {
  RequestBytes(AState.range(0));
  const std::string Path = RequestPath(AState.range(0));
  const eeb::TEEBCreateOptions O = Options();
  for (auto _ : AState) {
    const eeb::TEEBRequestData D = eeb::LoadRequestDataFromFile(Path);
    if (D.ReportItems.size() != static_cast<std::size_t>(AState.range(0))) AState.SkipWithError("wrong item count");
    const std::string Xml = eeb::BuildResponseXml362(D, O);
    benchmark::DoNotOptimize(Xml.data());
  }
  AState.SetBytesProcessed(static_cast<std::int64_t>(AState.iterations() * RequestBytes(AState.range(0)).size()));
  AState.SetComplexityN(AState.range(0));
}

BENCHMARK(BM_BareParse)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndBuild)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// Keeps the mean real time of each plain run for the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Millis;
  void ReportRuns(const std::vector<Run>& AReports) override {
    for (const Run& R : AReports)
      if (R.run_type == Run::RT_Iteration && !R.error_occurred)
        Millis[R.benchmark_name()] = R.GetAdjustedRealTime();  // in the unit set above, ms
    ConsoleReporter::ReportRuns(AReports);
  }
};

long VmHwmKiB() {
  std::ifstream In("/proc/self/status");
  std::string Line;
  while (std::getline(In, Line))
    if (Line.rfind("VmHWM:", 0) == 0) return std::strtol(Line.c_str() + 6, nullptr, 10);
  return -1;
}

// Child mode: one run of AMode on AFile, then "<peak before> <peak after>" in KiB.
int PeakChild(const std::string& AMode, const std::string& AFile) {
  const long Before = VmHwmKiB();
  if (AMode == "read") {
    const eeb::TEEBRequestData D = eeb::LoadRequestDataFromFile(AFile);
    const std::string Xml = eeb::BuildResponseXml362(D, Options());
    benchmark::DoNotOptimize(Xml.data());
  } else {
    std::ifstream In(AFile, std::ios::binary);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), {});
    pugi::xml_document Doc;
    Doc.load_buffer(Bytes.data(), Bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    benchmark::DoNotOptimize(Doc.first_child().internal_object());
  }
  std::printf("%ld %ld\n", Before, VmHwmKiB());
  return 0;
}

// Peak memory of one run in a fresh process, above what the process had before it, in MB.
double PeakMegabytes(const std::string& AMode, const std::string& AFile) {
  const std::string Self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string Cmd = "'" + Self + "' --peak " + AMode + " '" + AFile + "'";
  FILE* P = ::popen(Cmd.c_str(), "r");
  long Before = 0, After = 0;
  if (!P || std::fscanf(P, "%ld %ld", &Before, &After) != 2) After = Before = -1;
  if (P) ::pclose(P);
  return static_cast<double>(After - Before) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--peak") return PeakChild(argv[2], argv[3]);

  std::string Pattern = (std::filesystem::temp_directory_path() / "eeb_bench_XXXXXX").string();
  if (!::mkdtemp(Pattern.data())) return 1;
  Folder() = Pattern;

  benchmark::Initialize(&argc, argv);
  TSummaryReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  std::printf("\n%9s %9s %10s %12s %7s %16s %14s %14s\n", "documents", "file MB", "bare ms", "read+build ms", "ratio",
              "ms/1000 docs", "peak MB read", "peak MB bare");
  for (long N : Sizes) {
    const double Mb = static_cast<double>(RequestBytes(N).size()) / (1024.0 * 1024.0);
    const std::string Arg = "/" + std::to_string(N);
    const double Bare = Reporter.Millis["BM_BareParse" + Arg], Read = Reporter.Millis["BM_ReadAndBuild" + Arg];
    const double PeakRead = PeakMegabytes("read", RequestPath(N)), PeakBare = PeakMegabytes("bare", RequestPath(N));
    std::printf("%9ld %9.1f %10.2f %12.2f %7.2f %16.3f %8.1f (%.2fx) %8.1f (%.2fx)\n", N, Mb, Bare, Read,
                Bare > 0 ? Read / Bare : 0.0, Read * 1000.0 / static_cast<double>(N), PeakRead, PeakRead / Mb, PeakBare,
                PeakBare / Mb);
  }
  std::error_code Ec;
  std::filesystem::remove_all(Folder(), Ec);
  benchmark::Shutdown();
  return 0;
}
