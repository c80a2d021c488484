// The program as the desktop sees it: command line, icon, opening the target folder.
#include <memory>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main.h"
#include "app/uProgram.h"
#include "eeb/uVersion.h"
#include "tests/app/uFakeUiShell.h"

namespace eeb {

// Runs the main window and the command line parser without real dialogs: a fake shell hands out
// prepared answers and records what the form reports or opens. Tests that need a window build the
// shell first and pass it to the form, act on the form, then compare the shell's records with the
// form's state and the files on disk. Qt Test runs the slots in the order they are declared, and
// the warm-up test needs to stay first because it relies on no earlier window in the process. The
// command line rows and the folder rows come from the matching _data slots.
class TProgramTest : public QObject {
  Q_OBJECT

private slots:
  // Runs once before the tests; the help rows expect words such as "Aufruf:" that Qt supplies only
  // through its translation.
  void initTestCase() { InstallGermanTranslation(*QCoreApplication::instance()); }

  // The first window of this process: an answer clicked at once, while the schema and the court list
  // may still be loading in the background, waits for them and is written as any other.
  void answerWhileWarmingUp() {
    QTemporaryDir Work;
    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    TFakeUiShell Shell;
    // Stands in for the save dialog, so the click below gets this path at once.
    Shell.SaveAnswers = {Output};
    Shell.YesNoAnswers = {false};  // the folder stays closed
    TMainForm Form(Shell);
    Form.ChooseInputFile(QStringLiteral(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml"));
    // The checks follow without running an event loop, so the click has to return only after both
    // files are written.
    Form.SelectOutputFileButton->click();
    QVERIFY2(Shell.Errors.isEmpty(), qPrintable(Shell.Errors.join(u'|')));
    QCOMPARE(Form.OutputXmlFile(), Output);
    QFile Answer(Output);
    QVERIFY(Answer.open(QIODevice::ReadOnly));
    QVERIFY(Answer.readAll().contains("<tns:empfangsbestaetigung>"));
    QVERIFY(QFile::exists(Work.filePath(QStringLiteral("xjustiz_nachricht.pdf"))));
  }

  // Each row streams its values in the order of these columns. An empty textHolds is a check too:
  // the parser must then return no text at all.
  void commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("inputFile");
    QTest::addColumn<QStringList>("textHolds");

    // Taken at run time, so the rows hold from whatever folder the test starts in: in /w, a.xml is
    // expected as /w/a.xml.
    const QString Cwd = QDir::currentPath();
    QTest::newRow("nothing") << QStringList{} << int(TCommandLine::caRun) << QString() << QStringList{};
    QTest::newRow("absolute file") << QStringList{QStringLiteral("/daten/xjustiz_nachricht.xml")}
                                   << int(TCommandLine::caRun) << QStringLiteral("/daten/xjustiz_nachricht.xml")
                                   << QStringList{};
    QTest::newRow("relative file, blank in name")
        << QStringList{QStringLiteral("Eingang/eeb nachricht.xml")} << int(TCommandLine::caRun)
        << Cwd + QStringLiteral("/Eingang/eeb nachricht.xml") << QStringList{};
    // After "--" nothing counts as an option, so "--help" becomes a file name and is made absolute
    // like any relative one.
    QTest::newRow("file after --") << QStringList{QStringLiteral("--"), QStringLiteral("--help")}
                                   << int(TCommandLine::caRun) << Cwd + QStringLiteral("/--help") << QStringList{};
    // Qt's own texts come from its German translation, ours are German anyway.
    const QStringList HelpTexts = {QStringLiteral("Aufruf:"),
                                   QStringLiteral("Optionen:"),
                                   QStringLiteral("Zeigt Hilfe zu den Kommandozeilenoptionen an."),
                                   QStringLiteral("--version"),
                                   QStringLiteral("[Datei]"),
                                   QStringLiteral("elektronischen Empfangsbekenntnisses")};
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << int(TCommandLine::caShowHelp) << QString()
                            << HelpTexts;
    // Help wins over the file: the input stays empty although a.xml was given.
    QTest::newRow("-h with a file") << QStringList{QStringLiteral("-h"), QStringLiteral("a.xml")}
                                    << int(TCommandLine::caShowHelp) << QString() << HelpTexts;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << int(TCommandLine::caShowVersion)
                               << QString() << QStringList{QStringLiteral("Tandor eEB %1\n").arg(ProgramVersion)};
    // Two fragments leave the quoting of the name open; the --bogus row pins it.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--hilfe")} << int(TCommandLine::caFail) << QString()
                                    << QStringList{QStringLiteral("Unbekannte Option"), QStringLiteral("hilfe")};
    // Qt's own options are the window system's, whether or not it has taken them out yet.
    QTest::newRow("Qt's options") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                                                 QStringLiteral("--style=Fusion"), QStringLiteral("-reverse"),
                                                 QStringLiteral("a.xml")}
                                  << int(TCommandLine::caRun) << Cwd + QStringLiteral("/a.xml") << QStringList{};
    // The window system's option and its value are passed over, and the error names the remaining
    // option without its dashes.
    QTest::newRow("Qt's option and an unknown one")
        << QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")}
        << int(TCommandLine::caFail) << QString() << QStringList{QStringLiteral("Unbekannte Option 'bogus'")};
    QTest::newRow("two files") << QStringList{QStringLiteral("a.xml"), QStringLiteral("b.xml")}
                               << int(TCommandLine::caFail) << QString()
                               << QStringList{QStringLiteral("Bitte höchstens eine Datei angeben.")};
  }

