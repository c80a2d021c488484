#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eeb/uEEBErrors.h"
#include "eeb/uFileOutput.h"
#include "eeb/uPath.h"
#include "tests/support/TestSupport.h"

namespace eeb::test {
namespace {

namespace fs = std::filesystem;

class FileOutput : public TTempDirTest {};

TEST_F(FileOutput, ReplacesWholeFileWithUsualPermissions) {
  const std::string Target = Path("out.xml");
  WriteBytes(Target, std::string(10000, 'a'));
  // The explicit length 4 keeps the leading zero byte, at which a plain C string would end.
  // Together with the line break it shows that bytes arrive untranslated.
  WriteFileReplacing(Target, std::string("\0b\r\n", 4));
  EXPECT_EQ(ReadBytes(Target), std::string("\0b\r\n", 4));
  EXPECT_EQ(Listing(), "out.xml\n");

  if (OnWindows) return;  // no POSIX file modes there
  // The mask can only be read by setting it, so it is set to 0 and put back at once.
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  struct stat St {};
  ASSERT_EQ(::stat(Target.c_str(), &St), 0);
  // With a mask of 022 this gives 0644. A file made with private 0600 rights and then renamed into
  // place would fail here.
  EXPECT_EQ(St.st_mode & 0777, 0666 & ~Mask);
}

struct TFailingTarget {
  const char* Name;
  const char* Prepare;  // "folder": the target is a folder; "file-parent": its parent is a file
  const char* Target;
  bool NotRegular;  // refused as no regular file, else as a path with a file for a folder
};

void PrintTo(const TFailingTarget& C, std::ostream* AOut) { *AOut << C.Name; }

class FileOutputFailure : public TTempDirTest, public ::testing::WithParamInterface<TFailingTarget> {};

TEST_P(FileOutputFailure, ReportsAndLeavesNothingBehind) {
  const TFailingTarget& C = GetParam();
  if (std::string(C.Prepare) == "folder") fs::create_directories(Path(C.Target));
  if (std::string(C.Prepare) == "file-parent") WriteBytes(Path("plain"), "keep");
  const std::string Before = Listing();
  try {
    WriteFileCreatingFolders(Path(C.Target), "data");
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.what(), C.NotRegular ? NotRegular(Path(C.Target)) : NotCreated(Path(C.Target)) + NotAFolderEnding);
    // The system's reason apart, for a program to read.
    EXPECT_EQ(E.Reason(), C.NotRegular ? "" : "Not a directory");
  }
  EXPECT_EQ(Listing(), Before);
}

INSTANTIATE_TEST_SUITE_P(Targets, FileOutputFailure,
                         ::testing::Values(TFailingTarget{"TargetIsFolder", "folder", "out.xml", true},
                                           TFailingTarget{"ParentIsFile", "file-parent", "plain/out.xml", false},
                                           TFailingTarget{"FolderBelowAFile", "file-parent", "plain/sub/out.xml",
                                                          false}),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST_F(FileOutput, FullFileSystemKeepsEarlierFile) {
  if (!MountSmallFileSystem("small")) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string Target = Path("small/out.xml");
  WriteBytes(Target, "earlier answer");
  FillUp("small");
  try {
    WriteFileReplacing(Target, std::string(200000, 'n'));
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.what(), NotWritten(Target) + DiskFullEnding);
  }
  EXPECT_EQ(ReadBytes(Target), "earlier answer");
  EXPECT_EQ(Listing(), "small\nsmall/filler\nsmall/out.xml\n");
}

TEST_F(FileOutput, CreatesFolderPartOrRefusesBareName) {
  fs::create_directories(Path("a"));
  const std::vector<std::string> Created = CreateFolderOf(Path("a/b/c/out.xml"));
  EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
  // Only the folders this call made, outermost first: those a failed write may remove again.
  ASSERT_EQ(Created.size(), 2u);
  EXPECT_TRUE(fs::equivalent(NativePath(Created[0]), Path("a/b")));
  EXPECT_TRUE(fs::equivalent(NativePath(Created[1]), Path("a/b/c")));
  EXPECT_TRUE(CreateFolderOf(Path("a/b/c/other.xml")).empty());
  try {
    CreateFolderOf("out.xml");
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.what(), NoFolderGiven("out.xml"));
  }
}

// A folder that cannot be made is reported with the system's reason (not as a missing folder when the file
// is created); a write that fails removes the folders it made, and no folder that was there before.
TEST_F(FileOutput, FailedWriteSaysWhyAndLeavesNoNewFolder) {
  if (!MountSmallFileSystem("small")) GTEST_SKIP() << "cannot mount a tmpfs here";
  fs::create_directories(Path("small/da"));
  const auto ErrorOfWrite = [](const std::string& AFile) {
    try {
      WriteFileCreatingFolders(AFile, std::string(200000, 'n'));
    } catch (const Exception& E) {
      return std::string(E.what());
    }
    return std::string("no error");
  };
  FillUp("small");
  for (const std::string Target : {"small/neu/tief/out.xml", "small/da/neu/out.xml", "small/da/out.xml"})
    EXPECT_EQ(ErrorOfWrite(Path(Target)), NotWritten(Path(Target)) + DiskFullEnding);
  EXPECT_EQ(Listing(), "small\nsmall/da\nsmall/filler\n");

  ASSERT_TRUE(RemountFileSystem(Path("small"), true));
  EXPECT_EQ(ErrorOfWrite(Path("small/neu/out.xml")), NotCreated(Path("small/neu/out.xml")) + ReadOnlyEnding);
  EXPECT_EQ(Listing(), "small\nsmall/da\nsmall/filler\n");
}

// Windows' device names never become a name made from the court's data, on either system: any case, any
// extension, a space before it; names that merely begin like one stay.
TEST(NoDeviceName, AppendsAnUnderscoreToDeviceNamesOnly) {
  const std::pair<const char*, const char*> Cases[] = {
      {"CON", "CON_"},
      {"nul", "nul_"},
      {"Aux.xml", "Aux_.xml"},
      {"prn.tar.gz", "prn_.tar.gz"},
      {"COM1", "COM1_"},
      {"lpt9.pdf", "lpt9_.pdf"},
      {"CON .txt", "CON _.txt"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {"NUL_a0512833", "NUL_a0512833"},
      {"1_C_23_24", "1_C_23_24"},
      {"", ""},
  };
  for (const auto& [Name, Expected] : Cases) EXPECT_EQ(NoDeviceName(Name), Expected) << Name;
}

}  // namespace
}  // namespace eeb::test
