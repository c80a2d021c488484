// The window driven through its dialog seam: a fake answers every dialog and question.
#include <memory>

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWindow>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main.h"
#include "app/uUiShell.h"
#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "tests/app/uFakeUiShell.h"

namespace eeb {

namespace {

const QString OverwriteQuestion = QStringLiteral("Die Datei existiert bereits.\r\n\r\nSoll sie überschrieben werden?");
const QString OpenFolderQuestion =
    QStringLiteral("Das elektronische Empfangsbekenntnis wurde erstellt.\r\n\r\nSoll der Zielordner geöffnet werden?");
const QString NoInputError = QStringLiteral("Bitte zuerst die eingehende xJustiz-Datei auswählen.");
const QString NoReasonError = QStringLiteral("Bitte wählen Sie einen Ablehnungsgrund aus.");
const QString OtherReasonQuestion = QStringLiteral(
    "Der Ablehnungsgrund „Sonstige“ ist in der XJustiz-Codeliste nicht vorgesehen (Code 4). Das Gericht kann eine "
    "solche Ablehnung möglicherweise nicht automatisch verarbeiten. Wählen Sie nach Möglichkeit einen der drei anderen "
    "Gründe und erläutern Sie ihn im Textfeld.\r\n\r\nTrotzdem mit „Sonstige“ erstellen?");
const QString NoJustificationError =
    QStringLiteral("Bitte geben Sie bei Ablehnungsgrund \"Sonstige\" eine Begründung ein.");

const QString RequestSample =
    QStringLiteral(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
const QString NoEebSample = QStringLiteral(EEB_TESTDATA_DIR "/samples/xjustiz_nachricht_kein_eeb_v3_2.xml");

QByteArray ReadAll(const QString& AFile) {
  QFile F(AFile);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

bool WriteAll(const QString& AFile, const QByteArray& ABytes) {
  QFile F(AFile);
  return F.open(QIODevice::WriteOnly) && F.write(ABytes) == ABytes.size();
}

bool SameFilters(const QList<TFileFilter>& A, const QList<std::pair<QString, QString>>& B) {
  if (A.size() != B.size()) return false;
  for (qsizetype I = 0; I < A.size(); ++I)
    if (A[I].Name != B[I].first || A[I].Pattern != B[I].second) return false;
  return true;
}

}  // namespace

class TMainFormTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TFakeUiShell> FShell;
  std::unique_ptr<TMainForm> FForm;

  TEEBCreateOptions BuildOptions() const { return FForm->BuildOptionsFromUi(); }

private slots:
  void init() {
    FShell = std::make_unique<TFakeUiShell>();
    FForm = std::make_unique<TMainForm>(*FShell);
  }
  void cleanup() {
    QVERIFY2(FShell->Unexpected.isEmpty(), qPrintable(FShell->Unexpected.join(u'|')));
    QCOMPARE(FShell->DialogsWithoutParent, 0);
    FForm.reset();
    FShell.reset();
  }

  void layout_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    const QString TextA = QStringLiteral(
        "Wenn Sie mit \"Mein Justizpostfach\" arbeiten, über das \"i\" neben der Nachricht die Datei "
        "xjustiz_nachricht.xml herunterladen. \r\nAnschließend hier einlesen. Speichern Sie die Datei unter einem "
        "abweichenden Namen, da später eine Datei mit gleichem Namen erstellt wird!");
    const QString TextB = QStringLiteral(
        "Sie können als nächstes auswählen, ob Sie den Empfang bestätigen oder aber\r\ndas Empfangsbekenntnis "
        "ablehnen.");
    const QString TextC = QStringLiteral(
        "Abschließend erstelen Sie eine Ausgabedatei. Diese muss ebenfalls den Namen xjustiz_nachricht.xml haben.\r\n"
        "Diese Datei muss dann als einziger Dateianhang in einer Nachricht an das Gericht geschickt werden.");
    // Headings 14 bold; explanations, paths and radio buttons 12; everything else 11.
    struct TRow {
      const char* Name;
      QRect Rect;
      QString Text;
      int PixelSize;
      bool Bold;
    };
    const TRow Rows[] = {
        {"Label2", {24, 31, 593, 26}, QStringLiteral("1. Eingehende xJustiz Datei auswählen:"), 14, true},
        {"Label1", {24, 65, 881, 49}, TextA, 12, false},
        {"SelectInputFileButton", {776, 136, 129, 33}, QStringLiteral("Datei auswählen"), 11, false},
        {"Label3", {24, 152, 120, 17}, QStringLiteral("Ausgewählte Datei:"), 11, false},
        {"InputPathLabel", {24, 177, 881, 17}, QString(), 12, false},
        {"Label5", {24, 223, 545, 26}, QStringLiteral("2. Vorgehensweise auswählen:"), 14, true},
        {"ReasonMemo", {608, 232, 297, 131}, QString(), 11, false},
        {"Label6", {24, 257, 497, 49}, TextB, 12, false},
        {"ConfirmRadioButton", {24, 344, 97, 19}, QStringLiteral("Bestätigen"), 12, false},
        {"RejectRadioButton", {144, 344, 97, 19}, QStringLiteral("Ablehnen"), 12, false},
        {"DeviatingRecipientCheckBox", {255, 344, 217, 19}, QStringLiteral("Abweichender Zustellempfänger"), 11, false},
        {"CreatePdfCheckBox", {480, 344, 120, 19}, QStringLiteral("Pdf erzeugen"), 11, false},
        {"Label10", {23, 376, 113, 17}, QStringLiteral("Ablehnungsgrund:"), 11, false},
        {"ReasonComboBox",
         {144, 371, 313, 22},
         QStringLiteral("Zustellungsempfänger nicht am Verfahren beteiligt"),
         11,
         false},
        {"Label4", {543, 376, 57, 17}, QStringLiteral("Datum:"), 11, false},
        {"DateEdit1", {608, 371, 100, 22}, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), 11, false},
        {"Label7", {24, 415, 545, 26}, QStringLiteral("3. Ausgabedatei erstellen"), 14, true},
        {"Label8", {24, 465, 881, 49}, TextC, 12, false},
        {"SelectOutputFileButton", {776, 513, 129, 33}, QStringLiteral("Datei auswählen"), 11, false},
        {"Label9", {24, 536, 120, 17}, QStringLiteral("Ausgewählte Datei:"), 11, false},
        {"OutputPathLabel", {24, 561, 881, 17}, QString(), 12, false},
    };
    for (const TRow& R : Rows) QTest::newRow(R.Name) << R.Rect << R.Text << R.PixelSize << R.Bold;
  }

