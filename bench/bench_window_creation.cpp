// The first answer in a started window against later ones, as a user makes them: the window starts
// offscreen, the court's file is chosen, the user takes a few seconds to decide and clicks the output
// button; before each later click the user again takes that long. The save dialog and the questions
// are answered in place of the user. Prints the main thread's wall and CPU time of the first click and
// the median of the later ones. A process has only one first click: bench/time_window_creation.sh runs
// it several times.
//
// Usage: bench_window_creation [SECONDS_TO_DECIDE [LATER_CLICKS]]   (defaults 2 and 3)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/main.h"
#include "app/uUiShell.h"

namespace {

using namespace std::chrono;

constexpr double DefaultSecondsToDecide = 2;
constexpr int DefaultLaterClicks = 3;

// Saves each answer into a folder of its own, so every click writes the same new files; closes the box after
// success (the folder stays closed) and answers Yes to every question.
class TBenchShell : public eeb::TUiShell {
public:
  explicit TBenchShell(const QString& AWork) : FWork(AWork) {}
  int Failures = 0;

  QString ChooseOpenFile(QWidget*, const QString&, const QList<eeb::TFileFilter>&) override { return {}; }
  QString ChooseSaveFile(QWidget*, const QString&, const QList<eeb::TFileFilter>&, const QString& AProposed) override {
    return FWork + QStringLiteral("/%1/").arg(++FSaved) + QFileInfo(AProposed).fileName();
  }
  bool AskYesNo(QWidget*, const QString&, bool) override { return true; }
  bool ShowCreated(QWidget*, const QString&) override { return false; }
  bool EditSettings(QWidget*, eeb::TWindowSettings&) override { return false; }
  void ShowError(QWidget*, const QString& AText) override { Fail(AText); }
  void ShowMessage(QWidget*, const QString&, const QString& AText) override { Fail(AText); }
  void ShowInformation(QWidget*, const QString& AText) override { Fail(AText); }
  void ShowRequestDetails(QWidget*, const QString&, const eeb::TRequestDetails&) override {}
  bool OpenUrl(const QUrl&) override { return true; }

private:
  QString FWork;
  int FSaved = 0;
  void Fail(const QString& AText) {
    ++Failures;
    std::fprintf(stderr, "unexpected box: %s\n", qPrintable(AText));
  }
};

double ThreadCpuMs() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_nsec) / 1e6;
}

struct TClick {
  double WallMs = 0, CpuMs = 0;
};

TClick TimedClick(QPushButton& AButton) {
  const auto Start = steady_clock::now();
  const double CpuStart = ThreadCpuMs();
  AButton.click();
  return {duration<double, std::milli>(steady_clock::now() - Start).count(), ThreadCpuMs() - CpuStart};
}

double Median(std::vector<double> AValues) {
  std::sort(AValues.begin(), AValues.end());
  const std::size_t N = AValues.size();
  return N % 2 ? AValues[N / 2] : (AValues[N / 2 - 1] + AValues[N / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const double SecondsToDecide = argc > 1 ? std::atof(argv[1]) : DefaultSecondsToDecide;
  const int LaterClicks = std::max(1, argc > 2 ? std::atoi(argv[2]) : DefaultLaterClicks);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  QTemporaryDir Work;
  TBenchShell Shell(Work.path());

  eeb::TMainForm Form(Shell);
  Form.show();
  QApplication::processEvents();
  Form.ChooseInputFile(QStringLiteral(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml"));
  std::this_thread::sleep_for(duration<double>(SecondsToDecide));

  const TClick First = TimedClick(*Form.SelectOutputFileButton);
  std::vector<double> Wall, Cpu;
  for (int I = 0; I < LaterClicks; ++I) {
    std::this_thread::sleep_for(duration<double>(SecondsToDecide));
    const TClick Later = TimedClick(*Form.SelectOutputFileButton);
    Wall.push_back(Later.WallMs);
    Cpu.push_back(Later.CpuMs);
  }
  if (Shell.Failures > 0) return 1;

  const double LaterWall = Median(Wall), LaterCpu = Median(Cpu);
  std::printf(
      "decided after %.1f s; first click %.2f ms wall, %.2f ms CPU; later clicks (median of %d) %.2f ms wall, "
      "%.2f ms CPU; first/later %.2f wall, %.2f CPU\n",
      SecondsToDecide, First.WallMs, First.CpuMs, LaterClicks, LaterWall, LaterCpu, First.WallMs / LaterWall,
      First.CpuMs / LaterCpu);
  return 0;
}
