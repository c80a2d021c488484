// Reading a court's request and building the answer, next to the floor of that work: reading the same
// file and parsing it in place with the reader's options, for requests of 1,000, 10,000 and 100,000
// documents (about 1.1 KB each). Each size runs in repetitions long enough to time it; the summary
// prints the medians and the ratio to the floor.
//
// For the whole process, bench/time_request.sh runs this program with --once (one run of either side
// on one file, nothing else) under /usr/bin/time -v; --write makes the files.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include "eeb/uEEBAnswer.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uEEBResponseService.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uFileInput.h"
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

// The reader's parse options (eeb/uXmlTree.cpp): the floor does the same parse, without the checks that
// make it XML.
constexpr unsigned ReaderParseOptions = pugi::parse_cdata | pugi::parse_wconv_attribute | pugi::parse_eol |
                                        pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment |
                                        pugi::parse_declaration | pugi::parse_doctype;

// What any reader of the request must do: read the file and parse it.
std::size_t FloorOnce(const std::string& APath) {
  eeb::TFileBytes Bytes = eeb::ReadAllBytes(APath);
  pugi::xml_document Doc;
  if (!Doc.load_buffer_inplace(Bytes.Data.get(), Bytes.Size, ReaderParseOptions, pugi::encoding_utf8)) std::abort();
  benchmark::DoNotOptimize(Doc.first_child().internal_object());
  return Bytes.Size;
}

std::size_t ReadAndBuildOnce(const std::string& APath) {
  const eeb::TEEBRequestData D = eeb::LoadRequestDataFromFile(APath);
  const std::string Xml = eeb::BuildResponseXml362(D, Options());
  benchmark::DoNotOptimize(Xml.data());
  return D.ReportItems.size();
}

void BM_Floor(benchmark::State& AState) {
  RequestBytes(AState.range(0));
  const std::string Path = RequestPath(AState.range(0));
  for (auto _ : AState) FloorOnce(Path);
  AState.SetBytesProcessed(static_cast<std::int64_t>(AState.iterations() * RequestBytes(AState.range(0)).size()));
}

void BM_ReadAndBuild(benchmark::State& AState) {
  RequestBytes(AState.range(0));
  const std::string Path = RequestPath(AState.range(0));
  for (auto _ : AState)
    if (ReadAndBuildOnce(Path) != static_cast<std::size_t>(AState.range(0))) AState.SkipWithError("wrong item count");
  AState.SetBytesProcessed(static_cast<std::int64_t>(AState.iterations() * RequestBytes(AState.range(0)).size()));
}

// At least a second per repetition, so even the largest size runs several times; medians of nine.
constexpr double MinSeconds = 1.0;
constexpr int Repetitions = 9;
// Both sides run the same sizes the same way.
void AtEverySize(benchmark::internal::Benchmark* B) {
  for (const long Documents : Sizes) B->Arg(Documents);
  B->MinTime(MinSeconds)->Repetitions(Repetitions)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Floor)->Apply(AtEverySize);
BENCHMARK(BM_ReadAndBuild)->Apply(AtEverySize);

// Keeps the median CPU time of each benchmark for the summary.
class TSummaryReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> Millis;
  void ReportRuns(const std::vector<Run>& AReports) override {
    for (const Run& R : AReports)
      if (R.run_type == Run::RT_Aggregate && R.aggregate_name == "median" && !R.error_occurred)
        Millis[R.run_name.function_name + "/" + R.run_name.args] = R.GetAdjustedCPUTime();  // in the unit set above, ms
    ConsoleReporter::ReportRuns(AReports);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--write") {
    std::ofstream(argv[3], std::ios::binary) << eeb::test::GeneratedRequest(std::stoul(argv[2]));
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--once") {
    if (std::string(argv[2]) == "floor") return FloorOnce(argv[3]) > 0 ? 0 : 1;
    return ReadAndBuildOnce(argv[3]) > 0 ? 0 : 1;
  }

  // A warm heap for both sides: freed memory stays with the process instead of going back to the
  // system after each run, so neither side is timed filling fresh pages the other one reuses. Large
  // blocks (the file, the tree's big pages) come from the heap as well instead of fresh mappings.
  constexpr int KeepFreedMemory = 1 << 30;
  ::mallopt(M_TRIM_THRESHOLD, KeepFreedMemory);
  ::mallopt(M_MMAP_MAX, 0);

  std::string Pattern = (std::filesystem::temp_directory_path() / "eeb_bench_XXXXXX").string();
  if (!::mkdtemp(Pattern.data())) return 1;
  Folder() = Pattern;

  // The repetitions of both sides take turns in random order, so a change in the machine's speed
  // during the run hits both alike.
  std::vector<char*> Args(argv, argv + argc);
  std::string Interleave = "--benchmark_enable_random_interleaving=true";
  Args.insert(Args.begin() + 1, Interleave.data());
  int ArgCount = static_cast<int>(Args.size());
  benchmark::Initialize(&ArgCount, Args.data());
  TSummaryReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);

  std::printf("\n%9s %9s %10s %14s %7s\n", "documents", "file MB", "floor ms", "read+build ms", "ratio");
  for (long N : Sizes) {
    const double Mb = static_cast<double>(RequestBytes(N).size()) / (1024.0 * 1024.0);
    const std::string Arg = "/" + std::to_string(N);
    const double Floor = Reporter.Millis["BM_Floor" + Arg], Read = Reporter.Millis["BM_ReadAndBuild" + Arg];
    std::printf("%9ld %9.1f %10.2f %14.2f %7.2f\n", N, Mb, Floor, Read, Floor > 0 ? Read / Floor : 0.0);
  }
  std::error_code Ec;
  std::filesystem::remove_all(Folder(), Ec);
  benchmark::Shutdown();
  return 0;
}
