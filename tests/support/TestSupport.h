#pragma once

// Helpers every core test shares: a fresh folder per test, file bytes, and running the real
// readers (xmllint, qpdf, pdftotext) that judge our output.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "eeb/uEEBRecords.h"
#include "eeb/uSystem.h"
#include "tests/support/TestSystem.h"

namespace eeb::test {

inline std::string ReadBytes(const std::string& AFile) {
  std::ifstream In(NativePath(AFile), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), {});
}

inline void WriteBytes(const std::string& AFile, const std::string& ABytes) {
  std::filesystem::create_directories(NativePath(AFile).parent_path());
  std::ofstream(NativePath(AFile), std::ios::binary) << ABytes;
}

// A path as UTF-8 with "/" between its names, on every system.
inline std::string GenericUtf8(const std::filesystem::path& APath) {
  const std::u8string S = APath.generic_u8string();
  return std::string(S.begin(), S.end());
}

inline std::string TestDataPath(const std::string& ARelative) {
  return std::string(EEB_TESTDATA_DIR) + "/" + ARelative;
}

// The synthetic court's message most tests answer (XJustiz 3.6.2, an eEB requested), and its id.
inline const std::string SampleRequest = TestDataPath("samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
inline const std::string SampleRequestId = "a0512833-9ead-42ff-849b-e26839529acb";

// The sample's bytes as another message of the court: the same but for its message id AId.
inline std::string SampleRequestWithId(const std::string& AId) {
  std::string Bytes = ReadBytes(SampleRequest);
  Bytes.replace(Bytes.find(SampleRequestId), SampleRequestId.size(), AId);
  return Bytes;
}

// The schema of the return message in the folder of one version, as the standard publishes it: by default
// the repository's folder of that version.
inline std::string ReturnMessageSchemaPath(const std::string& AVersion = "3.6.2") {
  return std::string(EEB_SOURCE_DIR) + "/xjustiz-schema/" + AVersion + "/xjustiz_2200_eeb_3_1.xsd";
}

// The court's schema for the return message decides, as xmllint reads it.
inline ::testing::AssertionResult PassesReturnMessageSchema(const std::string& AXmlFile,
                                                            const std::string& ASchema = ReturnMessageSchemaPath()) {
  const TCommandResult R =
      RunCommand(XmllintCommand() + " --noout --schema " + Quoted(ASchema) + " " + Quoted(AXmlFile));
  if (R.ExitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "xmllint exit " << R.ExitCode << ":\n" << R.Output;
}

// Marks the running test as skipped for a reader only Linux has (on Windows outside Wine), and lets it
// go on: it still fails on anything else it checks.
inline void SkipTheLinuxTool(const char* ATool) {
  GTEST_SKIP() << "left out the check by " << ATool << ", which only Linux and Wine have; the Linux run covers it";
}

// AddressSanitizer reserves terabytes of address space, doubles what a program uses and must be the
// first library loaded: a memory limit, a memory figure or a preloaded library (faketime) then judges
// the sanitizer, not the program. The normal build runs these cases.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif
#define EEB_SKIP_UNDER_ADDRESS_SANITIZER()                                                 \
  do {                                                                                     \
    if (::eeb::test::UnderAddressSanitizer)                                                \
      GTEST_SKIP() << "memory limits, memory figures and preloaded libraries measure the " \
                      "AddressSanitizer here; the normal build runs this case";            \
  } while (false)

// qpdf's verdict: exit code 0 means no errors and no warnings.
inline ::testing::AssertionResult PassesQpdfCheck(const std::string& APdf) {
  if (!LinuxToolsReachable()) {
    SkipTheLinuxTool("qpdf");
    return ::testing::AssertionSuccess();
  }
  const TCommandResult R = RunCommand("qpdf --check " + Quoted(APdf));
  if (R.ExitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check exit " << R.ExitCode << ":\n" << R.Output;
}

// What a reader extracts from the page, as UTF-8.
inline std::string PdfToText(const std::string& APdf) {
  const TCommandResult R = RunCommand("pdftotext -enc UTF-8 -layout " + Quoted(APdf) + " -");
  EXPECT_EQ(R.ExitCode, 0) << R.Output;
  return R.Output;
}

// Skips a test that needs a tool or a feature only Linux has; the Linux run still covers it.
#define EEB_SKIP_ON_WINDOWS(AWhat) \
  if (::eeb::test::OnWindows) GTEST_SKIP() << "needs " AWhat ", which Windows lacks; the Linux run covers it"

// A refusal with the given code and reason, everything else as by default.
inline TEEBCreateOptions Refusal(const std::string& ACode, const std::string& AText) {
  TEEBCreateOptions O = TEEBCreateOptions::Default();
  O.Accepted = false;
  O.RejectionCode = ACode;
  O.RejectionText = AText;
  return O;
}

// How a refused write ends, after "Die Datei X konnte nicht angelegt/geschrieben werden": the German
// reason, what to do, the system's own text.
inline const std::string DiskFullEnding =
    ": Der Datenträger ist voll. Bitte schaffen Sie Platz oder wählen Sie einen anderen Ort. (No space left on device)";
// Wine reports a disk mounted read-only as access denied.
inline const std::string ReadOnlyEnding =
    OnWindows ? ": Zugriff verweigert. Bitte wählen Sie einen Ordner, in dem Sie Dateien speichern dürfen. (Permission "
                "denied)"
              : ": Der Datenträger ist schreibgeschützt. Bitte wählen Sie einen anderen Ort. (Read-only file system)";
inline const std::string NotAFolderEnding =
    ": Ein Teil des Pfads ist eine Datei, kein Ordner. Bitte prüfen Sie den Pfad. (Not a directory)";
inline std::string NotCreated(const std::string& AFile) {
  return "Die Datei " + AFile + " konnte nicht angelegt werden";
}
inline std::string NotWritten(const std::string& AFile) {
  return "Die Datei " + AFile + " konnte nicht geschrieben werden";
}
inline std::string NotRegular(const std::string& APath) {
  return APath + " ist keine gewöhnliche Datei. Es wurde nichts gespeichert.";
}
inline std::string NoFolderGiven(const std::string& AFile) {
  return "Für die Datei " + AFile +
         " ist kein Ordner angegeben. Bitte geben Sie den Pfad mit ihrem Ordner an. (Unable to create directory)";
}

// A fresh folder for one test, removed with everything in it afterwards.
class TTempDirTest : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = NewTempFolder();
    ASSERT_FALSE(Dir.empty());
  }
  void TearDown() override {
    if (!Mounted.empty()) UnmountFileSystem(Mounted);
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
  }
  std::string Path(const std::string& ARelative) const { return Utf8Path(Dir / NativePath(ARelative)); }

  // Every entry below the folder, sorted, one per line: shows what was written and what was left behind.
  std::string Listing() const {
    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::recursive_directory_iterator(Dir))
      Names.push_back(GenericUtf8(std::filesystem::relative(E.path(), Dir)));
    std::sort(Names.begin(), Names.end());
    std::string R;
    for (const auto& N : Names) R += N + "\n";
    return R;
  }

  // Mounts a 64 KiB tmpfs at ARelative, unmounted after the test. Needs the right to mount
  // (root in CI); callers skip without it.
  bool MountSmallFileSystem(const std::string& ARelative) {
    const std::string Where = Path(ARelative);
    std::filesystem::create_directories(Where);
    if (!eeb::test::MountSmallFileSystem(Where)) return false;
    Mounted = Where;
    return true;
  }
  // Fills the small file system with the file "filler", so that any further write runs out of space.
  void FillUp(const std::string& ARelative) {
    std::ofstream Filler(Path(ARelative) + "/filler", std::ios::binary);
    const std::string Block(4096, 'x');
    for (int I = 0; I < 64 && Filler.write(Block.data(), Block.size()); ++I) {
    }
  }

  std::filesystem::path Dir;

private:
  std::string Mounted;
};

}  // namespace eeb::test