  // Every control under its name, at its place even after the window grew, with its text and font.
  void layout() {
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Tandor eEB 1.0"));
    QCOMPARE(FForm->centralWidget()->size(), QSize(932, 604));
    QVERIFY(FForm->centralWidget()->layout() == nullptr);
    FForm->resize(1400, 1000);
    QCoreApplication::processEvents();

    auto* W = FForm->centralWidget()->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(W != nullptr);
    QCOMPARE(W->parentWidget(), FForm->centralWidget());
    QCOMPARE(W->geometry(), rect);
    QCOMPARE(W->font().pixelSize(), pixelSize);
    QCOMPARE(W->font().bold(), bold);

    QString Shown;
    if (auto* L = qobject_cast<QLabel*>(W)) {
      QVERIFY(L->wordWrap());
      Shown = L->text();
    } else if (auto* B = qobject_cast<QAbstractButton*>(W)) {
      Shown = B->text();
    } else if (auto* C = qobject_cast<QComboBox*>(W)) {
      Shown = C->currentText();
    } else if (auto* D = qobject_cast<QDateEdit*>(W)) {
      Shown = D->text();
    } else if (auto* M = qobject_cast<QPlainTextEdit*>(W)) {
      Shown = M->toPlainText();
    }
    QCOMPARE(Shown, QtLineBreaks(text));
  }

