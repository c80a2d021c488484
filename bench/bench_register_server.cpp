// The register on a PostgreSQL server against the register in a file: what one answer costs with
// each (the answer written by the service, its row begun before and settled after), and how many
// answers eight writers record together each second on one server. Starts a throwaway server of its
// own on localhost (tests/support/pg_cluster.sh, fsync on as a real server has it) and removes it.
//
//   bench_register_server [ANSWERS [WRITERS_ANSWERS]]   defaults 200 and 1000

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "eeb/uEEBRecords.h"
#include "eeb/uEEBResponseService.h"
#include "eeb/uRegister.h"
#include "eeb/uSha256.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int DefaultAnswers = 200, DefaultWriterAnswers = 1000, Writers = 8;
constexpr double MaxServerRatio = 1.5;

const std::string Script = std::string(EEB_SOURCE_DIR) + "/tests/support/pg_cluster.sh";

// The cluster, stopped and removed when the benchmark ends, however it ends.
class TCluster {
public:
  explicit TCluster(const fs::path& AState) : FState(AState) {
    if (std::system(("EEB_PG_FSYNC=on bash '" + Script + "' start '" + FState.string() + "'").c_str()) != 0)
      throw std::runtime_error("the PostgreSQL cluster did not start (Debian package postgresql)");
    std::ifstream In(FState / "cluster.env");
    for (std::string Line; std::getline(In, Line);)
      if (const std::size_t Eq = Line.find('='); Eq != std::string::npos)
        FEnv[Line.substr(0, Eq)] = Line.substr(Eq + 1);
    setenv("PGPASSFILE", FEnv["PGPASSFILE"].c_str(), 1);
  }
  ~TCluster() { (void)std::system(("bash '" + Script + "' stop '" + FState.string() + "'").c_str()); }
  std::string Uri() { return "postgresql://eeb_admin@/postgres?host=" + FEnv["PGHOST"] + "&port=" + FEnv["PGPORT"]; }

private:
  fs::path FState;
  std::map<std::string, std::string> FEnv;
};

eeb::TRegisterRow RowFor(const std::string& AMessage, const std::string& AXml) {
  eeb::TRegisterRow R;
  R.CourtMessageId = AMessage;
  R.CourtCode = "K1101";
  R.CourtName = "Amtsgericht Köln";
  R.CourtFileNumber = "1 C 23/24";
  R.Kurzrubrum = "Muster ./. Beispiel";
  R.Accepted = true;
  R.ReceiptDate = "2026-11-03";
  R.CreatedAtUtc = "2026-12-16T09:12:00.000Z";
  R.CreatedAtLocal = "2026-12-16T10:12:00.000";
  R.XmlFile = AXml;
  R.PdfFile = fs::path(AXml).replace_extension(".pdf").string();
  R.FrontEnd = "kommandozeile";
  return R;
}

// Milliseconds of one answer: the row begun, the answer and its report written, the row settled.
double AnswerMs(eeb::TRegister& ARegister, const fs::path& AOut, const std::string& ARequest,
                const std::string& AName) {
  const auto Start = Clock::now();
  const std::string Xml = (AOut / AName / "xjustiz_nachricht.xml").string();
  eeb::TRegisterRow Row = RowFor(AName, Xml);
  const std::int64_t Id = ARegister.Begin(Row, 0);
  eeb::TEEBService::CreateResponseFile(ARequest, Xml, Row.PdfFile, eeb::TEEBCreateOptions::Default());
  ARegister.Finish(Id, true);
  return std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
}

double Median(std::vector<double> AValues) {
  std::sort(AValues.begin(), AValues.end());
  return AValues[AValues.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int Answers = argc > 1 ? std::atoi(argv[1]) : DefaultAnswers;
  const int WriterAnswers = argc > 2 ? std::atoi(argv[2]) : DefaultWriterAnswers;
  const fs::path Dir = fs::temp_directory_path() / ("eeb-bench-register-" + std::to_string(getpid()));
  fs::create_directories(Dir);
  const std::string Request = std::string(EEB_TESTDATA_DIR) + "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml";
  int Rc = 0;
  try {
    TCluster Cluster(Dir / "cluster");
    const auto File = eeb::OpenRegister((Dir / "antworten.sqlite").string());
    const auto Server = eeb::OpenRegister(Cluster.Uri());
    constexpr int WarmUp = 5;  // the schema and the court list, loaded once
    for (int I = 0; I < WarmUp; ++I) AnswerMs(*File, Dir / "warm", Request, "w" + std::to_string(I));
    // In turns, so that a busy moment of the machine falls on both alike; the medians are compared.
    std::vector<double> FileTimes, ServerTimes;
    for (int I = 0; I < Answers; ++I) {
      FileTimes.push_back(AnswerMs(*File, Dir / "datei", Request, "d" + std::to_string(I)));
      ServerTimes.push_back(AnswerMs(*Server, Dir / "server", Request, "s" + std::to_string(I)));
    }
    const double FileMs = Median(FileTimes), ServerMs = Median(ServerTimes);
    std::printf("one answer with its report, register in a file:   %.3f ms (median of %d answers)\n", FileMs, Answers);
    std::printf("one answer with its report, register on a server: %.3f ms (median of %d answers, localhost)\n",
                ServerMs, Answers);
    std::printf("server / file: %.2fx (at most %.1fx)\n", ServerMs / FileMs, MaxServerRatio);

    // Eight writers, each its own connection and its own messages; only the register's part.
    const auto Start = Clock::now();
    std::vector<pid_t> Children;
    for (int W = 0; W < Writers; ++W) {
      const pid_t Pid = fork();
      if (Pid == 0) {
        try {
          const auto R = eeb::OpenRegister(Cluster.Uri());
          for (int I = 0; I < WriterAnswers; ++I) {
            const std::string M = "p" + std::to_string(W) + "-" + std::to_string(I);
            R->Finish(R->Begin(RowFor(M, (Dir / M).string()), 0), false);
          }
        } catch (const std::exception& E) {
          std::fprintf(stderr, "writer %d: %s\n", W, E.what());
          _exit(1);
        }
        _exit(0);
      }
      Children.push_back(Pid);
    }
    for (const pid_t Pid : Children) {
      int Status = 0;
      waitpid(Pid, &Status, 0);
      if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) Rc = 1;
    }
    const double Seconds = std::chrono::duration<double>(Clock::now() - Start).count();
    std::printf("%d writers x %d answers on one server: %.0f answers per second (%.2f s)\n", Writers, WriterAnswers,
                Writers * WriterAnswers / Seconds, Seconds);
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    Rc = 1;
  }
  std::error_code Ec;
  fs::remove_all(Dir, Ec);
  return Rc;
}
