// The window as a Windows user meets it: paths with backslashes in every text, whatever form Qt's dialogs
// hand over, and the system's own style without scroll bars. Runs under Wine's headless display.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "app/main.h"
#include "tests/app/uFakeUiShell.h"

namespace eeb {

namespace {

const QString Sample = QStringLiteral(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");

// Every text that names APath (in the system's form) holds no "/".
void ExpectBackslashesOnly(const QStringList& ATexts, const QString& APath) {
  for (const QString& Text : ATexts) {
    QVERIFY2(Text.contains(QDir::toNativeSeparators(APath)), qPrintable(Text));
    QVERIFY2(!Text.contains(u'/'), qPrintable(Text));
  }
}

}  // namespace

class TWindowsWindowTest : public QObject {
  Q_OBJECT

  // Answers go into a register of each test's own, never into the user's, so a run does not find the
  // answers of the run before.
  std::unique_ptr<QTemporaryDir> FRegisterDir;

private slots:
  void init() {
    FRegisterDir = std::make_unique<QTemporaryDir>();
    qputenv("TANDOR_EEB_REGISTER", FRegisterDir->filePath(QStringLiteral("antworten.sqlite")).toUtf8());
  }

  // Qt's dialogs, a dropped file and the command line give "/"; the user reads "\" in the labels and
  // their tooltips, in the core's question before an earlier answer is replaced, in the success message
  // and in the message about a folder that could not be opened.
  void answerNamesItsFilesWithBackslashes() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    QVERIFY(QDir(Work.path()).mkpath(QStringLiteral("Eingang/Gericht")));
    QVERIFY(QDir(Work.path()).mkpath(QStringLiteral("Antwort")));
    const QString Input = Work.filePath(QStringLiteral("Eingang/Gericht/nachricht.xml"));
    QVERIFY(QFile::copy(Sample, Input));
    const QString Answer = Work.filePath(QStringLiteral("Antwort/xjustiz_nachricht.xml"));
    for (const QString& Earlier : {Answer, Work.filePath(QStringLiteral("Antwort/xjustiz_nachricht.pdf"))}) {
      QFile F(Earlier);
      QVERIFY(F.open(QIODevice::WriteOnly));
    }
    QVERIFY(Input.contains(u'/') && !Input.contains(u'\\'));

    TFakeUiShell Shell;
    Shell.SaveAnswers = {Answer};
    Shell.YesNoAnswers = {true, true};  // replace the earlier answer, then open the folder
    Shell.OpenUrlResult = false;        // no file manager: the folder is named in a box
    TMainForm Form(Shell);
    Form.show();
    Form.ChooseInputFile(Input);
    QTest::mouseClick(Form.SelectOutputFileButton, Qt::LeftButton);

    QVERIFY2(Shell.Errors.isEmpty(), qPrintable(Shell.Errors.join(u'|')));
    QVERIFY2(Shell.Unexpected.isEmpty(), qPrintable(Shell.Unexpected.join(u'|')));
    QCOMPARE(Form.InputFile(), QDir::toNativeSeparators(Input));
    QCOMPARE(Form.OutputXmlFile(), QDir::toNativeSeparators(Answer));
    QCOMPARE(Shell.Questions.size(), 2);
    ExpectBackslashesOnly({Form.InputPathLabel->text(), Form.InputPathLabel->toolTip()}, Input);
    ExpectBackslashesOnly(
        {Form.OutputPathLabel->text(), Form.OutputPathLabel->toolTip(), Shell.Questions[0], Shell.Questions[1]},
        Answer);
    QCOMPARE(Shell.Informations.size(), 1);
    ExpectBackslashesOnly(Shell.Informations, Work.filePath(QStringLiteral("Antwort")));
  }

  // A file that cannot be read is named as the user reads paths, also when the core names it.
  void readingErrorNamesThePathWithBackslashes() {
    QTemporaryDir Work;
    const QString Missing = Work.filePath(QStringLiteral("fehlt.xml"));
    TFakeUiShell Shell;
    TMainForm Form(Shell);
    Form.ChooseInputFile(Missing);
    QCOMPARE(Shell.Errors.size(), 1);
    ExpectBackslashesOnly(Shell.Errors, Missing);
  }

  // In the system's fonts the summary of the longest court name of the list, with long file numbers, is
  // whole: every line within the summary's room, step 2 below it. With EEB_SCREENSHOT_DIR set the window is
  // also saved there as a picture to look at.
  void summaryWholeInTheSystemFonts() {
    QTemporaryDir Work;
    QFile In(Sample);
    QVERIFY(In.open(QIODevice::ReadOnly));
    const QString Input = Work.filePath(QStringLiteral("lang.xml"));
    QFile Out(Input);
    QVERIFY(Out.open(QIODevice::WriteOnly));
    Out.write(In.readAll()
                  .replace("<code>K1101</code>", "<code>D2720</code>")
                  .replace("1 C 23/24", "123 StVK 4567/26 - Vollstreckungsheft 12")
                  .replace("AZ-1", "Kanzlei Beispiel 2026/000123-MS-ZV"));
    Out.close();
    TFakeUiShell Shell;
    TMainForm Form(Shell);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    Form.ChooseInputFile(Input);
    QVERIFY2(Shell.Errors.isEmpty(), qPrintable(Shell.Errors.join(u'|')));
    QLabel* Summary = Form.RequestSummaryLabel;
    QVERIFY(
        Summary->text().startsWith(QStringLiteral("Gericht: Landgericht München II Auswärtige "
                                                  "Strafvollstreckungskammer b.d. Amtsger. "
                                                  "Garmisch-Partenkirchen (D2720)")));
    QVERIFY(Summary->text().contains(QStringLiteral("Unser Aktenzeichen: Kanzlei Beispiel 2026/000123-MS-ZV")));
    QVERIFY(Summary->heightForWidth(Summary->width()) <= Summary->height());
    QVERIFY(Summary->geometry().bottom() < Form.Label5->y());
    if (const QString Folder = qEnvironmentVariable("EEB_SCREENSHOT_DIR"); !Folder.isEmpty())
      QVERIFY(Form.grab().save(QDir(Folder).filePath(QStringLiteral("window_windows.png")), "PNG"));
  }

  // The system's own style draws its menu bar taller than the bar's size hint.
  void opensWithoutScrollBarsInTheSystemStyle() {
    TFakeUiShell Shell;
    TMainForm Form(Shell);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QCOMPARE(Form.ClientScrollArea->viewport()->size(), QSize(932, 644));
  }
};

}  // namespace eeb

QTEST_MAIN(eeb::TWindowsWindowTest)
#include "test_windows_window.moc"