  // With the fonts chosen, no control cuts off its text (checked with the fonts installed here).
  void textsFitTheirControls() {
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    FForm->InputPathLabel->setText(QStringLiteral("/home/nutzer/Downloads/xjustiz_nachricht_eingang.xml"));
    for (QWidget* W : FForm->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QString Name = W->objectName();
      if (auto* L = qobject_cast<QLabel*>(W)) {
        QVERIFY2(L->heightForWidth(L->width()) <= L->height(), qPrintable(Name));
      } else if (qobject_cast<QAbstractButton*>(W) || qobject_cast<QComboBox*>(W)) {
        QVERIFY2(W->sizeHint().width() <= W->width(), qPrintable(Name));
      } else if (qobject_cast<QDateEdit*>(W)) {
        QVERIFY2(W->sizeHint().width() <= W->width(), qPrintable(Name));
      }
    }
  }

  void startState() {
    QVERIFY(FForm->InputFile().isEmpty());
    QVERIFY(FForm->OutputXmlFile().isEmpty());
    QVERIFY(FForm->InputPathLabel->text().isEmpty());
    QVERIFY(FForm->OutputPathLabel->text().isEmpty());
    QVERIFY(FForm->ConfirmRadioButton->isChecked());
    QVERIFY(!FForm->RejectRadioButton->isChecked());
    QVERIFY(!FForm->ReasonComboBox->isEnabled());
    QVERIFY(!FForm->ReasonComboBox->isEditable());
    QCOMPARE(FForm->ReasonComboBox->currentIndex(), 0);
    const QStringList Items = {QStringLiteral("Zustellungsempfänger nicht am Verfahren beteiligt"),
                               QStringLiteral("Inhalt der Sendung unklar oder unvollständig"),
                               QStringLiteral("Zertifikatsprüfung fehlgeschlagen"), QStringLiteral("Sonstige")};
    QCOMPARE(FForm->ReasonComboBox->count(), Items.size());
    for (int I = 0; I < Items.size(); ++I) QCOMPARE(FForm->ReasonComboBox->itemText(I), Items[I]);
    QVERIFY(!FForm->ReasonMemo->isEnabled());
    QVERIFY(FForm->ReasonMemo->toPlainText().isEmpty());
    QCOMPARE(FForm->DateEdit1->date(), QDate::currentDate());
    QCOMPARE(FForm->DateEdit1->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    QVERIFY(FForm->DateEdit1->calendarPopup());
    QCOMPARE(FForm->DateEdit1->calendarWidget()->locale().language(), QLocale::German);  // German month names
    QVERIFY(!FForm->DeviatingRecipientCheckBox->isChecked());
    QVERIFY(FForm->CreatePdfCheckBox->isChecked());
    for (QWidget* W :
         {static_cast<QWidget*>(FForm->DateEdit1), static_cast<QWidget*>(FForm->CreatePdfCheckBox),
          static_cast<QWidget*>(FForm->DeviatingRecipientCheckBox), static_cast<QWidget*>(FForm->SelectInputFileButton),
          static_cast<QWidget*>(FForm->SelectOutputFileButton)})
      QVERIFY2(W->isEnabled(), qPrintable(W->objectName()));

    // Menus in order, with their mnemonics.
    const QList<QAction*> Bar = FForm->MainMenu1->actions();
    QCOMPARE(Bar.size(), 2);
    QCOMPARE(Bar[0]->menu(), FForm->MenuItem1);
    QCOMPARE(Bar[1]->menu(), FForm->MenuItem3);
    QCOMPARE(FForm->MenuItem1->title(), QStringLiteral("&Datei"));
    QCOMPARE(FForm->MenuItem3->title(), QStringLiteral("&Hilfe"));
    QCOMPARE(FForm->MenuItem1->actions(), QList<QAction*>{FForm->MenuItem4});
    QCOMPARE(FForm->MenuItem3->actions(), (QList<QAction*>{FForm->MenuItem5, FForm->MenuItem6}));
    QCOMPARE(FForm->MenuItem4->text(), QStringLiteral("&Beenden"));
    QCOMPARE(FForm->MenuItem5->text(), QStringLiteral("&Webseite"));
    QCOMPARE(FForm->MenuItem6->text(), QStringLiteral("&Über"));
  }

  // Switching enables the reason controls and back; what was chosen and typed stays.
  void switchingDecision() {
    FForm->RejectRadioButton->click();
    QVERIFY(!FForm->ConfirmRadioButton->isChecked());
    QVERIFY(FForm->ReasonComboBox->isEnabled());
    QVERIFY(FForm->ReasonMemo->isEnabled());
    FForm->ReasonComboBox->setCurrentIndex(2);
    FForm->ReasonMemo->setPlainText(QStringLiteral("Anhang fehlt"));

    FForm->ConfirmRadioButton->click();
    QVERIFY(!FForm->RejectRadioButton->isChecked());
    QVERIFY(!FForm->ReasonComboBox->isEnabled());
    QVERIFY(!FForm->ReasonMemo->isEnabled());
    QCOMPARE(FForm->ReasonComboBox->currentIndex(), 2);
    QCOMPARE(FForm->ReasonMemo->toPlainText(), QStringLiteral("Anhang fehlt"));
    QVERIFY(FForm->DateEdit1->isEnabled());
    QVERIFY(FForm->CreatePdfCheckBox->isEnabled());
    QVERIFY(FForm->DeviatingRecipientCheckBox->isEnabled());
    QVERIFY(FShell->Errors.isEmpty());
  }

  void choosingInputFile() {
    FShell->OpenAnswers = {QString(), QStringLiteral("/daten/eingang.xml"), QString(),
                           QStringLiteral("/daten/zweite Datei.xml")};
    FForm->SelectInputFileButton->click();  // cancelled at start
    QVERIFY(FForm->InputFile().isEmpty());
    QVERIFY(FForm->InputPathLabel->text().isEmpty());

    FForm->SelectInputFileButton->click();
    QCOMPARE(FForm->InputFile(), QStringLiteral("/daten/eingang.xml"));
    QCOMPARE(FForm->InputPathLabel->text(), QStringLiteral("/daten/eingang.xml"));

    FForm->SelectInputFileButton->click();  // cancelled later: the earlier choice stays
    QCOMPARE(FForm->InputPathLabel->text(), QStringLiteral("/daten/eingang.xml"));

    // A later choice replaces the input but leaves the output path shown.
    FForm->RejectRadioButton->click();
    FForm->ReasonComboBox->setCurrentIndex(-1);
    FShell->SaveAnswers = {QStringLiteral("/ausgabe/xjustiz_nachricht.xml")};
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->Errors, QStringList{NoReasonError});
    FForm->SelectInputFileButton->click();
    QCOMPARE(FForm->InputFile(), QStringLiteral("/daten/zweite Datei.xml"));
    QCOMPARE(FForm->InputPathLabel->text(), QStringLiteral("/daten/zweite Datei.xml"));
    QCOMPARE(FForm->OutputPathLabel->text(), QStringLiteral("/ausgabe/xjustiz_nachricht.xml"));
    QCOMPARE(FForm->OutputXmlFile(), QStringLiteral("/ausgabe/xjustiz_nachricht.xml"));

    QCOMPARE(FShell->OpenDialogs.size(), 4);
    for (const auto& D : FShell->OpenDialogs) {
      QCOMPARE(D.Title, QStringLiteral("Eingehende xJustiz-Datei auswählen"));
      QVERIFY(SameFilters(D.Filters, {{QStringLiteral("XML-Dateien"), QStringLiteral("*.xml")},
                                      {QStringLiteral("Alle Dateien"), QStringLiteral("*")}}));
      QVERIFY(D.DefaultName.isEmpty());
    }
  }

