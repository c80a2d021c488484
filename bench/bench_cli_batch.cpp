// What one answer of a batch costs: tandor_eeb_cli's own code answers 1,000 requests (copies of the
// 3.7 KB sample, each a message of its own, each answered with its report into its own folder) in this
// one process, against a floor that does only what no answer can skip: read each file, parse it in place
// with pugixml, and write two files of the answer's sizes the same atomic way (temporary file, fsync,
// rename), each into a folder of its own. Rounds alternate between the two sides so that a change in the
// machine's load hits both alike; the medians are printed, wall-clock and CPU time (the kernel splits the
// CPU time into user and system by sampling: only their sum is exact).
// Usage: bench_cli_batch [REQUESTS] [ROUNDS] [ours|floor]. With a side named, only that side runs (after
// one unmeasured batch of ours), so that strace, perf or callgrind see it alone. Pin it to one core
// (taskset -c 1). For half a minute after many files were deleted (by the end of an earlier run, too)
// ext4 creates new ones with more system time, on both sides.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <pugixml.hpp>

#include "cli/uCliCommands.h"
#include "eeb/uDateTime.h"
#include "eeb/uFileInput.h"
#include "eeb/uFileOutput.h"
#include "eeb/uUtf8.h"
#include "eeb/uXJustizSchema.h"
#include "eeb/uEEBAnswer.h"

namespace {

namespace fs = std::filesystem;
using namespace eeb;

constexpr int DefaultRequests = 1000, DefaultRounds = 9;
constexpr double MicrosPerSecond = 1e6;
constexpr double Bound = 1.5;  // what one answer may cost against the floor

struct TCost {
  double Wall = 0, User = 0, System = 0;  // seconds
};

double Seconds(const timeval& ATime) { return static_cast<double>(ATime.tv_sec) + ATime.tv_usec / MicrosPerSecond; }

template <typename TWork>
TCost Timed(TWork AWork) {
  rusage Before{}, After{};
  getrusage(RUSAGE_SELF, &Before);
  const auto Wall = std::chrono::steady_clock::now();
  AWork();
  const double Elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - Wall).count();
  getrusage(RUSAGE_SELF, &After);
  return {Elapsed, Seconds(After.ru_utime) - Seconds(Before.ru_utime),
          Seconds(After.ru_stime) - Seconds(Before.ru_stime)};
}

