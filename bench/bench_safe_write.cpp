// What writing an answer safely costs: the files of one answer (a message and its report of typical sizes)
// put in place as an answer now does it (both locks, temporary files beside the targets, each made
// durable, the renames, then the folder made durable) against the way before (one temporary file per
// target, made durable and renamed, no locks). Compare the two with BM_WholeAnswer: the difference is the
// part of one answer that safe writing adds.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "eeb/uEEBAnswer.h"
#include "eeb/uEEBRun.h"
#include "eeb/uFileOutput.h"
#include "eeb/uSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t MessageBytes = 4 * 1024, ReportBytes = 24 * 1024;
const std::string Message(MessageBytes, 'm'), Report(ReportBytes, 'r');

fs::path Folder() {
  static const fs::path F = [] {
    fs::path P = fs::temp_directory_path() / ("bench_safe_write_" + std::to_string(::getpid()));
    fs::create_directories(P);
    return P;
  }();
  return F;
}

void BM_SafeWrite(benchmark::State& AState) {
  const std::string Dir = Folder().string() + "/";
  for (auto _ : AState) {
    const eeb::TFolder F(Dir, Dir + "xjustiz_nachricht.xml");
    const std::optional<eeb::TLock> Id = eeb::LockForUser("message bench", 1000);
    const std::optional<eeb::TLock> Path = eeb::LockInFolder(F, "xjustiz_nachricht.xml", 1000);
    eeb::TStagedFile Xml(F, "xjustiz_nachricht.xml"), Pdf(F, "xjustiz_nachricht.pdf");
    Xml.Write(Message);
    Pdf.Write(Report);
    Xml.PutInPlace();
    Pdf.PutInPlace();
    F.Sync(Dir);
  }
}
BENCHMARK(BM_SafeWrite)->Unit(benchmark::kMillisecond);

// The way before: per file a temporary file, written, made durable, renamed.
void WriteBefore(const std::string& ATarget, const std::string& ABytes) {
  std::string Pattern = ATarget + ".XXXXXX";
  const int Fd = ::mkstemp(Pattern.data());
  if (Fd < 0 || ::write(Fd, ABytes.data(), ABytes.size()) != static_cast<ssize_t>(ABytes.size())) std::abort();
  ::fsync(Fd);
  ::close(Fd);
  std::rename(Pattern.c_str(), ATarget.c_str());
}

void BM_WriteBefore(benchmark::State& AState) {
  const std::string Dir = Folder().string() + "/";
  for (auto _ : AState) {
    WriteBefore(Dir + "xjustiz_nachricht.xml", Message);
    WriteBefore(Dir + "xjustiz_nachricht.pdf", Report);
  }
}
BENCHMARK(BM_WriteBefore)->Unit(benchmark::kMillisecond);

// One whole answer as the command line makes it, replacing the one before in the same place.
void BM_WholeAnswer(benchmark::State& AState) {
  const eeb::TEEBRequest Request =
      eeb::ReadRequest(std::string(EEB_TESTDATA_DIR) + "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
  const eeb::TEEBOutput Output = eeb::OutputAt(Folder().string() + "/answer/xjustiz_nachricht.xml");
  for (auto _ : AState) eeb::CreateAnswer(Request, eeb::TEEBCreateOptions::Default(), Output, eeb::NewRun());
}
BENCHMARK(BM_WholeAnswer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code Ec;
  fs::remove_all(Folder(), Ec);
  return 0;
}