  // Each way one click on the output button can end.
  void outcomes() {
    struct TCase {
      const char* Name;
      QString Input;       // empty: no input chosen
      const char* SaveAs;  // relative to the work folder; "" cancels the save dialog
      bool Exists;         // a file of that name is there beforehand
      bool Reject;
      int Reason;
      const char* Memo;
      bool CreatePdf;
      QList<bool> Answers;    // to the questions, in order
      QStringList Questions;  // the questions expected
      QString Error;          // expected error text; "*" any, empty none
      bool PathShown, XmlWritten, PdfWritten, FolderOpened;
    };
    const QString Any = QStringLiteral("*");
    const QString PdfRefused = QStringLiteral("?PDF-Ausgabedatei");  // "?" marks a part of the text
    const QString CannotCreate = QStringLiteral("?Cannot create file");
    const TCase Cases[] = {
        {"no input file", {}, "out.xml", false, false, 0, "", true, {}, {}, NoInputError, false, false, false, false},
        {"save dialog cancelled", RequestSample, "", false, false, 0, "", true, {}, {}, {}, false, false, false, false},
        {"overwrite refused",
         RequestSample,
         "out.xml",
         true,
         false,
         0,
         "",
         true,
         {false},
         {OverwriteQuestion},
         {},
         false,
         false,
         false,
         false},
        {"overwrite confirmed",
         RequestSample,
         "out.xml",
         true,
         false,
         0,
         "",
         true,
         {true, false},
         {OverwriteQuestion, OpenFolderQuestion},
         {},
         true,
         true,
         true,
         false},
        {"missing reason",
         RequestSample,
         "out.xml",
         false,
         true,
         -1,
         "",
         true,
         {},
         {},
         NoReasonError,
         true,
         false,
         false,
         false},
        {"missing justification",
         RequestSample,
         "out.xml",
         false,
         true,
         3,
         " \n\t \n",
         true,
         {},
         {},
         NoJustificationError,
         true,
         false,
         false,
         false},
        {"service refuses the request",
         NoEebSample,
         "out.xml",
         false,
         false,
         0,
         "",
         true,
         {},
         {},
         Any,
         true,
         false,
         false,
         false},
        {"report would replace the message",
         RequestSample,
         "out.pdf",
         false,
         false,
         0,
         "",
         true,
         {},
         {},
         PdfRefused,
         true,
         false,
         false,
         false},
        {"folder cannot be written",
         RequestSample,
         "blocker/out.xml",
         false,
         false,
         0,
         "",
         true,
         {},
         {},
         CannotCreate,
         true,
         false,
         false,
         false},
        {"success with report, folder opened",
         RequestSample,
         "neu/tief/out.xml",
         false,
         false,
         0,
         "",
         true,
         {true},
         {OpenFolderQuestion},
         {},
         true,
         true,
         true,
         true},
        {"success without report, other reason confirmed",
         RequestSample,
         "out.xml",
         false,
         true,
         3,
         "Nicht lesbar",
         false,
         {true, false},
         {OtherReasonQuestion, OpenFolderQuestion},
         {},
         true,
         true,
         false,
         false},
        {"other reason declined",
         RequestSample,
         "out.xml",
         false,
         true,
         3,
         "Nicht lesbar",
         true,
         {false},
         {OtherReasonQuestion},
         {},
         false,
         false,
         false,
         false},
    };

    for (const TCase& C : Cases) {
      init();
      QTemporaryDir Work;
      QVERIFY(Work.isValid());
      QVERIFY(WriteAll(Work.filePath(QStringLiteral("blocker")), "a file, not a folder"));
      const QString XmlFile = Work.filePath(QString::fromUtf8(C.SaveAs));
      const QString PdfFile = DerivePdfFileName(XmlFile);
      if (C.Exists) QVERIFY(WriteAll(XmlFile, "old"));

      if (!C.Input.isEmpty()) {
        FShell->OpenAnswers = {C.Input};
        FForm->SelectInputFileButton->click();
      }
      (C.Reject ? FForm->RejectRadioButton : FForm->ConfirmRadioButton)->click();
      FForm->ReasonComboBox->setCurrentIndex(C.Reason);
      FForm->ReasonMemo->setPlainText(QString::fromUtf8(C.Memo));
      FForm->CreatePdfCheckBox->setChecked(C.CreatePdf);
      FShell->SaveAnswers = {*C.SaveAs ? XmlFile : QString()};
      FShell->YesNoAnswers = C.Answers;

      FForm->SelectOutputFileButton->click();

      const char* N = C.Name;
      QVERIFY2(FShell->SaveDialogs.size() == (C.Input.isEmpty() ? 0 : 1), N);
      QVERIFY2(FShell->SaveAnswers.isEmpty() == !C.Input.isEmpty(), N);
      QVERIFY2(FShell->Questions == C.Questions, N);
      // Only the question about "Sonstige" has No as its default button.
      for (qsizetype I = 0; I < FShell->Questions.size(); ++I)
        QVERIFY2(FShell->QuestionDefaultsYes[I] == (FShell->Questions[I] != OtherReasonQuestion), N);
      if (C.Error.isEmpty()) {
        QVERIFY2(FShell->Errors.isEmpty(), qPrintable(FShell->Errors.join(u'|')));
      } else {
        QVERIFY2(FShell->Errors.size() == 1, N);
        const QString& Shown = FShell->Errors.first();
        if (C.Error.startsWith(u'?'))
          QVERIFY2(Shown.contains(C.Error.mid(1)) && Shown.endsWith(u'.') && !Shown.endsWith(QStringLiteral("..")),
                   qPrintable(Shown));
        else if (C.Error != Any)
          QVERIFY2(Shown == C.Error, qPrintable(Shown));
      }
      const QString ShownPath = C.PathShown ? XmlFile : QString();
      QVERIFY2(FForm->OutputPathLabel->text() == ShownPath, N);
      QVERIFY2(FForm->OutputXmlFile() == ShownPath, N);

      const QByteArray Xml = ReadAll(XmlFile);
      if (C.XmlWritten)
        QVERIFY2(Xml.startsWith("\xEF\xBB\xBF<?xml"), N);
      else
        QVERIFY2(Xml == (C.Exists ? QByteArray("old") : QByteArray()), N);
      QVERIFY2(QFile::exists(PdfFile) == C.PdfWritten, N);
      if (C.PdfWritten) QVERIFY2(ReadAll(PdfFile).startsWith("%PDF-"), N);
      if (C.Reject && C.XmlWritten) QVERIFY2(Xml.contains("Nicht lesbar"), N);

      const QList<QUrl> Opened =
          C.FolderOpened ? QList<QUrl>{QUrl::fromLocalFile(FolderPartOf(XmlFile))} : QList<QUrl>{};
      QVERIFY2(FShell->OpenedUrls == Opened, N);
      QVERIFY2(FShell->YesNoAnswers.isEmpty(), N);
      cleanup();
    }
    init();  // the framework's cleanup follows
  }

