// What reading a court's file may cost: peak memory within four times the file's size and 64 MB, for a
// huge value that is refused and for a file at the bounds that is answered with its report; and the report
// no more than four times the file. Each runs in a child process, whose peak memory the system counts.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "eeb/uDateTime.h"
#include "eeb/uEEBService.h"
#include "eeb/uEEBReport.h"
#include "tests/eeb/EebTestSupport.h"

namespace eeb::test {
namespace {

constexpr std::size_t MiB = std::size_t(1) << 20;
constexpr std::size_t Megabytes200 = 200 * MiB;
constexpr std::size_t MemoryAllowance = 64 * MiB;
constexpr std::size_t MemoryFactor = 4, ReportFactor = 4;

// The peak memory of AWork run in a child process; 0 when it did not return true.
std::size_t PeakMemoryOf(const std::function<bool()>& AWork) {
  const pid_t Pid = ::fork();
  if (Pid == 0) std::_Exit(AWork() ? 0 : 1);
  int Status = 0;
  struct rusage Usage {};
  if (Pid < 0 || ::wait4(Pid, &Status, 0, &Usage) != Pid || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return 0;
  constexpr std::size_t KiB = 1024;  // ru_maxrss counts kibibytes on Linux
  return static_cast<std::size_t>(Usage.ru_maxrss) * KiB;
}

std::string RequestAround(const std::string& ABody, const std::string& AFileNumber = "1 C 23/24") {
  return "<r><tns:nachrichtenkopf><tns:eigeneNachrichtenID>id-1</tns:eigeneNachrichtenID><tns:aktenzeichen.absender>" +
         AFileNumber +
         "</tns:aktenzeichen.absender></tns:nachrichtenkopf><tns:ruecksendungEEB.erforderlich>true"
         "</tns:ruecksendungEEB.erforderlich>" +
         ABody + "</r>";
}

class RequestMemory : public TTempFolderTest {};

TEST_F(RequestMemory, FileNumberOf200MegabytesIsRefusedWithinTheBound) {
  std::string Xml = RequestAround("", std::string(Megabytes200, '7'));
  const std::string Path = WriteFile("gross.xml", Xml);
  const std::size_t Size = Xml.size();
  std::string().swap(Xml);  // the child starts small

  const std::size_t Peak = PeakMemoryOf([&] {
    try {
      LoadRequestDataFromFile(Path);
    } catch (const EEEBServiceError& E) {
      return std::string(E.what()).find(
                 "ist keine plausible Nachricht des Gerichts: Das Feld „Aktenzeichen des "
                 "Gerichts“ hat 209.715.200 Zeichen") != std::string::npos;
    }
    return false;
  });
  ASSERT_GT(Peak, 0u) << "not refused naming the field";
  EXPECT_LE(Peak, MemoryFactor * Size + MemoryAllowance) << Peak / MiB << " MiB for " << Size / MiB << " MiB";
}

// Elements of a few bytes each cost pugixml's tree or the collected items many times their size: such a
// file is refused before it takes more than the bound.
TEST_F(RequestMemory, FileOfTinyElementsIsRefusedWithinTheBound) {
  constexpr std::size_t Elements = 10000000;
  for (const std::string Element : {"<a/>", "<dokument/>"}) {
    std::string Body;
    Body.reserve(Elements * Element.size());
    for (std::size_t I = 0; I < Elements; ++I) Body += Element;
    const std::string Path = WriteFile("klein.xml", RequestAround(Body));
    const std::size_t Size = Body.size();
    std::string().swap(Body);
    const std::size_t Peak = PeakMemoryOf([&] {
      try {
        LoadRequestDataFromFile(Path);
      } catch (const EEEBServiceError& E) {
        return std::string(E.what()).find("Sie enthält für ihre Größe zu viele Elemente.") != std::string::npos;
      }
      return false;
    });
    ASSERT_GT(Peak, 0u) << Element << " not refused for its elements";
    EXPECT_LE(Peak, MemoryFactor * Size + MemoryAllowance) << Element << ": " << Peak / MiB << " MiB";
  }
}

// Many documents, each with a name at the bound: read, answered and reported within the bounds.
TEST_F(RequestMemory, FileAtTheBoundsIsAnsweredWithinThem) {
  constexpr int Documents = 200;
  constexpr std::size_t NameCharacters = 10000;
  std::string Body = "<tns:kurzrubrum>" + std::string(NameCharacters, 'K') + "</tns:kurzrubrum>";
  for (int I = 1; I <= Documents; ++I)
    Body +=
        "<tns:dokument><tns:ruecksendungEEB.erforderlich>1</tns:ruecksendungEEB.erforderlich>"
        "<tns:nummerImUebergeordnetenContainer>" +
        std::to_string(I) +
        "</tns:nummerImUebergeordnetenContainer><tns:xjustiz.fachspezifischeDaten><tns:anzeigename>" +
        std::string(NameCharacters, 'n') + "</tns:anzeigename></tns:xjustiz.fachspezifischeDaten></tns:dokument>";
  const std::string Path = WriteFile("viele.xml", RequestAround(Body));
  const std::size_t Size = std::filesystem::file_size(Path);
  const std::string Report = Path + ".pdf";

  const std::size_t Peak = PeakMemoryOf([&] {
    const TEEBRequestData D = LoadRequestDataFromFile(Path);
    TEEBCreateOptions O = TEEBCreateOptions::Default();
    O.ReceiptDate = EncodeDateTime({2024, 3, 15});
    BuildResponseXml362(D, O);
    TEEBPdfBuilder::BuildPdf(D, O, Report);
    return D.ReportItems.size() == Documents;
  });
  ASSERT_GT(Peak, 0u);
  EXPECT_LE(Peak, MemoryFactor * Size + MemoryAllowance) << Peak / MiB << " MiB for " << Size / MiB << " MiB";
  EXPECT_LE(std::filesystem::file_size(Report), ReportFactor * Size);
}

}  // namespace
}  // namespace eeb::test
