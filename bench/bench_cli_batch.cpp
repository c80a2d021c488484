// What one answer of a batch costs: tandor_eeb_cli's own code answers 1,000 requests (copies of the
// 3.7 KB sample, each with its report, each into its own folder) in this one process, against a floor
// that does only what no answer can skip: read each file, parse it in place with pugixml, and write two
// files of the answer's sizes the same atomic way (temporary file, fsync, rename) into the same folders.
// Rounds alternate between the two sides so that a change in the machine's load hits both alike; the
// medians are printed, wall-clock and CPU time. Usage: bench_cli_batch [REQUESTS] [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "cli/uCliArgs.h"
#include "cli/uCliPrint.h"
#include "cli/uCliRun.h"
#include "eeb/uDateTime.h"
#include "eeb/uFileInput.h"
#include "eeb/uFileOutput.h"
#include "service/uEEBAnswer.h"

namespace {

namespace fs = std::filesystem;
using namespace eeb;

constexpr int DefaultRequests = 1000, DefaultRounds = 5;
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

// The requests, one file each, as an office's inbox holds them.
std::vector<std::string> MakeInbox(const fs::path& AFolder, int ACount) {
  const std::string Bytes =
      Slurp(std::string(EEB_TESTDATA_DIR) + "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
  fs::create_directories(AFolder);
  std::vector<std::string> Files;
  for (int I = 0; I < ACount; ++I) {
    char Name[32];
    std::snprintf(Name, sizeof Name, "anforderung_%04d.xml", I);
    Files.push_back((AFolder / Name).string());
    std::ofstream(Files.back(), std::ios::binary) << Bytes;
  }
  return Files;
}

// As tandor_eeb_cli does it, its printing included.
void AnswerBatch(const fs::path& AInbox, const fs::path& AOut, TDateTime AToday) {
  const cli::TCliArgs Args = cli::ParseCommandLine(
      {"confirm", "--date", "heute", "--yes", "--json", "--output-dir", AOut.string(), AInbox.string()}, AToday);
  cli::TRequestList List = cli::ListRequests(Args.Files);
  cli::AnswerEach(List.Results, Args, AToday);
  const std::string Json = cli::AnswersJson(List.Results, Args);
  for (const cli::TCliResult& R : List.Results)
    if (!R.Ok()) {
      std::fprintf(stderr, "not answered: %s: %s\n", R.File.c_str(), R.ErrorText.c_str());
      std::exit(1);
    }
  if (Json.empty()) std::exit(1);
}

void Floor(const std::vector<std::string>& AFiles, const fs::path& AOut, std::size_t AXmlSize, std::size_t APdfSize) {
  const std::string Xml(AXmlSize, 'x'), Pdf(APdfSize, 'y');
  int N = 0;
  for (const std::string& File : AFiles) {
    TFileBytes Bytes = ReadAllBytes(File);
    pugi::xml_document Doc;
    if (!Doc.load_buffer_inplace(Bytes.Data.get(), Bytes.Size, pugi::parse_default, pugi::encoding_utf8)) std::exit(1);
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

}  // namespace

int main(int argc, char** argv) {
  const int Requests = argc > 1 ? std::atoi(argv[1]) : DefaultRequests;
  const int Rounds = argc > 2 ? std::atoi(argv[2]) : DefaultRounds;
  if (Requests <= 0 || Rounds <= 0) {
    std::fprintf(stderr, "usage: bench_cli_batch [REQUESTS] [ROUNDS]\n");
    return 2;
  }
  std::string Pattern = (fs::temp_directory_path() / "eeb_bench_batch_XXXXXX").string();
  if (!::mkdtemp(Pattern.data())) return 1;
  const fs::path Work = Pattern;
  const std::vector<std::string> Files = MakeInbox(Work / "eingang", Requests);
  const TDateTime Today = TodayLocal();

  // The first batch of a process also loads the schema, the DIN patterns and the court list.
  const TCost First = Timed([&] { AnswerBatch(Work / "eingang", Work / "erste", Today); });
  const fs::path Sample = *fs::directory_iterator(Work / "erste");
  const std::size_t XmlSize = fs::file_size(Sample / "xjustiz_nachricht.xml");
  const std::size_t PdfSize = fs::file_size(Sample / "xjustiz_nachricht.pdf");
  fs::remove_all(Work / "erste");

  std::vector<double> OursWall, OursUser, OursSystem, FloorWall, FloorUser, FloorSystem;
  for (int R = 0; R < Rounds; ++R) {
    const TCost Ours = Timed([&] { AnswerBatch(Work / "eingang", Work / "aus", Today); });
    fs::remove_all(Work / "aus");
    const TCost Bare = Timed([&] { Floor(Files, Work / "aus", XmlSize, PdfSize); });
    fs::remove_all(Work / "aus");
    OursWall.push_back(Ours.Wall);
    OursUser.push_back(Ours.User);
    OursSystem.push_back(Ours.System);
    FloorWall.push_back(Bare.Wall);
    FloorUser.push_back(Bare.User);
    FloorSystem.push_back(Bare.System);
  }
  fs::remove_all(Work);

  const auto PerAnswer = [Requests](double ASeconds) { return ASeconds * MicrosPerSecond / Requests; };
  const double Wall = Median(OursWall) / Median(FloorWall);
  const double OursCpu = Median(OursUser) + Median(OursSystem), FloorCpu = Median(FloorUser) + Median(FloorSystem);
  std::printf("%d requests of 3.7 KB, each answered with its report (%zu + %zu bytes), medians of %d rounds\n",
              Requests, XmlSize, PdfSize, Rounds);
  std::printf("per answer, wall clock: tandor_eeb_cli %.0f us, floor %.0f us, ratio %.2f (at most %.1f)\n",
              PerAnswer(Median(OursWall)), PerAnswer(Median(FloorWall)), Wall, Bound);
  std::printf(
      "per answer, CPU time:   tandor_eeb_cli %.0f us (user %.0f, system %.0f), floor %.0f us (user %.0f, "
      "system %.0f), ratio %.2f\n",
      PerAnswer(OursCpu), PerAnswer(Median(OursUser)), PerAnswer(Median(OursSystem)), PerAnswer(FloorCpu),
      PerAnswer(Median(FloorUser)), PerAnswer(Median(FloorSystem)), OursCpu / FloorCpu);
  std::printf("first batch of the process, with loading schema and court list: %.0f us wall per answer\n",
              PerAnswer(First.Wall));
  return Wall <= Bound ? 0 : 1;
}