  void commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, inputFile);
    QFETCH(QStringList, textHolds);
    // The program name goes first, as in argv; with the "nothing" row the list holds just that
    // name.
    const TCommandLine Line = ParseCommandLine(QStringList{QStringLiteral("tandor_eeb")} + arguments);
    QCOMPARE(int(Line.Action), action);
    QCOMPARE(Line.InputFile, inputFile);
    for (const QString& T : textHolds) QVERIFY2(Line.Text.contains(T), qPrintable(Line.Text));
    // The loop above checks nothing for an empty list, so unwanted text would slip through without
    // this line.
    if (textHolds.isEmpty()) QVERIFY(Line.Text.isEmpty());
  }

  // A file named on the command line ends up where the input button puts its choice.
  void chosenFileIsTheInput() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    // The angle brackets would show up escaping or markup handling on the way, since the label's
    // text must equal the raw path.
    const QString File = Work.filePath(QStringLiteral("Gericht <1>.xml"));
    QVERIFY(
        QFile::copy(QStringLiteral(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml"), File));
    TFakeUiShell Shell;
    TMainForm Form(Shell);
    const TCommandLine Line = ParseCommandLine({QStringLiteral("tandor_eeb"), File});
    Form.ChooseInputFile(Line.InputFile);
    QCOMPARE(Form.InputFile(), File);
    QCOMPARE(Form.InputPathLabel->text(), File);
    QVERIFY(Shell.Errors.isEmpty());
    QVERIFY(Shell.Unexpected.isEmpty());
  }

  // A file named on the command line that cannot be read is refused over the shown window, not
  // before it; no full stop follows its path.
  void badFileOnTheCommandLineShowsOverTheWindow() {
    QTemporaryDir Work;
    const QString Missing = Work.filePath(QStringLiteral("fehlt.xml"));
    TFakeUiShell Shell;
    TMainForm Form(Shell);
    Form.ShowAndChooseInputFile(Missing);
    QVERIFY(Form.isVisible());
    // Keeps processing events until the error arrives, as it may come after the call has returned.
    // A failed wait ends the test, so Errors[0] below is not read from an empty list.
    QTRY_COMPARE(Shell.Errors.size(), 1);
    QVERIFY2(Shell.Errors[0].endsWith(QStringLiteral("XJustiz-Datei nicht gefunden: ") + Missing),
             qPrintable(Shell.Errors[0]));
    QCOMPARE(Shell.DialogsOverHiddenWindow, 0);
    QVERIFY(Form.InputFile().isEmpty());
  }

  void windowShowsTheProgramIcon() {
    TFakeUiShell Shell;
    TMainForm Form(Shell);
    const QIcon Icon = Form.windowIcon();
    QVERIFY(!Icon.isNull());
    // Rendered from the built-in SVG: needs Qt's SVG plugins.
    for (int Size : {16, 48, 256}) QCOMPARE(Icon.pixmap(Size).size(), QSize(Size, Size));
    QCOMPARE(ProgramAppId(), QStringLiteral(EEB_APP_ID));
  }

  void folderThatCannotBeOpenedIsNamed_data() {
    QTest::addColumn<bool>("opens");
    QTest::newRow("file manager opens it") << true;
    QTest::newRow("no program to open it") << false;
  }

  void folderThatCannotBeOpenedIsNamed() {
    QFETCH(bool, opens);
    QTemporaryDir Work;
    TFakeUiShell Shell;
    Shell.OpenUrlResult = opens;
    TMainForm Form(Shell);
    // The folder is passed with a trailing slash, which the opened URL keeps and the message
    // drops: /tmp/x/ is opened, /tmp/x is shown.
    Form.OpenFolderInFileManager(Work.path() + u'/');
    QCOMPARE(Shell.OpenedUrls, QList<QUrl>{QUrl::fromLocalFile(Work.path() + u'/')});
    // Success is silent; the checks below apply to the failing row alone.
    if (opens) {
      QVERIFY(Shell.Informations.isEmpty());
      return;
    }
    QCOMPARE(
        Shell.Informations,
        QStringList{QStringLiteral("Der Zielordner konnte nicht geöffnet werden. Die Dateien liegen im Ordner:\r\n") +
                    Work.path()});
    // A folder that does not open is reported as information, not as an error, because the files
    // are already there.
    QVERIFY(Shell.Errors.isEmpty());
    QCOMPARE(Shell.DialogsWithoutParent, 0);
  }
};

}  // namespace eeb

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(eeb::TProgramTest)
#include "test_program.moc"
