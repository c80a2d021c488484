// The command line's results as they happen: the real tandor_eeb_cli answers 1,000 requests (copies of the
// 3.7 KB sample, each a message of its own, each with its report into its own folder) with --jsonl and with
// --json, in alternating rounds, its standard output to a file; the median wall time of each and their
// ratio are printed (at most 1.05). Then its peak memory (the child's maximum resident set) for batches of
// 2,000 and 20,000 requests with --jsonl, and what each request beyond the first 2,000 added.
// Usage: bench_cli_stream [ROUNDS] [LARGE]. Runs on Linux.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int DefaultRounds = 5, Requests = 1'000, SmallBatch = 2'000, DefaultLargeBatch = 20'000;
constexpr double Bound = 1.05;
constexpr double KibPerMib = 1024.0;
constexpr const char* SampleId = "a0512833-9ead-42ff-849b-e26839529acb";

std::string Slurp(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void MakeInbox(const fs::path& AFolder, int ACount) {
  fs::create_directories(AFolder);
  const std::string Sample = Slurp(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
  const std::size_t Id = Sample.find(SampleId);
  if (Id == std::string::npos) throw std::runtime_error("sample without its id");
  for (int I = 0; I < ACount; ++I) {
    char Name[32], IdStart[16];
    std::snprintf(Name, sizeof Name, "anforderung_%05d.xml", I);
    std::snprintf(IdStart, sizeof IdStart, "%08x", static_cast<unsigned>(I));
    std::string Bytes = Sample;
    Bytes.replace(Id, 8, IdStart);
    std::ofstream(AFolder / Name, std::ios::binary) << Bytes;
  }
}

struct TRun {
  double Wall = 0;
  long PeakKib = 0;
};

// One whole call of the program, its standard output to AOut; fails unless every request was answered.
TRun RunCli(const std::vector<std::string>& AArgs, const fs::path& AOut) {
  std::vector<std::string> Words = {EEB_CLI};
  Words.insert(Words.end(), AArgs.begin(), AArgs.end());
  std::vector<char*> Argv;
  for (std::string& W : Words) Argv.push_back(W.data());
  Argv.push_back(nullptr);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, AOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const auto Start = std::chrono::steady_clock::now();
  pid_t Pid = 0;
  if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + Words[0]);
  posix_spawn_file_actions_destroy(&Actions);
  int Status = 0;
  rusage Usage{};
  if (::wait4(Pid, &Status, 0, &Usage) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw std::runtime_error("the batch was not answered: status " + std::to_string(WEXITSTATUS(Status)));
  TRun R;
  R.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  R.PeakKib = Usage.ru_maxrss;
  return R;
}

double Median(std::vector<double> A) {
  std::sort(A.begin(), A.end());
  return A[A.size() / 2];
}

int Measure(const fs::path& AWork, int ARounds, int ALarge) {
  ::setenv("TANDOR_EEB_REGISTER", (AWork / "register.sqlite").c_str(), 1);
  MakeInbox(AWork / "eingang", Requests);
  int Batch = 0;
  const auto Answer = [&](const char* AFormat, const fs::path& AInbox) {
    const fs::path Out = AWork / ("aus_" + std::to_string(++Batch));
    const TRun R =
        RunCli({"confirm", "--date", "heute", "--yes", AFormat, "--output-dir", Out.string(), AInbox.string()},
               AWork / "ergebnis.json");
    fs::remove_all(Out);
    fs::remove(AWork / "register.sqlite");
    return R;
  };
  Answer("--jsonl", AWork / "eingang");  // loads what the first batch of a machine loads
  std::vector<double> Lines, Array, Ratios;
  for (int Round = 0; Round < ARounds; ++Round) {
    const bool LinesFirst = Round % 2 == 0;
    const TRun A = Answer(LinesFirst ? "--jsonl" : "--json", AWork / "eingang");
    const TRun B = Answer(LinesFirst ? "--json" : "--jsonl", AWork / "eingang");
    Lines.push_back((LinesFirst ? A : B).Wall);
    Array.push_back((LinesFirst ? B : A).Wall);
    Ratios.push_back(Lines.back() / Array.back());
  }
  const double Ratio = Median(Ratios);
  std::printf("%d answers with their reports, medians of %d rounds: --jsonl %.2f s, --json %.2f s\n", Requests, ARounds,
              Median(Lines), Median(Array));
  std::printf("--jsonl against --json (median of the rounds' ratios, at most %.2f): %.3f\n", Bound, Ratio);

  fs::remove_all(AWork / "eingang");
  MakeInbox(AWork / "klein", SmallBatch);
  MakeInbox(AWork / "gross", ALarge);
  const TRun Small = Answer("--jsonl", AWork / "klein");
  const TRun Large = Answer("--jsonl", AWork / "gross");
  std::printf("peak memory with --jsonl: %d requests %.1f MiB, %d requests %.1f MiB (%.1f s)\n", SmallBatch,
              Small.PeakKib / KibPerMib, ALarge, Large.PeakKib / KibPerMib, Large.Wall);
  std::printf("each request beyond the first %d: %+.0f bytes\n", SmallBatch,
              (Large.PeakKib - Small.PeakKib) * 1024.0 / (ALarge - SmallBatch));
  return Ratio <= Bound ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int Rounds = argc > 1 ? std::atoi(argv[1]) : DefaultRounds;
  const int Large = argc > 2 ? std::atoi(argv[2]) : DefaultLargeBatch;
  if (Rounds <= 0 || Large <= SmallBatch) {
    std::fprintf(stderr, "usage: bench_cli_stream [ROUNDS] [LARGE > %d]\n", SmallBatch);
    return 2;
  }
  std::string Pattern = (fs::temp_directory_path() / "eeb_bench_stream_XXXXXX").string();
  if (!::mkdtemp(Pattern.data())) return 1;
  const fs::path Work = Pattern;
  int Status = 1;
  try {
    Status = Measure(Work, Rounds, Large);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
  }
  fs::remove_all(Work);
  return Status;
}
