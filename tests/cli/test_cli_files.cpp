// The files around an answer, as scripts meet them through the real command line: only an answer or a
// free name is written, one answer at a time, a failed or killed run changes nothing, permissions stay.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "eeb/uFileOutput.h"
#include "eeb/uSystem.h"
#include "tests/support/TestProcess.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using TJson = nlohmann::json;

const std::string SampleFolder = "1_C_23_24_a0512833";

struct TRun {
  int Exit = -1;  // the exit status, or -1 when the program did not end by itself
  TJson Json;
};

class CliFiles : public TTempDirTest {
protected:
  // Starts the program with AArgs and --json, without a shell and without waiting; APrefix runs it
  // through another program (prlimit).
  pid_t Start(std::vector<std::string> AArgs, const std::string& AOut, const std::vector<std::string>& APrefix = {}) {
    std::vector<std::string> Words = APrefix;
    Words.push_back(EEB_CLI);
    AArgs.push_back("--json");
    AArgs.push_back("--no-register");  // each run here answers anew; the register has tests of its own
    Words.insert(Words.end(), AArgs.begin(), AArgs.end());
    TProcessStreams Streams;
    Streams.Out = AOut;
    Streams.Err = "";  // its messages in the test's log
    return StartProcess(std::move(Words), Streams);
  }
  static int Wait(pid_t APid) { return WaitForExit(APid); }
  // Runs it to the end; its one result. Its output comes through a pipe, which no file-size limit reaches.
  TRun Run(const std::vector<std::string>& AArgs, const std::vector<std::string>& APrefix = {}) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) return {};
    const pid_t Pid = Start(AArgs, "/dev/fd/" + std::to_string(Pipe[1]), APrefix);
    ::close(Pipe[1]);
    std::string Text;
    char Buffer[4096];
    for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, static_cast<std::size_t>(N));
    ::close(Pipe[0]);
    TRun R;
    R.Exit = Wait(Pid);
    const TJson All = TJson::parse(Text, nullptr, false);
    if (All.is_array() && All.size() == 1) R.Json = All[0];
    return R;
  }
  // A file beside the test's folder, so that it never shows in Listing().
  std::string Outside(const std::string& AName) const { return Utf8Path(Dir) + "." + AName; }
  // The court's sample as a message of its own id, at ARelative.
  std::string Request(const std::string& ARelative, const std::string& AId = SampleRequestId) {
    WriteBytes(Path(ARelative), SampleRequestWithId(AId));
    return Path(ARelative);
  }
};

std::vector<std::string> Confirm(const std::string& AInput, const std::string& AOutput) {
  return {"confirm", "--date", "heute", "--yes", AInput, "-o", AOutput};
}

// What a refused run must leave: the refusal and nothing else.
void ExpectRefused(const TRun& ARun, const std::string& AKind, const std::string& AText) {
  EXPECT_EQ(ARun.Exit, 1);
  ASSERT_TRUE(ARun.Json.is_object());
  EXPECT_EQ(ARun.Json.at("fehler").at("art"), AKind);
  EXPECT_EQ(ARun.Json.at("fehler").at("text"), AText);
  EXPECT_TRUE(ARun.Json.at("geschrieben").empty());
  EXPECT_TRUE(ARun.Json.at("geloescht").empty());
}

struct TNoFileCase {
  const char* Name;
  const char* At;                                // below out/, what is put there
  std::function<bool(const std::string&)> Make;  // false: cannot be made here (the case is left out)
  bool OwnFolder = false;                        // the answer goes below --output-dir out
};