std::string Slurp(const std::string& APath) {
  std::ifstream In(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// The requests, one file each, as an office's inbox holds them: each a message of its own (a batch answers
// a message once), its id differing from the sample's in its first eight digits, so that each answer has
// a folder of its own name, too.
std::vector<std::string> MakeInbox(const fs::path& AFolder, int ACount) {
  std::string Bytes = Slurp(std::string(EEB_TESTDATA_DIR) + "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
  const std::size_t Id = Bytes.find("a0512833-9ead-42ff-849b-e26839529acb");
  if (Id == std::string::npos) throw std::runtime_error("the sample's message id is not there");
  fs::create_directories(AFolder);
  std::vector<std::string> Files;
  for (int I = 0; I < ACount; ++I) {
    char Name[32], IdStart[16];
    std::snprintf(Name, sizeof Name, "anforderung_%04d.xml", I);
    std::snprintf(IdStart, sizeof IdStart, "%08x", static_cast<unsigned>(I));
    Bytes.replace(Id, std::strlen(IdStart), IdStart);
    Files.push_back((AFolder / Name).string());
    std::ofstream(Files.back(), std::ios::binary) << Bytes;
  }
  return Files;
}

// As tandor_eeb_cli does it, its printing included; without the register, so that each round answers
// the same inbox afresh (bench_register measures what the register adds).
void AnswerBatch(const fs::path& AInbox, const fs::path& AOut, TDateTime AToday) {
  std::ostringstream Out, Err;
  const int Status = cli::RunCommandLine({"confirm", "--date", "heute", "--yes", "--no-register", "--json",
                                          "--output-dir", AOut.string(), AInbox.string()},
                                         {AToday, Out, Err});
  if (Status != cli::ExitAllAnswered) throw std::runtime_error("not answered: " + Err.str());
  if (Out.str().empty()) throw std::runtime_error("no JSON");
}

void Floor(const std::vector<std::string>& AFiles, const fs::path& AOut, std::size_t AXmlSize, std::size_t APdfSize) {
  const std::string Xml(AXmlSize, 'x'), Pdf(APdfSize, 'y');
  int N = 0;
  for (const std::string& File : AFiles) {
    TFileBytes Bytes = ReadAllBytes(File);
    pugi::xml_document Doc;
    if (!Doc.load_buffer_inplace(Bytes.Data.get(), Bytes.Size, pugi::parse_default, pugi::encoding_utf8))
      throw std::runtime_error("not parsed: " + File);
    const std::string Folder = (AOut / ("antwort_" + std::to_string(++N))).string();
    CreateFolderOf(Folder + "/xjustiz_nachricht.xml");
    WriteFileReplacing(Folder + "/xjustiz_nachricht.xml", Xml);
    WriteFileReplacing(Folder + "/xjustiz_nachricht.pdf", Pdf);
  }
}

double Median(std::vector<double> A) {
  std::sort(A.begin(), A.end());
  return A[A.size() / 2];
}

enum class TSide { Both, Ours, Floor };

// The costs of one side, round by round.
struct TCosts {
  std::vector<double> Wall, User, System, Cpu;
  void Add(const TCost& ACost) {
    Wall.push_back(ACost.Wall);
    User.push_back(ACost.User);
    System.push_back(ACost.System);
    Cpu.push_back(ACost.User + ACost.System);
  }
};

// Round by round, AOp of the two sides' figures.
template <typename TOp>
std::vector<double> ByRound(const std::vector<double>& A, const std::vector<double>& B, TOp AOp) {
  std::vector<double> R;
  for (std::size_t I = 0; I < A.size(); ++I) R.push_back(AOp(A[I], B[I]));
  return R;
}

struct TOptions {
  int Requests = DefaultRequests, Rounds = DefaultRounds;
  TSide Side = TSide::Both;
};

struct TResults {
  std::size_t XmlSize = 0, PdfSize = 0;
  TCost First, SchemaCheck;
  TCosts Ours, Bare;
};

TResults Measure(const fs::path& AWork, const TOptions& AOptions) {
  const std::vector<std::string> Files = MakeInbox(AWork / "eingang", AOptions.Requests);
  const TDateTime Today = TodayLocal();
  TResults R;

  // The first batch of a process also loads the schema, the DIN patterns and the court list.
  ::sync();
  R.First = Timed([&] { AnswerBatch(AWork / "eingang", AWork / "erste", Today); });
  const fs::path Sample = *fs::directory_iterator(AWork / "erste");
  R.XmlSize = fs::file_size(Sample / "xjustiz_nachricht.xml");
  R.PdfSize = fs::file_size(Sample / "xjustiz_nachricht.pdf");

  // Each side writes into folders of its own and starts with nothing of the other's left to write back.
  // Nothing is removed before the end: creating files among thousands just deleted costs ext4 more than
  // creating them anywhere else, which no office answering its inbox pays.
  int Batch = 0;
  const auto Run = [&](bool AOurs) {
    const fs::path Out = AWork / ("aus_" + std::to_string(++Batch));
    ::sync();
    return Timed([&] {
      if (AOurs)
        AnswerBatch(AWork / "eingang", Out, Today);
      else
        Floor(Files, Out, R.XmlSize, R.PdfSize);
    });
  };
  for (int Round = 0; Round < AOptions.Rounds; ++Round) {
    if (AOptions.Side == TSide::Ours) R.Ours.Add(Run(true));
    if (AOptions.Side == TSide::Floor) R.Bare.Add(Run(false));
    if (AOptions.Side != TSide::Both) continue;
    const bool OursFirst = Round % 2 == 0;
    const TCost A = Run(OursFirst), B = Run(!OursFirst);
    R.Ours.Add(OursFirst ? A : B);
    R.Bare.Add(OursFirst ? B : A);
  }

  // The part of an answer beyond the floor that the project's rules demand as it is: the XJustiz schema
  // check of the message, here alone and over and over on one message, so with the caches warm.
  std::string Message = Slurp((Sample / "xjustiz_nachricht.xml").string());
  Message.erase(0, Utf8Bom.size());
  R.SchemaCheck = Timed([&] {
    for (int I = 0; I < AOptions.Requests; ++I) ValidateReturnMessage(Message);
  });
  return R;
}

int Report(const TResults& R, const TOptions& AOptions) {
  const auto PerAnswer = [&](double ASeconds) { return ASeconds * MicrosPerSecond / AOptions.Requests; };
  std::printf("%d requests of 3.7 KB, each answered with its report (%zu + %zu bytes), medians of %d rounds\n",
              AOptions.Requests, R.XmlSize, R.PdfSize, AOptions.Rounds);
  const auto Print = [&](const char* AName, const TCosts& ACosts) {
    std::printf("per answer, %-14s wall %5.0f us, CPU %5.0f us (user %4.0f, system %4.0f)\n", AName,
                PerAnswer(Median(ACosts.Wall)), PerAnswer(Median(ACosts.Cpu)), PerAnswer(Median(ACosts.User)),
                PerAnswer(Median(ACosts.System)));
  };
  if (AOptions.Side != TSide::Floor) Print("tandor_eeb_cli", R.Ours);
  if (AOptions.Side != TSide::Ours) Print("floor", R.Bare);
  std::printf("the XJustiz schema check alone, warm: CPU %.0f us per message\n",
              PerAnswer(R.SchemaCheck.User + R.SchemaCheck.System));
  std::printf("first batch of the process, with loading schema and court list: %.0f us wall per answer\n",
              PerAnswer(R.First.Wall));
  if (AOptions.Side != TSide::Both) return 0;
  // Each round's pair ran side by side, so their ratio is free of the machine's slower drifts.
  const double Wall = Median(ByRound(R.Ours.Wall, R.Bare.Wall, std::divides<>()));
  const double Cpu = Median(ByRound(R.Ours.Cpu, R.Bare.Cpu, std::divides<>()));
  std::printf("against the floor (median of the rounds' ratios, at most %.1f): wall %.2f, CPU %.2f\n", Bound, Wall,
              Cpu);
  // The floor's own time swings with the file system's state; what an answer adds to it swings less.
  std::printf("beyond the floor (median of the rounds' differences): wall %+.0f us, CPU %+.0f us per answer\n",
              PerAnswer(Median(ByRound(R.Ours.Wall, R.Bare.Wall, std::minus<>()))),
              PerAnswer(Median(ByRound(R.Ours.Cpu, R.Bare.Cpu, std::minus<>()))));
  return Wall <= Bound && Cpu <= Bound ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions Options;
  if (argc > 1) Options.Requests = std::atoi(argv[1]);
  if (argc > 2) Options.Rounds = std::atoi(argv[2]);
  const std::string SideName = argc > 3 ? argv[3] : "both";
  Options.Side = SideName == "ours" ? TSide::Ours : SideName == "floor" ? TSide::Floor : TSide::Both;
  if (Options.Requests <= 0 || Options.Rounds <= 0 || (Options.Side == TSide::Both && SideName != "both")) {
    std::fprintf(stderr, "usage: bench_cli_batch [REQUESTS] [ROUNDS] [ours|floor]\n");
    return 2;
  }
  std::string Pattern = (fs::temp_directory_path() / "eeb_bench_batch_XXXXXX").string();
  if (!::mkdtemp(Pattern.data())) return 1;
  const fs::path Work = Pattern;
  TResults Results;
  try {
    Results = Measure(Work, Options);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    fs::remove_all(Work);
    return 1;
  }
  fs::remove_all(Work);
  return Report(Results, Options);
}
