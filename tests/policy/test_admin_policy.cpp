#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include "app/uPolicy.h"
#include "app/uSettings.h"
#include "eeb/uRegister.h"

namespace {

// The policy key as the MSI (app/windows/tandor_eeb.wxs) or a group policy writes it; each case starts
// and ends without it.
class AdminPolicy : public testing::Test {
protected:
  void SetUp() override { RemoveKey(); }
  void TearDown() override { RemoveKey(); }
  static void RemoveKey() {
    QSettings Key(eeb::AdminPolicyKey(), QSettings::NativeFormat);
    Key.remove(QString());
    Key.sync();
  }
  static void Write(const char* AName, const QString& AValue) {
    QSettings Key(eeb::AdminPolicyKey(), QSettings::NativeFormat);
    Key.setValue(QString::fromLatin1(AName), AValue);
    Key.sync();
    ASSERT_EQ(Key.status(), QSettings::NoError) << "cannot write the policy key";
  }
};

TEST_F(AdminPolicy, NothingIsFixedWithoutTheKey) {
  const eeb::TAdminPolicy Policy = eeb::ReadAdminPolicy();
  EXPECT_TRUE(Policy.AnswersFolder.isEmpty());
  EXPECT_TRUE(Policy.RegisterFile.isEmpty());
}

TEST_F(AdminPolicy, ValuesAreReadAsWritten) {
  const QString Folder = QStringLiteral("C:\\Kanzlei Müller\\eEB-Antworten");
  const QString Register = QStringLiteral("\\\\server\\eEB\\antworten.sqlite");
  Write("AnswersFolder", Folder);
  Write("RegisterFile", Register);
  const eeb::TAdminPolicy Policy = eeb::ReadAdminPolicy();
  EXPECT_EQ(Policy.AnswersFolder, Folder);
  EXPECT_EQ(Policy.RegisterFile, Register);
}

// An empty or blank value, as a policy editor leaves behind, fixes nothing; the other value still counts.
TEST_F(AdminPolicy, AnEmptyValueFixesNothing) {
  for (const QString& Empty : {QString(), QStringLiteral("  ")}) {
    Write("AnswersFolder", Empty);
    Write("RegisterFile", QStringLiteral("D:\\eEB\\antworten.sqlite"));
    const eeb::TAdminPolicy Policy = eeb::ReadAdminPolicy();
    EXPECT_TRUE(Policy.AnswersFolder.isEmpty()) << '"' << Empty.toStdString() << '"';
    EXPECT_EQ(Policy.RegisterFile, QStringLiteral("D:\\eEB\\antworten.sqlite"));
  }
}

// The window's settings: the fixed values are the ones used and shown as the administrator's; saving
// them keeps the user's own, which count again once the policy is gone.
TEST_F(AdminPolicy, FixedValuesComeBeforeTheUsersOwn) {
  QCoreApplication::setOrganizationName(QStringLiteral("Tandor Test"));
  QCoreApplication::setApplicationName(QStringLiteral("test_admin_policy"));
  eeb::TWindowSettings Own;
  Own.AnswersFolder = QStringLiteral("D:\\Eigene Antworten");
  Own.RegisterFile = QStringLiteral("D:\\eigenes.sqlite");
  eeb::SaveWindowSettings(Own);
  const QString Folder = QStringLiteral("C:\\Kanzlei Müller\\eEB-Antworten");
  const QString Register = QStringLiteral("\\\\server\\eEB\\antworten.sqlite");
  Write("AnswersFolder", Folder);
  Write("RegisterFile", Register);
  eeb::TWindowSettings Settings = eeb::LoadWindowSettings();
  EXPECT_EQ(Settings.AnswersFolder, Folder);
  EXPECT_TRUE(Settings.AnswersFolderByAdministrator);
  EXPECT_EQ(Settings.RegisterFile, Register);
  EXPECT_TRUE(Settings.RegisterFileByAdministrator);
  eeb::SaveWindowSettings(Settings);
  RemoveKey();
  Settings = eeb::LoadWindowSettings();
  EXPECT_EQ(Settings.AnswersFolder, Own.AnswersFolder);
  EXPECT_EQ(Settings.RegisterFile, Own.RegisterFile);
  EXPECT_FALSE(Settings.AnswersFolderByAdministrator || Settings.RegisterFileByAdministrator);
  QSettings().clear();
}

// The command line takes the register the administrator preset as well, after its own option and
// TANDOR_EEB_REGISTER, so that a machine's window and command line answer into the same register.
TEST_F(AdminPolicy, ThePresetRegisterComesAfterTheOptionAndTheEnvironment) {
  if (!eeb::RegisterBuiltIn) GTEST_SKIP() << "this build keeps no register";
  const std::string Preset = "postgresql://sekretariat@db.kanzlei.local/eeb?sslmode=verify-full";
  Write("RegisterFile", QString::fromStdString("  " + Preset + " "));
  EXPECT_EQ(eeb::RegisterLocation(""), Preset);
  qputenv("TANDOR_EEB_REGISTER", "D:\\eigenes.sqlite");
  EXPECT_EQ(eeb::RegisterLocation(""), "D:\\eigenes.sqlite");
  EXPECT_EQ(eeb::RegisterLocation("E:\\Option.sqlite"), "E:\\Option.sqlite");
  qunsetenv("TANDOR_EEB_REGISTER");
  RemoveKey();
  EXPECT_NE(eeb::RegisterLocation(""), Preset) << "still the preset once the policy is gone";
}

}  // namespace