// A device, a FIFO, a socket or a link where the answer or its report would go is refused before anything
// is written: nothing is written through the link, and the thing itself is left as it was.
TEST_F(CliFiles, OnlyAnAnswerOrAFreeNameIsWritten) {
  const std::string Input = Request("in/a.xml");
  WriteBytes(Path("elsewhere/kept.xml"), "kept");
  const auto LinkTo = [this](const std::string& ATarget) {
    return [this, ATarget](const std::string& AAt) { return ::symlink(Path(ATarget).c_str(), AAt.c_str()) == 0; };
  };
  const TNoFileCase Cases[] = {
      {"fifo", "xjustiz_nachricht.xml", [](const std::string& A) { return ::mkfifo(A.c_str(), 0644) == 0; }},
      {"device", "xjustiz_nachricht.xml",
       [](const std::string& A) { return ::mknod(A.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
      {"socket", "xjustiz_nachricht.xml",
       [](const std::string& A) {
         sockaddr_un Address{};
         Address.sun_family = AF_UNIX;
         if (A.size() >= sizeof Address.sun_path) return false;
         std::strcpy(Address.sun_path, A.c_str());
         const int Fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool Bound = ::bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
         ::close(Fd);
         return Bound;
       }},
      {"link to a file", "xjustiz_nachricht.xml", LinkTo("elsewhere/kept.xml")},
      {"link to nothing", "xjustiz_nachricht.xml", LinkTo("elsewhere/new.xml")},
      {"link at the report", "xjustiz_nachricht.pdf", LinkTo("elsewhere/kept.xml")},
      {"link at the answer's own folder", SampleFolder.c_str(), LinkTo("elsewhere"), true},
  };
  for (const TNoFileCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::remove_all(Path("out"));
    fs::create_directories(Path("out"));
    const std::string At = Path(std::string("out/") + C.At);
    if (!C.Make(At)) {
      std::cout << "left out (cannot be made here): " << C.Name << "\n";
      continue;
    }
    const std::string Before = Listing();
    const TRun R = C.OwnFolder ? Run({"confirm", "--date", "heute", "--yes", Input, "--output-dir", Path("out")})
                               : Run(Confirm(Input, Path("out/xjustiz_nachricht.xml")));
    ExpectRefused(R, "keine-gewoehnliche-datei", At + " ist keine gewöhnliche Datei. Es wurde nichts gespeichert.");
    EXPECT_EQ(Listing(), Before);
    EXPECT_EQ(ReadBytes(Path("elsewhere/kept.xml")), "kept");
  }
}

// A court's message with the answer's name is kept with --yes alone, and named in the list of questions.
TEST_F(CliFiles, ACourtsMessageAtTheOutputIsKept) {
  const std::string Input = Request("in/a.xml");
  const std::string Court = Request("out/xjustiz_nachricht.xml", "b7d0c1e2-0000-4000-8000-000000000001");
  const std::string Before = ReadBytes(Court);
  const TRun R = Run(Confirm(Input, Court));
  EXPECT_EQ(R.Exit, 1);
  EXPECT_EQ(R.Json.at("fehler").at("art"), "frage-ohne-yes");
  ASSERT_EQ(R.Json.at("fragen").size(), 1u);
  EXPECT_EQ(R.Json.at("fragen")[0].at("art"), "nachricht-des-gerichts-ersetzen");
  EXPECT_EQ(R.Json.at("fragen")[0].at("text"),
            "Achtung: " + Court +
                " ist eine Nachricht des Gerichts (Aktenzeichen 1 C 23/24), keine Antwort. Wird sie ersetzt, ist sie "
                "verloren. Trotzdem ersetzen?");
  EXPECT_EQ(ReadBytes(Court), Before);
}

// The sizes of an answer and its report as this test writes them (the same decision, other ids).
struct TSizes {
  std::uintmax_t Xml = 0, Pdf = 0;
};

// A file-size limit or a full disk, while the message or while the report is written: every earlier file
// stays as it was, no temporary file is left, and the JSON says nothing was written or removed.
TEST_F(CliFiles, AFailedWriteChangesNothing) {
  const std::string Input = Request("in/a.xml");
  const std::string Xml = Path("out/xjustiz_nachricht.xml"), Pdf = Path("out/xjustiz_nachricht.pdf");
  ASSERT_EQ(Run(Confirm(Input, Xml)).Exit, 0);
  const TSizes Sizes{fs::file_size(Xml), fs::file_size(Pdf)};
  ASSERT_LT(Sizes.Xml + 1, Sizes.Pdf);
  const std::string OldXml = ReadBytes(Xml), OldPdf = ReadBytes(Pdf);
  const std::string Before = Listing();
  const std::string TooLarge =
      ": Die Datei wäre größer, als hier erlaubt ist. Bitte wählen Sie einen anderen Ort. (File too large)";
  const struct {
    const char* During;
    std::uintmax_t Limit;
    std::string File;
  } Limits[] = {{"message", Sizes.Xml / 2, Xml}, {"report", Sizes.Xml + 1, Pdf}};
  for (const auto& L : Limits) {
    SCOPED_TRACE(L.During);
    const std::string Limit = std::to_string(L.Limit);
    const TRun R = Run(Confirm(Input, Xml), {"prlimit", "--fsize=" + Limit + ":" + Limit, "--"});
    ExpectRefused(R, "schreibfehler", NotWritten(L.File) + TooLarge);
    EXPECT_EQ(ReadBytes(Xml), OldXml);
    EXPECT_EQ(ReadBytes(Pdf), OldPdf);
    EXPECT_EQ(Listing(), Before);
  }

  if (!MountSmallFileSystem("voll")) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string SmallXml = Path("voll/xjustiz_nachricht.xml"), SmallPdf = Path("voll/xjustiz_nachricht.pdf");
  WriteBytes(SmallXml, OldXml);
  WriteBytes(SmallPdf, OldPdf);
  const auto LeaveFree = [&](std::uintmax_t AFree) {
    fs::remove(Path("voll/filler"));
    struct statvfs St {};
    ASSERT_EQ(::statvfs(Path("voll").c_str(), &St), 0);
    const std::uintmax_t Available = static_cast<std::uintmax_t>(St.f_bavail) * St.f_frsize;
    ASSERT_GT(Available, AFree);
    WriteBytes(Path("voll/filler"), std::string(Available - AFree, 'f'));
  };
  const struct {
    const char* During;
    std::uintmax_t Free;
    std::string File;
  } Room[] = {{"message", 0, SmallXml}, {"report", Sizes.Xml + 4096, SmallPdf}};
  for (const auto& F : Room) {
    SCOPED_TRACE(F.During);
    LeaveFree(F.Free);
    const std::string Full = Listing();
    const TRun R = Run(Confirm(Input, SmallXml));
    ExpectRefused(R, "schreibfehler", NotWritten(F.File) + DiskFullEnding);
    EXPECT_EQ(ReadBytes(SmallXml), OldXml);
    EXPECT_EQ(ReadBytes(SmallPdf), OldPdf);
    EXPECT_EQ(Listing(), Full);
  }
}

// A mode the user set and the group are kept by the answer that replaces the file; a new answer gets what
// the folder's default ACL gives a new file; an access ACL is kept.
TEST_F(CliFiles, PermissionsAreKept) {
  const std::string Input = Request("in/a.xml");
  const std::string Xml = Path("out/xjustiz_nachricht.xml"), Pdf = Path("out/xjustiz_nachricht.pdf");
  ASSERT_EQ(Run(Confirm(Input, Xml)).Exit, 0);
  constexpr gid_t OtherGroup = 4242;
  ASSERT_EQ(::chmod(Xml.c_str(), 0600), 0);
  const bool GroupSet = ::chown(Pdf.c_str(), static_cast<uid_t>(-1), OtherGroup) == 0;  // as root only
  ASSERT_EQ(::chmod(Pdf.c_str(), 0640), 0);
  ASSERT_EQ(Run(Confirm(Input, Xml)).Exit, 0);
  struct stat St {};
  ASSERT_EQ(::stat(Xml.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(Pdf.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 07777, 0640u);
  if (GroupSet) {
    EXPECT_EQ(St.st_gid, OtherGroup);
  }

  // POSIX ACLs in the kernel's own form: version 2, then entries of tag, permissions and id.
  const auto Acl = [](std::vector<std::array<std::uint32_t, 3>> AEntries) {
    std::string R;
    const auto Put = [&R](std::uint32_t AValue, int ABytes) {
      for (int I = 0; I < ABytes; ++I) R += static_cast<char>((AValue >> (8 * I)) & 0xFF);
    };
    Put(2, 4);
    for (const auto& [Tag, Perm, Id] : AEntries) {
      Put(Tag, 2);
      Put(Perm, 2);
      Put(Id, 4);
    }
    return R;
  };
  constexpr std::uint32_t UserObj = 0x01, User = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20, None = 0xFFFFFFFF;
  const std::string Default = Acl({{UserObj, 6, None}, {GroupObj, 4, None}, {Other, 0, None}});
  fs::create_directories(Path("acl"));
  if (::setxattr(Path("acl").c_str(), "system.posix_acl_default", Default.data(), Default.size(), 0) != 0)
    GTEST_SKIP() << "no ACLs on this file system: " << std::strerror(errno);
  const std::string New = Path("acl/xjustiz_nachricht.xml");
  ASSERT_EQ(Run(Confirm(Input, New)).Exit, 0);
  ASSERT_EQ(::stat(New.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0007, 0u) << "readable by everyone despite other::---";

  const std::string Access =
      Acl({{UserObj, 6, None}, {User, 4, 1234}, {GroupObj, 4, None}, {Mask, 4, None}, {Other, 0, None}});
  ASSERT_EQ(::setxattr(New.c_str(), "system.posix_acl_access", Access.data(), Access.size(), 0), 0);
  ASSERT_EQ(Run(Confirm(Input, New)).Exit, 0);
  std::string Kept(Access.size() + 16, '\0');
  const ssize_t N = ::getxattr(New.c_str(), "system.posix_acl_access", Kept.data(), Kept.size());
  ASSERT_GT(N, 0);
  Kept.resize(static_cast<std::size_t>(N));
  EXPECT_EQ(Kept, Access);
}

// Another answer to the same path holds its lock: this one waits a few seconds, then gives up and writes
// nothing; once the other is done, it goes ahead.
TEST_F(CliFiles, AnAnswerInProgressIsWaitedFor) {
  const std::string Input = Request("in/a.xml", "e0000000-0000-4000-8000-00000000000e");
  const std::string Xml = Path("out/xjustiz_nachricht.xml");
  fs::create_directories(Path("out"));
  {
    const TFolder Folder(Path("out"), Xml);
    const std::optional<TLock> Held = LockInFolder(Folder, "xjustiz_nachricht.xml", 0);
    ASSERT_TRUE(Held);
    const TRun R = Run(Confirm(Input, Xml));
    ExpectRefused(R, "gesperrt",
                  Xml +
                      " wird gerade von einem anderen Vorgang beantwortet. Es wurde nichts gespeichert. Bitte "
                      "versuchen Sie es gleich noch einmal.");
  }
  EXPECT_EQ(Listing(), "in\nin/a.xml\nout\n");
  const TFolder Folder(Path("out"), Xml);
  std::optional<TLock> Held = LockInFolder(Folder, "XJUSTIZ_nachricht.xml", 0);  // one lock for every case
  ASSERT_TRUE(Held);
  const pid_t Waiting = Start(Confirm(Input, Xml), Outside("out.json"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_FALSE(fs::exists(Xml));
  Held.reset();
  EXPECT_EQ(Wait(Waiting), 0);
  EXPECT_TRUE(PassesReturnMessageSchema(Xml));
  EXPECT_EQ(Listing(), "in\nin/a.xml\nout\nout/xjustiz_nachricht.pdf\nout/xjustiz_nachricht.xml\n");
}

// Eight runs at once, each answering another of the court's messages to one path without --yes, forty
// times: exactly one of them writes, and the file is its answer; the others write nothing.
TEST_F(CliFiles, EightAtOnceOneAnswerEachRound) {
  constexpr int Processes = 8, Rounds = 40;
  std::vector<std::string> Inputs, Ids;
  for (int P = 0; P < Processes; ++P) {
    Ids.push_back("c0000000-0000-4000-8000-00000000000" + std::to_string(P));
    Inputs.push_back(Request("in/" + std::to_string(P) + ".xml", Ids.back()));
  }
  const std::string Xml = Path("out/xjustiz_nachricht.xml");
  for (int Round = 0; Round < Rounds; ++Round) {
    SCOPED_TRACE("round " + std::to_string(Round));
    fs::remove_all(Path("out"));
    std::vector<pid_t> Pids;
    for (int P = 0; P < Processes; ++P)
      Pids.push_back(Start({"confirm", "--date", "heute", Inputs[P], "-o", Xml}, Outside(std::to_string(P) + ".json")));
    int Winner = -1, Wins = 0;
    for (int P = 0; P < Processes; ++P) {
      const int Exit = Wait(Pids[P]);
      const std::string Out = Outside(std::to_string(P) + ".json");
      const TJson All = TJson::parse(ReadBytes(Out), nullptr, false);
      fs::remove(Out);
      ASSERT_TRUE(All.is_array() && All.size() == 1) << Exit;
      if (All[0].at("ok") == true) {
        ++Wins;
        Winner = P;
        EXPECT_EQ(Exit, 0);
      } else {
        EXPECT_TRUE(All[0].at("geschrieben").empty());
      }
    }
    ASSERT_EQ(Wins, 1);
    EXPECT_THAT(ReadBytes(Xml), HasSubstr("<tns:fremdeNachrichtenID>" + Ids[Winner] + "</tns:fremdeNachrichtenID>"));
  }
  EXPECT_TRUE(PassesReturnMessageSchema(Xml));
}

// Runs killed at any moment: afterwards the answer is the old one or a complete new one, with its own
// report or none, never the old report beside a new answer; the next run leaves no temporary file.
TEST_F(CliFiles, KilledRunsLeaveOldOrNewAnswers) {
  constexpr int Kills = 40;
  constexpr int LongestDelayUs = 40000;
  const std::string Input = Request("in/a.xml", "d0000000-0000-4000-8000-00000000000d");
  const std::string Xml = Path("out/xjustiz_nachricht.xml"), Pdf = Path("out/xjustiz_nachricht.pdf");
  ASSERT_EQ(Run(Confirm(Input, Xml)).Exit, 0);
  std::mt19937 Random(27);
  for (int Kill = 0; Kill < Kills; ++Kill) {
    SCOPED_TRACE("kill " + std::to_string(Kill));
    const std::string OldXml = ReadBytes(Xml), OldPdf = fs::exists(Pdf) ? ReadBytes(Pdf) : std::string();
    const pid_t Pid = Start(Confirm(Input, Xml), "/dev/null");
    std::this_thread::sleep_for(std::chrono::microseconds(Random() % LongestDelayUs));
    ::kill(Pid, SIGKILL);
    Wait(Pid);
    const std::string NewXml = ReadBytes(Xml), NewPdf = fs::exists(Pdf) ? ReadBytes(Pdf) : std::string();
    if (NewXml == OldXml) {
      EXPECT_TRUE(NewPdf == OldPdf || NewPdf.empty());
    } else {
      EXPECT_THAT(NewXml, ::testing::EndsWith("</tns:nachricht.eeb.zuruecklaufend.2200007>\r\n"));
      EXPECT_TRUE(NewPdf.empty() ||
                  (NewPdf != OldPdf && NewPdf.starts_with("%PDF-") && NewPdf.find("%%EOF") != std::string::npos));
    }
  }
  // Leftovers are recognised by their name and age, and by nobody holding them.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  const TRun Last = Run(Confirm(Input, Xml));
  ASSERT_EQ(Last.Exit, 0) << Last.Json.dump();
  EXPECT_EQ(Listing(), "in\nin/a.xml\nout\nout/xjustiz_nachricht.pdf\nout/xjustiz_nachricht.xml\n");
  EXPECT_TRUE(PassesReturnMessageSchema(Xml));
}

}  // namespace
}  // namespace eeb::test