  // Nothing of the save dialog is carried over from one click to the next.
  void saveDialogIsTheSameEveryTime() {
    FShell->OpenAnswers = {RequestSample};
    FForm->SelectInputFileButton->click();
    FShell->SaveAnswers = {QString(), QString()};
    FForm->SelectOutputFileButton->click();
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->SaveDialogs.size(), 2);
    for (const auto& D : FShell->SaveDialogs) {
      QCOMPARE(D.Title, QStringLiteral("Rücklaufendes eEB speichern"));
      QCOMPARE(D.DefaultName, QStringLiteral("xjustiz_nachricht.xml"));
      QVERIFY(SameFilters(D.Filters, {{QStringLiteral("XJustiz-Nachricht"), QStringLiteral("xjustiz_nachricht.xml")},
                                      {QStringLiteral("XML-Dateien"), QStringLiteral("*.xml")}}));
    }
  }

  // An input path of blanks counts as none; a folder of the chosen name is no existing file.
  void blankInputAndFolderAsOutput() {
    FShell->OpenAnswers = {QStringLiteral(" \t")};
    FForm->SelectInputFileButton->click();
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->Errors, QStringList{NoInputError});
    QVERIFY(FShell->SaveDialogs.isEmpty());

    QTemporaryDir Work;
    FShell->OpenAnswers = {RequestSample};
    FForm->SelectInputFileButton->click();
    FShell->SaveAnswers = {Work.path()};
    FForm->SelectOutputFileButton->click();
    QVERIFY(FShell->Questions.isEmpty());  // no overwrite question for a folder
    QCOMPARE(FShell->Errors.size(), 2);    // the service cannot write a file there
    QCOMPARE(FForm->OutputPathLabel->text(), Work.path());
  }

  void buildOptions_data() {
    QTest::addColumn<bool>("reject");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("deviating");
    QTest::addColumn<bool>("createPdf");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    const QDate D(2024, 2, 29);
    const QString Nbsp = QString(QChar(0x00A0));
    // clang-format off
    QTest::newRow("confirm reads no reason") << false << -1 << " Erhalten \n" << D << false << true << "1" << "Erhalten" << "";
    QTest::newRow("confirm keeps reason 1") << false << 3 << "" << D << true << false << "1" << "" << "";
    QTest::newRow("reject reason 1") << true << 0 << "" << D << false << true << "1" << "" << "";
    QTest::newRow("reject reason 2") << true << 1 << "" << D << true << true << "2" << "" << "";
    QTest::newRow("reject reason 3") << true << 2 << "\tZertifikat\t" << D << false << false << "3" << "Zertifikat" << "";
    QTest::newRow("reject reason 4") << true << 3 << "\n\nZeile 1\nZeile 2 \n\n" << D << false << true << "4"
                                     << "Zeile 1\r\nZeile 2" << "";
    QTest::newRow("line separator") << true << 3 << QString("a") + QChar::LineSeparator + "b" << D << false << true
                                    << "4" << "a\r\nb" << "";
    QTest::newRow("non-breaking space stays") << true << 3 << Nbsp + "x" + Nbsp << D << false << true << "4"
                                              << Nbsp + "x" + Nbsp << "";
    QTest::newRow("only non-breaking space") << true << 3 << " " + Nbsp + " " << D << false << true << "4"
                                             << Nbsp << "";
    QTest::newRow("reject without reason") << true << -1 << "Text" << D << false << true << "" << "" << NoReasonError;
    QTest::newRow("other without text") << true << 3 << " \n \t" << D << false << true << "" << "" << NoJustificationError;
    QTest::newRow("year end") << false << 0 << "" << QDate(1999, 12, 31) << false << true << "1" << "" << "";
    // clang-format on
  }

  void buildOptions() {
    QFETCH(bool, reject);
    QFETCH(int, reason);
    QFETCH(QString, memo);
    QFETCH(QDate, date);
    QFETCH(bool, deviating);
    QFETCH(bool, createPdf);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, error);

    (reject ? FForm->RejectRadioButton : FForm->ConfirmRadioButton)->click();
    FForm->ReasonComboBox->setCurrentIndex(reason);
    FForm->ReasonMemo->setPlainText(memo);
    FForm->DateEdit1->setDate(date);
    FForm->DeviatingRecipientCheckBox->setChecked(deviating);
    FForm->CreatePdfCheckBox->setChecked(createPdf);

    TEEBCreateOptions O{};
    try {
      O = BuildOptions();
      QVERIFY2(error.isEmpty(), "no error raised");
    } catch (const EEEBServiceError&) {
      QFAIL("the window's own errors are plain Exception");
    } catch (const Exception& E) {
      QCOMPARE(QString::fromUtf8(E.what()), error);
      return;
    }
    QCOMPARE(O.Accepted, !reject);
    QVERIFY(O.ReceiptDate == EncodeDateTime({.Year = date.year(), .Month = date.month(), .Day = date.day()}));
    QCOMPARE(QString::fromStdString(O.RejectionCode), code);
    QCOMPARE(QString::fromStdString(O.RejectionText), text);
    QCOMPARE(O.DeviatingRecipient, deviating);
    QCOMPARE(O.CreatePdf, createPdf);
  }

  void pdfFileName_data() {
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("pdf");
    QTest::newRow("dot") << "/home/a/xjustiz_nachricht.xml"
                         << "/home/a/xjustiz_nachricht.pdf";
    QTest::newRow("no dot") << "/home/a/antwort"
                            << "/home/a/antwort.pdf";
    QTest::newRow("several dots") << "/home/a/eeb.2024.final.xml"
                                  << "/home/a/eeb.2024.final.pdf";
    QTest::newRow("folder with a dot") << "/home/a.b/antwort"
                                       << "/home/a.b/antwort.pdf";
    QTest::newRow("backslash folder with a dot") << "C:\\Akten.2024\\antwort"
                                                 << "C:\\Akten.2024\\antwort.pdf";
    QTest::newRow("trailing dot") << "/home/a/antwort."
                                  << "/home/a/antwort.pdf";
    QTest::newRow("only an extension") << "/home/a/.xml"
                                       << "/home/a/.pdf";
    QTest::newRow("bare name") << "antwort.xml"
                               << "antwort.pdf";
  }

  void pdfFileName() {
    QFETCH(QString, xml);
    QFETCH(QString, pdf);
    QCOMPARE(DerivePdfFileName(xml), pdf);
  }

  void errorDisplayText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full stop") << "Fehler."
                               << "Fehler.";
    QTest::newRow("colon") << "Folgende Datei fehlt:"
                           << "Folgende Datei fehlt:";
    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error.";
    QTest::newRow("umlaut") << "Datei ist ungültig: Größe"
                            << "Datei ist ungültig: Größe.";
    QTest::newRow("digit") << "Zeile 12"
                           << "Zeile 12.";
    QTest::newRow("quote") << "Datei \"a\""
                           << "Datei \"a\"";
    QTest::newRow("exclamation") << "Achtung!"
                                 << "Achtung!";
    QTest::newRow("closing parenthesis") << "(intern)"
                                         << "(intern)";
    QTest::newRow("question mark") << "Warum?"
                                   << "Warum?.";
    QTest::newRow("slash") << "/tmp/"
                           << "/tmp/.";
    QTest::newRow("empty") << ""
                           << "";
  }

  void errorDisplayText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorDisplayText(message), shown);
  }

  void helpMenu() {
    FForm->MenuItem5->trigger();
    QCOMPARE(FShell->OpenedUrls, QList<QUrl>{QUrl(QStringLiteral(EEB_WEBSITE_URL))});
    FForm->MenuItem6->trigger();
    QCOMPARE(FShell->Messages.size(), 1);
    QCOMPARE(FShell->Messages[0].first, QStringLiteral("tandor_eeb"));
    QCOMPARE(FShell->Messages[0].second, QStringLiteral("Tandor eEB Edition\rVersion 1.0.2"));
  }

  void quitEndsTheApplication_data() {
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Datei > Beenden") << true;
    QTest::newRow("frame's close button") << false;
  }

  // Closing the only window, by the menu or the frame, ends the event loop at once, without a question.
  void quitEndsTheApplication() {
    QFETCH(bool, byMenu);
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QTimer::singleShot(0, this, [this, byMenu] {
      if (byMenu)
        FForm->MenuItem4->trigger();
      else
        FForm->windowHandle()->close();
    });
    QTimer Guard;
    Guard.setSingleShot(true);
    connect(&Guard, &QTimer::timeout, this, [] { QCoreApplication::exit(2); });
    Guard.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!FForm->isVisible());
    QVERIFY(FShell->Questions.isEmpty());
  }

  void openFolderOnlyWhenItExists() {
    QTemporaryDir Work;
    const QString Folder = Work.path() + u'/';
    FForm->OpenFolderInFileManager(Folder);
    FForm->OpenFolderInFileManager(Work.filePath(QStringLiteral("verschwunden/")));
    QCOMPARE(FShell->OpenedUrls, QList<QUrl>{QUrl::fromLocalFile(Folder)});
  }
};

}  // namespace eeb

QTEST_MAIN(eeb::TMainFormTest)
#include "test_main_form.moc"
