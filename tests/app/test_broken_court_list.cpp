// The window beside a broken court list: this program's codelisten_typ3/GDS.Gerichte.xml is no list,
// and its folder is its own, so no other test meets that list.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main.h"
#include "tests/app/uFakeUiShell.h"

namespace eeb {

class TBrokenCourtListTest : public QObject {
  Q_OBJECT

private slots:
  // A valid request is chosen without a word about the list (the list is the report's business), its
  // courts shown by their codes; the answer is written and shown, and only the report is refused, in a
  // message that names both files.
  void requestIsChosenAndAnswered() {
    QTemporaryDir Work;
    const QString Input = Work.filePath(QStringLiteral("eingang.xml"));
    QVERIFY(
        QFile::copy(QStringLiteral(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml"), Input));
    const QString Xml = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    const QString Pdf = Work.filePath(QStringLiteral("xjustiz_nachricht.pdf"));
    TFakeUiShell Shell;
    TMainForm Form(Shell);
    Shell.OpenAnswers = {Input};
    QTest::mouseClick(Form.SelectInputFileButton, Qt::LeftButton);
    QVERIFY2(Shell.Errors.isEmpty(), qPrintable(Shell.Errors.join(u'|')));
    QCOMPARE(Form.InputFile(), Input);
    QCOMPARE(Form.InputPathLabel->text(), Input);
    QVERIFY2(Form.RequestSummaryLabel->text().startsWith(
                 QStringLiteral("Gericht: Gerichtscode: K1101\nAktenzeichen des Gerichts: 1 C 23/24")),
             qPrintable(Form.RequestSummaryLabel->text()));
    QTest::mouseClick(Form.RequestDetailsButton, Qt::LeftButton);
    QCOMPARE(Shell.DetailDialogs.size(), 1);
    QCOMPARE(Shell.DetailDialogs[0].Details.Facts.first().second, QStringLiteral("Gerichtscode: K1101"));

    Shell.SaveAnswers = {Xml};
    QTest::mouseClick(Form.SelectOutputFileButton, Qt::LeftButton);
    QCOMPARE(Shell.Errors.size(), 1);

    QVERIFY2(Shell.Errors[0].contains(QStringLiteral("GDS.Gerichte.xml")), qPrintable(Shell.Errors[0]));
    QVERIFY2(Shell.Errors[0].endsWith(
                 QStringLiteral(" Die Antwort %1 wurde gespeichert, der Bericht %2 nicht.").arg(Xml, Pdf)),
             qPrintable(Shell.Errors[0]));
    QFile Answer(Xml);
    QVERIFY(Answer.open(QIODevice::ReadOnly));
    QVERIFY(Answer.readAll().contains("<tns:empfangsbestaetigung>"));
    QVERIFY(!QFile::exists(Pdf));
    QCOMPARE(Form.OutputPathLabel->text(), Xml);
    QVERIFY(Shell.Unexpected.isEmpty());
  }
};

}  // namespace eeb

QTEST_MAIN(eeb::TBrokenCourtListTest)
#include "test_broken_court_list.moc"
