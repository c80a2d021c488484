// The window driven through its dialog seam: a fake answers every dialog and question.
#include <functional>
#include <memory>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main.h"
#include "app/uAnswersDialog.h"
#include "app/uDateField.h"
#include "app/uPendingDialog.h"
#include "app/uElidingLabel.h"
#include "app/uSettings.h"
#include "app/uUiShell.h"
#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uPath.h"
#include "eeb/uXJustiz.h"
#include "tests/app/uFakeUiShell.h"
#include "tests/support/Golden.h"
#include "tests/support/TestSupport.h"

namespace eeb {

namespace {

// Stops right after the technical cause's label because the core's own text follows it. The
// bad-file rows and the drop test therefore compare with startsWith; the "pdf" row appends "No
// mapping" to go one step further into the cause.
const QString NotAMessage = QStringLiteral(
    "Die gewählte Datei ist keine lesbare XJustiz-Nachricht. Bitte wählen Sie die Datei xjustiz_nachricht.xml der "
    "Nachricht des Gerichts.\r\n\r\nTechnische Ursache: ");
const QString NoInputError = QStringLiteral("Bitte zuerst die eingehende XJustiz-Datei auswählen.");
// The same words as InvalidReceiptDateMessage in service/uEEBAnswer.h, spelled out again. They are
// expected twice: as the error when the output button is pressed and as the date field's tooltip
// while its text is no date. Rewording the constant means rewording this too, or typedDates and
// buildOptions fail.
const QString InvalidDateError =
    QStringLiteral("Bitte geben Sie das Empfangsdatum als Tag.Monat.Jahr ein, zum Beispiel 03.11.2026.");
const QString NoReasonError = QStringLiteral("Bitte wählen Sie einen Ablehnungsgrund aus.");
// outcomes() recognises a warning by its opening words. This text starts with neither "Diese
// Datei" nor "Sie haben", so it counts as one and must have No as its default button.
const QString OtherReasonQuestion = QStringLiteral(
    "Der Ablehnungsgrund „Sonstige“ ist in der XJustiz-Codeliste nicht vorgesehen (Code 4). Das Gericht kann eine "
    "solche Ablehnung möglicherweise nicht automatisch verarbeiten. Wählen Sie nach Möglichkeit einen der drei anderen "
    "Gründe und erläutern Sie ihn im Textfeld.\r\n\r\nTrotzdem mit „Sonstige“ erstellen?");
const QString NoJustificationError =
    QStringLiteral("Bitte geben Sie beim Ablehnungsgrund „Sonstige“ eine Begründung ein.");

// Several tests edit this sample by plain text replacement, so they depend on its exact contents:
// the message id starting a0512833, the file number 1 C 23/24, the creation time
// 2024-03-14T10:12:00+01:00 and one document called "Verfügung vom 14.03.2024". If one of these
// changes in the sample, the replacement finds nothing, the file stays as it was, and the test
// checks something other than it says.
const QString RequestSample =
    QStringLiteral(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");
// Serves two tests: chosen directly it leads to an information box, and outcomes() writes it over
// a request already chosen to make the later creation fail.
const QString NoEebSample = QStringLiteral(EEB_TESTDATA_DIR "/samples/xjustiz_nachricht_kein_eeb_v3_2.xml");

// The question before replacing: AReplaced are overwritten, AStale is the earlier answer's report deleted.
QString ReplacingQuestion(const QStringList& AReplaced, const QString& AStale = {}) {
  // The parts are joined by a blank line and the closing question comes last. For ({Xml}, Pdf)
  // that is the singular sentence with Xml, a blank line, the sentence about the deleted report
  // with Pdf, a blank line, "Trotzdem speichern?".
  QStringList Parts;
  // One file and several files need different German sentences. Both begin with "Diese Datei", the
  // prefix by which outcomes() knows the one question before writing that defaults to Yes. With no
  // replaced file neither sentence is added.
  if (AReplaced.size() == 1)
    Parts << QStringLiteral("Diese Datei gibt es bereits; sie wird überschrieben:\r\n") + AReplaced[0];
  if (AReplaced.size() > 1)
    Parts << QStringLiteral("Diese Dateien gibt es bereits; sie werden überschrieben:\r\n") +
                 AReplaced.join(QStringLiteral("\r\n"));
  if (!AStale.isEmpty())
    Parts << QStringLiteral(
                 "Dieser Bericht gehört zur bisherigen Antwort und wird gelöscht, weil kein neuer Bericht erstellt "
                 "wird:\r\n") +
                 AStale;
  return Parts.join(QStringLiteral("\r\n\r\n")) + QStringLiteral("\r\n\r\nTrotzdem speichern?");
}

// AName is the bare file name, not the path: for a file saved as antwort.xml in the work folder
// the question quotes just antwort.xml.
QString NameQuestion(const QString& AName) {
  return QStringLiteral(
             "Das Gericht erwartet die Antwort unter dem Namen xjustiz_nachricht.xml. Trotzdem unter dem Namen „%1“ "
             "speichern?")
      .arg(AName);
}

// First sentence of the question after a successful creation. Tests that care only about the date
// in the answer compare with startsWith(Confirmed(...)) and leave the file names aside.
QString Confirmed(const QDate& ADate) {
  return QStringLiteral("Sie haben den Empfang zum %1 bestätigt.").arg(ADate.toString(QStringLiteral("dd.MM.yyyy")));
}

// AReason is the text the combo box shows for the reason, not its code.
QString Refused(const QString& AReason) {
  return QStringLiteral("Sie haben das Empfangsbekenntnis abgelehnt (Grund: %1).").arg(AReason);
}

// The question after a successful creation: the decision, the files, what to send. APdf empty when no
// report was written, AStale the earlier report deleted.
QString CreatedQuestion(const QString& ADecision, const QString& AXml, const QString& APdf,
                        const QString& AStale = {}) {
  QString Text = ADecision + (APdf.isEmpty() ? QStringLiteral("\r\n\r\nGespeicherte Datei:\r\n") + AXml
                                             : QStringLiteral("\r\n\r\nGespeicherte Dateien:\r\n") + AXml +
                                                   QStringLiteral("\r\n") + APdf);
  if (!AStale.isEmpty()) Text += QStringLiteral("\r\n\r\nGelöscht (der Bericht zur bisherigen Antwort):\r\n") + AStale;
  return Text + QStringLiteral("\r\n\r\nSenden Sie die Datei %1 als einzigen Anhang an das Gericht.")
                    .arg(AXml.mid(AXml.lastIndexOf(u'/') + 1));
}

// A file that is missing or cannot be opened gives the same empty array as an empty file.
// outcomes() uses this to compare "nothing was written" with QByteArray(); a test that must tell
// the two apart needs QFile::exists.
QByteArray ReadAll(const QString& AFile) {
  QFile F(AFile);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Replaces whatever the file held, and the folder must already exist. The file is closed when F
// leaves scope, so the window reads the full content as soon as this has returned.
bool WriteAll(const QString& AFile, const QByteArray& ABytes) {
  QFile F(AFile);
  return F.open(QIODevice::WriteOnly) && F.write(ABytes) == ABytes.size();
}

// Order counts as well as content, because the first filter is the one a dialog starts with. The
// sizes are compared first so that the loop cannot index past the end of B.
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
  std::unique_ptr<QTemporaryDir> FRegisterDir;

  // The decision as the controls show it, checked as before the save dialog, for the request chosen.
  TEEBCreateOptions BuildOptions() const { return FForm->CheckedOptions(); }

  // Where the report of an answer at AXmlFile goes.
  static QString ReportFileOf(const QString& AXmlFile) {
    // Asks the program's own naming function, so expected report paths follow it wherever they are
    // needed. What that function must return is fixed separately in the rows of pdfFileName.
    return QString::fromStdString(ReportFileNameFor(AXmlFile.toStdString()));
  }

  // The sample request with ACount documents and a short title.
  static QByteArray RequestWith(int ACount, const QByteArray& AKurzrubrum) {
    // Builds a larger request out of the sample by cutting out its first document element,
    // repeating it under new names and adding the short title. AKurzrubrum goes into the XML as it
    // is, so a caller must pass text that needs no escaping.
    QByteArray Xml = ReadAll(RequestSample);
    const qsizetype Start = Xml.indexOf("<tns:dokument>");
    // indexOf gives the start of the closing tag, so its length is added to make End point just
    // behind it. sizeof of the literal counts the terminating zero byte, hence the - 1.
    const qsizetype End = Xml.indexOf("</tns:dokument>") + qsizetype(sizeof("</tns:dokument>") - 1);
    const QByteArray Document = Xml.mid(Start, End - Start);
    QByteArray Documents;
    // replace() changes the array it is called on, so each round works on a copy of Document; the
    // names become "Schriftstück 1 vom 14.03.2024", "Schriftstück 2 vom 14.03.2024" and so on. The
    // numbers let a reader of a failed test tell the documents apart.
    for (int I = 1; I <= ACount; ++I)
      Documents += QByteArray(Document).replace("Verfügung vom", "Schriftstück " + QByteArray::number(I) + " vom");
    // Must come before the short title is inserted: Start and End were measured in the unchanged
    // text, and an insertion in front of them would make them point to the wrong place.
    Xml.replace(Start, End - Start, Documents);
    Xml.replace("<tns:verfahrensdaten>", "<tns:verfahrensdaten><tns:kurzrubrum>" + AKurzrubrum + "</tns:kurzrubrum>");
    return Xml;
  }

  // Types AText over the whole date field, as a person would: a click into it, Ctrl+A, the keys.
  void TypeDate(const QString& AText) {
    // Real key events are used instead of setText because the window treats a date the user typed
    // differently from its own proposal (see proposedDateFollowsTheDay). The window has to be
    // shown and the field enabled, so call ShowWindow() first and type before switching to a
    // refusal.
    TDateField* Field = FForm->DateEdit1;
    QTest::mouseClick(Field, Qt::LeftButton);
    QTest::keyClick(Field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Field, AText);
  }
  // Types the date with two-digit day and month and four-digit year, the form in which the field
  // itself shows a date.
  void TypeDate(const QDate& ADate) { TypeDate(ADate.toString(QStringLiteral("dd.MM.yyyy"))); }

  // From now on answers go into a new, empty register: a test that answers one message again and again
  // without meaning the register is not asked about the answers before.
  void ForgetEarlierAnswers() {
    FRegisterDir = std::make_unique<QTemporaryDir>();
    qputenv("TANDOR_EEB_REGISTER", FRegisterDir->filePath(QStringLiteral("antworten.sqlite")).toUtf8());
  }

  void ShowWindow() {
    // Waits until the window is active, not merely visible: focusWidget(), mnemonics and
    // activation events depend on it. A failed QVERIFY in a helper like this one leaves only the
    // helper; the failure is recorded but the calling test goes on with its next line.
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
  }

  static QString Shown(const QDate& ADate) { return ADate.toString(QStringLiteral("dd.MM.yyyy")); }

  // The calendar day as the window sees it from now on.
  void SetToday(const QDate& ADate) {
    // Replaces the function the window asks for the current day. ADate is captured by value
    // because the window keeps the function long after this call. The field does not change yet:
    // that takes the day timer or a new activation of the window, which each test triggers itself.
    FForm->FTodayLocal = [ADate] {
      return EncodeDateTime({.Year = ADate.year(), .Month = ADate.month(), .Day = ADate.day()});
    };
  }

  // The day turns to ADay while the save dialog is open, and the window's day timer runs meanwhile.
  void DayChangesWhileSaving(const QDate& ADay) {
    // Runs inside the fake save dialog, between the click and the writing of the answer. Starting
    // the timer with 0 makes it due at once, and qWait runs the event loop so that it really fires
    // before the dialog returns. Without the wait the timer would fire only after the answer was
    // made and the test would prove nothing.
    FShell->WhileSaveDialogOpen = [this, ADay] {
      SetToday(ADay);
      FForm->FDayTimer->start(0);
      QTest::qWait(20);
    };
  }

  // The user works in another window, then comes back to this one.
  void ComeBackFrom(QWidget& AOther) {
    // The other window has to become active first. Activating a window that is already active
    // sends no event, so the date would have no occasion to follow the day.
    AOther.show();
    AOther.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&AOther));
    FForm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
  }

  // Another court's message: an id and a file number of its own.
  static QByteArray OtherRequest() {
    // Both the id and the file number are replaced, but it is the id that makes it another
    // message: changedCourtFileIsRefused changes only the file number and the window keeps what
    // was typed for it.
    return ReadAll(RequestSample)
        .replace("a0512833-9ead-42ff-849b-e26839529acb", "b7d0c1e2-3f45-4a67-8b9c-0d1e2f3a4b5c")
        .replace("1 C 23/24", "7 C 5/26");
  }

  // Steps 2 and 3 as at start, with AToday proposed.
  void VerifyStartOfAnswer(const QDate& AToday) {
    // Covers what anotherRequestStartsAfresh may have changed before, including the disabled
    // reason list and the path of the last answer. AToday is a parameter so that the expected
    // proposal is the day the test took at its start.
    QVERIFY(FForm->ConfirmRadioButton->isChecked());
    QCOMPARE(FForm->ReasonComboBox->currentIndex(), 0);
    QVERIFY(!FForm->ReasonComboBox->isEnabled());
    QVERIFY(FForm->ReasonMemo->toPlainText().isEmpty());
    QVERIFY(!FForm->DeviatingRecipientCheckBox->isChecked());
    QVERIFY(FForm->CreatePdfCheckBox->isChecked());
    QCOMPARE(FForm->DateEdit1->text(), Shown(AToday));
    QVERIFY(FForm->DateEdit1->isEnabled());
    QVERIFY(FForm->OutputPathLabel->text().isEmpty());
    QVERIFY(FForm->OutputXmlFile().isEmpty());
  }

  // Presses Alt+ALetter on the window and waits for the mnemonic's animated click.
  void PressMnemonic(Qt::Key ALetter, const std::function<bool()>& ADone) {
    // Alt and a letter start an animated click that ends later from a timer, so the result is
    // polled instead of checked at once. ADone must be false before the key is pressed; otherwise
    // the wait is over immediately and the test runs ahead of the click. Waiting for an exact
    // count of questions, such as size() == 2, ensures that.
    QTest::keyClick(FForm.get(), ALetter, Qt::AltModifier);
    QTRY_VERIFY(ADone());
  }

  // Tests work on a copy so that they can change the court's file and save answers beside it
  // without touching the sample. QFile::copy does not overwrite, so an earlier file of that name
  // is removed first. If the copy fails the result is a null string, which later comparisons with
  // the chosen path reveal.
  static QString CopyOf(const QString& ASample, const QTemporaryDir& AWork, const QString& AName) {
    const QString Copy = AWork.filePath(AName);
    QFile::remove(Copy);
    return QFile::copy(ASample, Copy) ? Copy : QString();
  }

  QTemporaryDir FSettings;  // the window's settings go here, not into the user's

private slots:
  void initTestCase() {
    QVERIFY(FSettings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Tandor"));
    QCoreApplication::setApplicationName(QStringLiteral("test_main_form"));
  }
  void init() {
    ForgetEarlierAnswers();
    FShell = std::make_unique<TFakeUiShell>();
    FForm = std::make_unique<TMainForm>(*FShell);
  }
  void cleanup() {
    QVERIFY2(FShell->Unexpected.isEmpty(), qPrintable(FShell->Unexpected.join(u'|')));
    QCOMPARE(FShell->DialogsWithoutParent, 0);
    FForm.reset();
    FShell.reset();
  }

  // The golden table tests/app/golden/window_layout.txt, one control a line: name, x y width height,
  // pixel size, "bold" or "normal", text; tabs between; "\\r\\n" for a line break, {heute} for today's date.
  static QString LayoutFile() { return QStringLiteral(EEB_SOURCE_DIR "/tests/app/golden/window_layout.txt"); }
  static QString Today() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")); }
  static QString Unescaped(QString AText) {
    return AText.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n")).replace(QStringLiteral("{heute}"), Today());
  }
  static QString Escaped(QString AText) {
    if (AText == Today()) return QStringLiteral("{heute}");
    return AText.replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n")).replace(u'\n', QStringLiteral("\\r\\n"));
  }
  static QString LayoutLine(const QString& AName, const QRect& ARect, int APixelSize, bool ABold,
                            const QString& AText) {
    return QStringLiteral("%1\t%2 %3 %4 %5\t%6\t%7\t%8")
        .arg(AName)
        .arg(ARect.x())
        .arg(ARect.y())
        .arg(ARect.width())
        .arg(ARect.height())
        .arg(APixelSize)
        .arg(ABold ? QStringLiteral("bold") : QStringLiteral("normal"), Escaped(AText));
  }
  static QStringList LayoutLines() {
    QFile F(LayoutFile());
    if (!F.open(QIODevice::ReadOnly)) return {};
    QStringList R = QString::fromUtf8(F.readAll()).split(u'\n');
    while (!R.isEmpty() && R.last().isEmpty()) R.removeLast();
    return R;
  }
  // With EEB_UPDATE_GOLDEN=1 (scripts/update-golden.sh) the window's own values replace the control's line.
  static void UpdateLayoutLine(const QString& AName, const QString& ALine) {
    QStringList Lines = LayoutLines();
    for (QString& L : Lines)
      if (L.section(u'\t', 0, 0) == AName) L = ALine;
    QFile F(LayoutFile());
    QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write((Lines.join(u'\n') + u'\n').toUtf8());
  }

  void layout_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    const QStringList Lines = LayoutLines();
    QVERIFY2(!Lines.isEmpty(), qPrintable(LayoutFile()));
    for (const QString& Line : Lines) {
      const QStringList F = Line.split(u'\t');
      QCOMPARE(F.size(), 5);
      const QStringList R = F[1].split(u' ');
      QCOMPARE(R.size(), 4);
      QTest::newRow(qPrintable(F[0])) << QRect(R[0].toInt(), R[1].toInt(), R[2].toInt(), R[3].toInt())
                                      << Unescaped(F[4]) << F[2].toInt() << (F[3] == QStringLiteral("bold"));
    }
  }

  // Every control under its name, at its place even after the window grew, with its text and font
  // (mnemonic marks aside).
  void layout() {
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    QCOMPARE(FForm->windowTitle(), QStringLiteral("Tandor eEB 1.0"));
    QCOMPARE(FForm->centralWidget(), FForm->ClientScrollArea);
    QCOMPARE(FForm->ClientScrollArea->viewport()->size(), QSize(932, 644));  // no scroll bars
    QCOMPARE(FForm->ClientPanel->size(), QSize(932, 644));
    QVERIFY(FForm->ClientPanel->layout() == nullptr);
    FForm->resize(1400, 1000);
    QCoreApplication::processEvents();
    QCOMPARE(FForm->ClientPanel->geometry(), QRect(0, 0, 932, 644));

    auto* W = FForm->ClientPanel->findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(W != nullptr);
    QCOMPARE(W->parentWidget(), FForm->ClientPanel);

    QString Shown;
    if (auto* L = qobject_cast<QLabel*>(W)) {
      QCOMPARE(L->wordWrap(), qobject_cast<TElidingLabel*>(L) == nullptr);  // paths never wrap
      Shown = L->buddy() != nullptr ? L->text().remove(u'&') : L->text();
    } else if (auto* B = qobject_cast<QAbstractButton*>(W)) {
      Shown = B->text().remove(u'&');
    } else if (auto* C = qobject_cast<QComboBox*>(W)) {
      Shown = C->currentText();
    } else if (auto* D = qobject_cast<QLineEdit*>(W)) {
      Shown = D->text();
    } else if (auto* M = qobject_cast<QPlainTextEdit*>(W)) {
      Shown = M->toPlainText();
    }
    if (test::UpdatingGolden())
      return UpdateLayoutLine(
          W->objectName(), LayoutLine(W->objectName(), W->geometry(), W->font().pixelSize(), W->font().bold(), Shown));
    QCOMPARE(W->geometry(), rect);
    QCOMPARE(W->font().pixelSize(), pixelSize);
    QCOMPARE(W->font().bold(), bold);
    QCOMPARE(Shown, QtLineBreaks(text));
  }

  // In every style at hand (Windows draws its menu bar taller than the bar's size hint) the window opens
  // with the whole panel in view and no scroll bars.
  void opensWithoutScrollBarsInEveryStyle_data() {
    QTest::addColumn<QString>("style");
    for (const QString& Style : QStyleFactory::keys()) QTest::newRow(qPrintable(Style)) << Style;
  }
  void opensWithoutScrollBarsInEveryStyle() {
    QFETCH(QString, style);
    const QString Before = QApplication::style()->name();
    QApplication::setStyle(style);
    TMainForm Form(*FShell);
    Form.show();
    const bool Exposed = QTest::qWaitForWindowExposed(&Form);
    const QSize Viewport = Form.ClientScrollArea->viewport()->size();
    QApplication::setStyle(Before);
    QVERIFY(Exposed);
    QCOMPARE(Viewport, QSize(932, 644));
  }

  // With the fonts chosen, no control cuts off its text (checked with the fonts installed here).
  void textsFitTheirControls() {
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    // The path label is empty at start and an empty text fits anywhere, so it is given a path of
    // ordinary length first.
    FForm->InputPathLabel->setText(QStringLiteral("/home/nutzer/Downloads/xjustiz_nachricht_eingang.xml"));
    // Only direct children are visited. Inner parts of a control, such as the calendar button in
    // the date field, are measured together with the control they belong to.
    for (QWidget* W : FForm->ClientPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QString Name = W->objectName();
      if (auto* L = qobject_cast<QLabel*>(W)) {
        // The label is asked how tall its text becomes when wrapped at the width it has. If that
        // is more than its fixed height, the last line would be cut off.
        QVERIFY2(L->heightForWidth(L->width()) <= L->height(), qPrintable(Name));
      } else if (qobject_cast<QAbstractButton*>(W) || qobject_cast<QComboBox*>(W)) {
        QVERIFY2(W->sizeHint().width() <= W->width(), qPrintable(Name));
      } else if (auto* D = qobject_cast<TDateField*>(W)) {
        // A date (digits are of equal width) is shown whole, left of the calendar button. The line edit
        // scrolls to its cursor when it paints.
        const auto CursorX = [D] {
          // repaint() paints at once, unlike update(). The line edit adjusts its horizontal
          // scrolling while painting, so a cursor position read earlier could still belong to the
          // old scroll offset.
          D->repaint();
          return D->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        D->home(false);
        const int TextStart = CursorX();
        D->end(false);
        const int TextEnd = CursorX();
        // With the cursor first at the start and then at the end, the distance between the two
        // must cover the width of the text, with one pixel allowed for rounding. If the field were
        // too narrow it would scroll, and the start would move out on the left or the distance
        // would shrink.
        QVERIFY2(TextStart >= 0 && TextEnd - TextStart >= D->fontMetrics().horizontalAdvance(D->text()) - 1,
                 qPrintable(Name));
        const auto* Button = D->findChild<QToolButton*>();
        QVERIFY(Button != nullptr && Button->isVisible());
        QVERIFY2(TextEnd < Button->x(), qPrintable(Name));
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
    QCOMPARE(FForm->ReasonMemo->placeholderText(), QStringLiteral("Bei „Sonstige“ erforderlich"));
    QCOMPARE(FForm->DateEdit1->Date(), QDate::currentDate());
    QCOMPARE(FForm->DateEdit1->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    QVERIFY(FForm->DateEdit1->hasAcceptableInput());
    QCOMPARE(FForm->DateEdit1->CalendarWidget()->locale().language(), QLocale::German);  // German month names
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
    const QList<QAction*> Datei = FForm->MenuItem1->actions();
    QCOMPARE(Datei.size(), 5);
    QCOMPARE(Datei[0], FForm->MenuItem9);
    QCOMPARE(Datei[1], FForm->MenuItem10);
    QCOMPARE(Datei[2], FForm->MenuItem7);
    QVERIFY(Datei[3]->isSeparator());
    QCOMPARE(Datei[4], FForm->MenuItem4);
    QCOMPARE(FForm->MenuItem9->text(), QStringLiteral("&Gegebene Antworten …"));
    QCOMPARE(FForm->MenuItem10->text(), QStringLiteral("&Offene Anforderungen …"));
    QCOMPARE(FForm->MenuItem3->actions(), (QList<QAction*>{FForm->MenuItem8, FForm->MenuItem5, FForm->MenuItem6}));
    QCOMPARE(FForm->MenuItem7->text(), QStringLiteral("&Einstellungen …"));
    QCOMPARE(FForm->MenuItem4->text(), QStringLiteral("&Beenden"));
    QCOMPARE(FForm->MenuItem8->text(), QStringLiteral("&Anleitung"));
    QCOMPARE(FForm->MenuItem8->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(FForm->MenuItem5->text(), QStringLiteral("&Webseite"));
    QCOMPARE(FForm->MenuItem6->text(), QStringLiteral("&Über"));
  }

  // Switching enables the reason controls and back, and the date the other way round: a refusal
  // carries no date. What was chosen and typed stays.
  void switchingDecision() {
    FForm->RejectRadioButton->click();
    QVERIFY(!FForm->ConfirmRadioButton->isChecked());
    QVERIFY(FForm->ReasonComboBox->isEnabled());
    QVERIFY(FForm->ReasonMemo->isEnabled());
    QVERIFY(!FForm->DateEdit1->isEnabled());
    FForm->ReasonComboBox->setCurrentIndex(2);
    FForm->ReasonMemo->setPlainText(QStringLiteral("Anhang fehlt"));

    // Back to a confirmation: the reason at index 2 and the text must survive although both
    // controls are disabled again, so a user who switches by accident loses nothing.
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
    QTemporaryDir Work;
    const QString First = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    const QString Second = CopyOf(RequestSample, Work, QStringLiteral("zweite Datei.xml"));
    FShell->OpenAnswers = {QString(), First, QString(), Second};
    FForm->SelectInputFileButton->click();  // cancelled at start
    QVERIFY(FForm->InputFile().isEmpty());
    QVERIFY(FForm->InputPathLabel->text().isEmpty());

    FForm->SelectInputFileButton->click();
    QCOMPARE(FForm->InputFile(), First);
    QCOMPARE(FForm->InputPathLabel->text(), First);
    QCOMPARE(FForm->InputPathLabel->toolTip(), First);

    FForm->SelectInputFileButton->click();  // cancelled later: the earlier choice stays
    QCOMPARE(FForm->InputPathLabel->text(), First);

    // A copy of the same court's message replaces the input; the answer shown is still its answer.
    FShell->SaveAnswers = {Work.filePath(QStringLiteral("xjustiz_nachricht.xml"))};
    FShell->YesNoAnswers = {false};
    FForm->SelectOutputFileButton->click();
    FForm->SelectInputFileButton->click();
    QCOMPARE(FForm->InputFile(), Second);
    QCOMPARE(FForm->InputPathLabel->text(), Second);
    QCOMPARE(FForm->OutputPathLabel->text(), Work.filePath(QStringLiteral("xjustiz_nachricht.xml")));
    QCOMPARE(FForm->OutputXmlFile(), Work.filePath(QStringLiteral("xjustiz_nachricht.xml")));
    QVERIFY(FShell->Errors.isEmpty());

    QCOMPARE(FShell->OpenDialogs.size(), 4);
    for (const auto& D : FShell->OpenDialogs) {
      QCOMPARE(D.Title, QStringLiteral("Eingehende XJustiz-Datei auswählen"));
      QVERIFY(SameFilters(D.Filters, {{QStringLiteral("XML-Dateien"), QStringLiteral("*.xml")},
                                      {QStringLiteral("Alle Dateien"), QStringLiteral("*")}}));
      QVERIFY(D.ProposedFile.isEmpty());
    }
  }

  // What the user acknowledges is shown as soon as the file is chosen; Details lists all of it.
  void summaryAndDetails() {
    QTemporaryDir Work;
    QVERIFY(FForm->RequestSummaryLabel->text().isEmpty());
    QVERIFY(FForm->RequestDetailsButton->isHidden());
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));

    const QString Summary = QStringLiteral(
        "Gericht: Amtsgericht Hamburg (K1101)\nAktenzeichen des Gerichts: 1 C 23/24 · Unser Aktenzeichen: AZ-1\n"
        "Nachricht vom 14.03.2024, 10:12 Uhr · 1 Dokument mit eEB-Anforderung");
    QCOMPARE(FForm->RequestSummaryLabel->text(), Summary);
    QCOMPARE(FForm->RequestSummaryLabel->toolTip(), Summary);
    QVERIFY(!FForm->RequestDetailsButton->isHidden());

    FForm->RequestDetailsButton->click();
    QCOMPARE(FShell->DetailDialogs.size(), 1);
    QCOMPARE(FShell->DetailDialogs[0].Title, QStringLiteral("Details der Nachricht des Gerichts"));
    const TRequestDetails& D = FShell->DetailDialogs[0].Details;
    const QList<std::pair<QString, QString>> Facts = {
        {QStringLiteral("Absender"), QStringLiteral("Amtsgericht Hamburg (K1101)")},
        {QStringLiteral("Aktenzeichen des Gerichts"), QStringLiteral("1 C 23/24")},
        {QStringLiteral("Empfänger"), QStringLiteral("Max Mustermann")},
        {QStringLiteral("Unser Aktenzeichen"), QStringLiteral("AZ-1")},
        {QStringLiteral("Kurzrubrum"), QString()},
        {QStringLiteral("Erstellt am"), QStringLiteral("14.03.2024, 10:12 Uhr")},
        {QStringLiteral("Nachrichten-ID des Gerichts"), QStringLiteral("a0512833-9ead-42ff-849b-e26839529acb")},
        {QStringLiteral("Dokumente mit eEB-Anforderung"), QStringLiteral("1")},
    };
    QCOMPARE(D.Facts, Facts);
    QCOMPARE(D.Columns, (QStringList{QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Typ"),
                                     QStringLiteral("Datum")}));
    QCOMPARE(D.Rows, (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Verfügung vom 14.03.2024"),
                                          QStringLiteral("001"), QStringLiteral("14.03.2024")}}));
  }

  void summaryWhole_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QStringList>("whole");  // lines shown whole, each perhaps wrapped
    QTest::addColumn<bool>("movesSteps");    // needs more than the usual room

    const QByteArray Rubrum = "Mustermann\n./. " + QByteArray("Beispielversicherung Aktiengesellschaft ").repeated(8);
    QTest::newRow("hundreds of documents, a long short title")
        << RequestWith(250, Rubrum)
        << QStringList{QStringLiteral("Gericht: Amtsgericht Hamburg (K1101)"),
                       QStringLiteral("Aktenzeichen des Gerichts: 1 C 23/24 · Unser Aktenzeichen: AZ-1"),
                       QStringLiteral("Nachricht vom 14.03.2024, 10:12 Uhr · 250 Dokumente mit eEB-Anforderung")}
        << false;
    // The longest name of the court list, with long file numbers on both sides.
    QTest::newRow("the longest court name")
        << RequestWith(1, "Meier ./. Schulze")
               .replace("<code>K1101</code>", "<code>D2720</code>")
               .replace("1 C 23/24", "123 StVK 4567/26 - Vollstreckungsheft 12")
               .replace("AZ-1", "Kanzlei Beispiel 2026/000123-MS-ZV")
        << QStringList{QStringLiteral("Gericht: Landgericht München II Auswärtige Strafvollstreckungskammer b.d. "
                                      "Amtsger. Garmisch-Partenkirchen (D2720)"),
                       QStringLiteral("Aktenzeichen des Gerichts: 123 StVK 4567/26 - Vollstreckungsheft 12 · Unser "
                                      "Aktenzeichen: Kanzlei Beispiel 2026/000123-MS-ZV"),
                       QStringLiteral("Nachricht vom 14.03.2024, 10:12 Uhr · 1 Dokument mit eEB-Anforderung"),
                       QStringLiteral("Kurzrubrum: Meier ./. Schulze")}
        << false;
    const QByteArray Old = ReadAll(QStringLiteral(EEB_TESTDATA_DIR "/samples/xjustiz_nachricht_eeb1_v3_2.xml"));
    const QString OldNumbers = QStringLiteral(
        "Aktenzeichen des Gerichts: 12345BG1234567 987654321 · Unser Aktenzeichen: Testaktenzeichen Empfaenger");
    const QString OldDate = QStringLiteral("Nachricht vom 20.01.2020, 13:39 Uhr · 1 Dokument mit eEB-Anforderung");
    QTest::newRow("a 3.2 request") << Old << QStringList{QString(), OldNumbers, OldDate} << false;
    const QByteArray LongSender =
        QByteArray("Bundesagentur für Arbeit Regionaldirektion Nordrhein-Westfalen ").repeated(4);
    QTest::newRow("a 3.2 request from a sender whose name wraps")
        << QString::fromUtf8(Old)
               .replace(QRegularExpression(QStringLiteral("<ns0:absender.gericht .*</ns0:absender.gericht>"),
                                           QRegularExpression::DotMatchesEverythingOption),
                        QStringLiteral("<ns0:absender.sonstige>") + QString::fromUtf8(LongSender) +
                            QStringLiteral("</ns0:absender.sonstige>"))
               .toUtf8()
        << QStringList{QStringLiteral("Absender: ") + QString::fromUtf8(LongSender).trimmed(), OldNumbers, OldDate}
        << true;
  }

  // Sender, both file numbers and the message's date are shown whole, wrapped where they must be; only the
  // short title is shortened. Steps 2 and 3 move down when the summary needs more than its room, and the
  // panel grows with them, so nothing overlaps and everything stays reachable.
  void summaryWhole() {
    QFETCH(QByteArray, request);
    QFETCH(QStringList, whole);
    QFETCH(bool, movesSteps);
    QTemporaryDir Work;
    const QString Input = Work.filePath(QStringLiteral("anforderung.xml"));
    QVERIFY(WriteAll(Input, request));
    FForm->ChooseInputFile(Input);
    QVERIFY2(FShell->Errors.isEmpty(), qPrintable(FShell->Errors.join(u'|')));

    QLabel* Summary = FForm->RequestSummaryLabel;
    const QStringList Lines = Summary->text().split(u'\n');
    QVERIFY(Lines.size() >= whole.size());
    for (qsizetype I = 0; I < whole.size(); ++I)
      if (!whole[I].isEmpty()) QCOMPARE(Lines[I], whole[I]);
    const QFontMetrics Metrics = Summary->fontMetrics();
    if (Lines.size() > whole.size()) {  // the short title: one line, all of it in the tooltip
      QVERIFY(Metrics.horizontalAdvance(Lines.last()) <= Summary->width());
      const QString Shown = Lines.last().endsWith(QChar(0x2026)) ? Lines.last().chopped(1) : Lines.last();
      QVERIFY(Summary->toolTip().section(u'\n', -1).startsWith(Shown));
    }
    QVERIFY(Summary->heightForWidth(Summary->width()) <= Summary->height());
    const int Extra = FForm->Label5->y() - (263);
    QCOMPARE(Extra > 0, movesSteps);
    QVERIFY(Summary->geometry().bottom() < FForm->Label5->y());
    QCOMPARE(FForm->ClientPanel->height(), 644 + Extra);
    QCOMPARE(FForm->OutputPathLabel->y(), 601 + Extra);

    // Another message with a short summary: everything back in its place.
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("kurz.xml")));
    QCOMPARE(FForm->Label5->y(), 263);
    QCOMPARE(FForm->ClientPanel->height(), 644);
  }

  // A long path stays on one line, shortened in the middle; the tooltip has all of it.
  void pathLabelElidesInTheMiddle() {
    QTemporaryDir Work;
    // The repeated name alone has 6 times 23, that is 138 characters, which together with the
    // temporary folder is far too long for the label's 881 pixels.
    const QString Folder =
        Work.filePath(QStringLiteral("Mandanten/") + QStringLiteral("Sehr langer Ordnername ").repeated(6));
    QVERIFY(QDir().mkpath(Folder));
    // CopyOf puts the work folder in front of the name it gets, so that part of Folder is cut off
    // again; the + 1 removes the slash behind it.
    const QString Input =
        CopyOf(RequestSample, Work, Folder.mid(Work.path().size() + 1) + QStringLiteral("/eingang.xml"));
    FForm->ChooseInputFile(Input);
    QCOMPARE(FForm->InputPathLabel->text(), Input);
    QCOMPARE(FForm->InputPathLabel->toolTip(), Input);
    auto* Label = qobject_cast<TElidingLabel*>(FForm->InputPathLabel);
    QVERIFY(Label != nullptr);
    const QStringList Lines = Label->ShownLines();
    QCOMPARE(Lines.size(), 1);
    QVERIFY(Lines[0].contains(QChar(0x2026)));
    // Start and end of the path must both survive the shortening: the start shows where the file
    // lies, the end which file it is. Five characters are enough to tell that the cut is not at
    // the front.
    QVERIFY(Lines[0].startsWith(Work.path().left(5)));
    QVERIFY(Lines[0].endsWith(QStringLiteral("/eingang.xml")));
    QVERIFY(Label->fontMetrics().horizontalAdvance(Lines[0]) <= Label->width());
  }

  void badFileKeepsPreviousInput_data() {
    QTest::addColumn<QByteArray>("content");  // null: the file does not exist; "/": a folder of that name
    QTest::addColumn<QString>("shown");       // the box's text up to the core's message; "@" is the path
    QTest::addColumn<bool>("whole");          // the text is all of it

    const QString Cause = QStringLiteral("\r\n\r\nTechnische Ursache: ");
    const QString Choose =
        QStringLiteral(" Bitte wählen Sie die Datei xjustiz_nachricht.xml der Nachricht des Gerichts.");
    QTest::newRow("pdf") << QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n")
                         << NotAMessage + QStringLiteral("Die Datei „falsch.xml“ ist nicht in UTF-8 gespeichert")
                         << false;
    QTest::newRow("letter") << QByteArray("Sehr geehrte Damen und Herren,\nanbei die Unterlagen.\n") << NotAMessage
                            << false;
    QTest::newRow("empty") << QByteArray("")
                           << QStringLiteral(
                                  "Die gewählte Datei ist leer. Bitte laden Sie die Datei "
                                  "xjustiz_nachricht.xml der Nachricht des Gerichts erneut herunter.") +
                                  Cause + QStringLiteral("Die XJustiz-Datei ist leer.")
                           << true;
    // No full stop after the path.
    QTest::newRow("not found") << QByteArray()
                               << QStringLiteral(
                                      "Die gewählte Datei wurde nicht gefunden. Bitte wählen Sie die Datei "
                                      "erneut aus.") +
                                      Cause + QStringLiteral("XJustiz-Datei nicht gefunden: @")
                               << true;
    QTest::newRow("folder") << QByteArray("/")
                            << QStringLiteral("Sie haben einen Ordner gewählt.") + Choose + Cause +
                                   QStringLiteral("@ ist ein Ordner, keine Datei.")
                            << true;
    // Well-formed XML that asks for nothing is called what it is.
    QTest::newRow("our own answer")
        << QByteArray(
               "<?xml version=\"1.0\"?><tns:nachricht.eeb.zuruecklaufend.2200007 xmlns:tns=\"http://www.xjustiz.de\">"
               "<tns:nachrichtenkopf/></tns:nachricht.eeb.zuruecklaufend.2200007>")
        << QStringLiteral(
               "Die gewählte Datei ist bereits eine Antwort auf eine eEB-Anforderung, nicht die Nachricht des "
               "Gerichts.") +
               Choose
        << true;
    QTest::newRow("invoice") << QByteArray("<?xml version=\"1.0\"?><Invoice><ID>R-1</ID></Invoice>")
                             << QStringLiteral("Die gewählte Datei ist keine XJustiz-Nachricht.") + Choose << true;
  }

  // A file that is no readable request is refused at once, in German, and the window keeps the
  // request chosen before.
  void badFileKeepsPreviousInput() {
    QFETCH(QByteArray, content);
    QFETCH(QString, shown);
    QFETCH(bool, whole);
    QTemporaryDir Work;
    const QString Good = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    const QString Bad = Work.filePath(QStringLiteral("falsch.xml"));
    // The three kinds of row are told apart here: a slash makes a folder, any content that is not
    // null is written to a file, and a null array leaves the path unused so that choosing it
    // fails.
    if (content == "/")
      QVERIFY(QDir().mkdir(Bad));
    else if (!content.isNull())
      QVERIFY(WriteAll(Bad, content));
    // The path of the temporary folder is not known when the rows are built, so they hold "@" in
    // its place. The texts contain no other "@".
    shown.replace(u'@', Bad);
    FShell->OpenAnswers = {Good, Bad};
    FForm->SelectInputFileButton->click();
    // Kept for the comparison after the failed choice. It is checked not to be empty, because
    // otherwise a window that shows nothing at all would pass too.
    const QString Summary = FForm->RequestSummaryLabel->text();
    QVERIFY(!Summary.isEmpty());

    FForm->SelectInputFileButton->click();
    QCOMPARE(FShell->Errors.size(), 1);
    // Where the technical cause comes from a parser its exact words are not fixed, so only the
    // beginning is compared. In the other rows the whole message is the program's own and must
    // match exactly.
    if (whole)
      QCOMPARE(FShell->Errors[0], shown);
    else
      QVERIFY2(FShell->Errors[0].startsWith(shown), qPrintable(FShell->Errors[0]));
    QCOMPARE(FForm->InputFile(), Good);
    QCOMPARE(FForm->InputPathLabel->text(), Good);
    QCOMPARE(FForm->RequestSummaryLabel->text(), Summary);

    // The output still answers the request chosen before.
    FShell->SaveAnswers = {Work.filePath(QStringLiteral("xjustiz_nachricht.xml"))};
    FShell->YesNoAnswers = {false};
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->Errors.size(), 1);
    // The message id in the written answer is the proof that the earlier request was really kept,
    // not only its path and summary on the screen.
    QVERIFY(ReadAll(Work.filePath(QStringLiteral("xjustiz_nachricht.xml"))).contains("a0512833-9ead"));
  }

  // A court's message that asks for no eEB is news, not a fault: an information box says so, and that
  // nothing is to be answered here; the request chosen before stays.
  void messageWithoutRequestIsInformation() {
    QTemporaryDir Work;
    const QString Good = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    FForm->ChooseInputFile(Good);
    FForm->ChooseInputFile(CopyOf(NoEebSample, Work, QStringLiteral("kein_eeb.xml")));
    QVERIFY(FShell->Errors.isEmpty());
    // The text goes to the information list and not to the error list, and it is expected once.
    // Both matter, since the user has done nothing wrong by choosing such a message.
    QCOMPARE(FShell->Informations,
             QStringList{QStringLiteral("Für diese Nachricht ist kein elektronisches Empfangsbekenntnis angefordert."
                                        "\r\n\r\nSie müssen darauf mit diesem Programm nichts beantworten.")});
    QCOMPARE(FForm->InputFile(), Good);
  }

  // Dropping one local file chooses it as the button would; other drops are not taken.
  void dragAndDrop() {
    QTemporaryDir Work;
    const QString Good = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    const QString Bad = Work.filePath(QStringLiteral("brief.txt"));
    QVERIFY(WriteAll(Bad, "Sehr geehrte Damen und Herren"));
    // Plays a drop in the two steps Qt uses: the window must first accept the drag as it enters,
    // and only then is the drop sent. The result is false if either is turned down.
    auto Drop = [this](const QList<QUrl>& AUrls) {
      QMimeData Data;
      Data.setUrls(AUrls);
      QDragEnterEvent Enter(QPoint(300, 100), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(FForm.get(), &Enter);
      if (!Enter.isAccepted()) return false;
      QDropEvent Dropped(QPointF(300, 100), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(FForm.get(), &Dropped);
      return Dropped.isAccepted();
    };
    QVERIFY(FForm->acceptDrops());
    // Several files at once are refused as a whole, even though one of them is a valid request;
    // the window does not pick one by itself. The web address in the next line is refused because
    // it is no local file, whatever its name.
    QVERIFY(!Drop({QUrl::fromLocalFile(Good), QUrl::fromLocalFile(Bad)}));
    QVERIFY(!Drop({QUrl(QStringLiteral("https://www.example.org/xjustiz_nachricht.xml"))}));
    QVERIFY(FForm->InputFile().isEmpty());

    QVERIFY(Drop({QUrl::fromLocalFile(Good)}));
    QCOMPARE(FForm->InputFile(), Good);
    QCOMPARE(FForm->InputPathLabel->text(), Good);
    QVERIFY(FForm->RequestSummaryLabel->text().startsWith(QStringLiteral("Gericht: Amtsgericht Hamburg")));

    // A letter is still accepted as a drop, since it is one local file. It is refused only when it
    // is read, with the same message as after the open dialog.
    QVERIFY(Drop({QUrl::fromLocalFile(Bad)}));
    QCOMPARE(FShell->Errors.size(), 1);
    QVERIFY(FShell->Errors[0].startsWith(NotAMessage));
    QCOMPARE(FForm->InputFile(), Good);
    QVERIFY(FShell->OpenDialogs.isEmpty());
  }

  void dateQuestions_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("created");  // the request's erstellungszeitpunkt
    QTest::addColumn<bool>("reject");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("questions");  // before the success question
    QTest::addColumn<bool>("written");

    // The creation time of the sample, as it stands there. Rows that use it leave the request
    // unchanged; the others put their own value in its place.
    const QString Sample = QStringLiteral("2024-03-14T10:12:00+01:00");
    const QDate Tomorrow = QDate::currentDate().addDays(1);
    const QDate NextYear = QDate::currentDate().addYears(1);
    auto Future = [](const QDate& D) {
      return QStringLiteral("Das Empfangsdatum %1 liegt in der Zukunft. Trotzdem erstellen?")
          .arg(D.toString(QStringLiteral("dd.MM.yyyy")));
    };
    auto Before = [](const char* ADate, const char* ACreated) {
      return QStringLiteral(
                 "Das Empfangsdatum %1 liegt vor dem Erstellungsdatum der Nachricht des Gerichts (%2). "
                 "Trotzdem erstellen?")
          .arg(QString::fromLatin1(ADate), QString::fromLatin1(ACreated));
    };
    using B = QList<bool>;
    // clang-format off
    QTest::newRow("today") << QDate::currentDate() << Sample << false << B{false} << QStringList{} << true;
    // The answers include the final question about the folder. "today" needs one answer, since
    // only that question comes; "next year, Yes" needs two, true for the date and false for the
    // folder; a declined date question ends the attempt after one.
    QTest::newRow("tomorrow, No") << Tomorrow << Sample << false << B{false} << QStringList{Future(Tomorrow)} << false;
    QTest::newRow("next year, Yes") << NextYear << Sample << false << B{true, false} << QStringList{Future(NextYear)} << true;
    QTest::newRow("day before creation, No") << QDate(2024, 3, 13) << Sample << false << B{false}
                                             << QStringList{Before("13.03.2024", "14.03.2024")} << false;
    QTest::newRow("day before creation, Yes") << QDate(2024, 3, 13) << Sample << false << B{true, false}
                                              << QStringList{Before("13.03.2024", "14.03.2024")} << true;
    QTest::newRow("day of creation") << QDate(2024, 3, 14) << Sample << false << B{false} << QStringList{} << true;
    // The time is missing here, but the date alone is enough for the comparison: 14.03. lies
    // before 15.03., so the question is asked.
    QTest::newRow("date without time") << QDate(2024, 3, 14) << "2024-03-15" << false << B{false}
                                       << QStringList{Before("14.03.2024", "15.03.2024")} << false;
    // Counted by the calendar date written in the message: 15.03.2024 at half past midnight UTC. A
    // receipt on 14.03. lies before it, and the question must name 15.03.2024.
    QTest::newRow("late evening UTC") << QDate(2024, 3, 14) << "2024-03-15T00:30:00Z" << false << B{false}
                                      << QStringList{Before("14.03.2024", "15.03.2024")} << false;
    // With no readable creation date there is nothing to compare with, so even a receipt date in
    // the year 2000 is written without a question.
    QTest::newRow("creation date unreadable") << QDate(2000, 1, 1) << "gestern" << false << B{false} << QStringList{} << true;
    QTest::newRow("refusing asks nothing") << NextYear << Sample << true << B{false} << QStringList{} << true;
    // clang-format on
  }

  // A receipt date after today or before the court wrote its message is asked about, No the default;
  // a refusal carries no date and is asked nothing.
  void dateQuestions() {
    QFETCH(QDate, date);
    QFETCH(QString, created);
    QFETCH(bool, reject);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, questions);
    QFETCH(bool, written);

    QTemporaryDir Work;
    const QString Input = Work.filePath(QStringLiteral("eingang.xml"));
    // The timestamp is exchanged in the text of the sample. For rows that use the sample's own
    // value this changes nothing.
    QVERIFY(WriteAll(Input, ReadAll(RequestSample).replace("2024-03-14T10:12:00+01:00", created.toUtf8())));
    FForm->ChooseInputFile(Input);
    QCOMPARE(FForm->InputFile(), Input);
    ShowWindow();
    // The date has to be typed before the decision is clicked, because a refusal disables the
    // field and it would then take no keys. In the refusal row this leaves a date of next year in
    // the field, which must not lead to a question.
    TypeDate(date);
    (reject ? FForm->RejectRadioButton : FForm->ConfirmRadioButton)->click();
    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    FShell->SaveAnswers = {Output};
    FShell->YesNoAnswers = answers;
    FForm->SelectOutputFileButton->click();

    QVERIFY(FShell->Errors.isEmpty());
    QCOMPARE(FShell->Questions.mid(0, questions.size()), questions);
    // A written answer adds one more question, the one about the folder. After a declined question
    // nothing may follow.
    QCOMPARE(FShell->Questions.size(), questions.size() + (written ? 1 : 0));
    for (qsizetype I = 0; I < questions.size(); ++I) QVERIFY(!FShell->QuestionDefaultsYes[I]);
    QCOMPARE(QFile::exists(Output), written);
    QCOMPARE(FForm->OutputPathLabel->text(), written ? Output : QString());
  }

  // The point of the date field's text position APosition (as it lies now), for a click there.
  QPoint PointOfPosition(int APosition) const {
    // Tries the pixels along the middle of the field from left to right and takes the first one
    // that belongs to the wanted cursor position. If there is none the point is null, and
    // QTest::mouseClick takes that as the centre of the widget.
    TDateField* Field = FForm->DateEdit1;
    for (int X = 0; X < Field->width(); ++X)
      if (Field->cursorPositionAt(QPoint(X, Field->height() / 2)) == APosition) return {X, Field->height() / 2};
    return {};
  }

  void typedDates_data() {
    QTest::addColumn<QString>("start");   // typed over the whole field first
    QTest::addColumn<QString>("where");   // "all" (Ctrl+A), "home", or a click into "day", "month", "year"
    QTest::addColumn<QString>("keys");    // typed there
    QTest::addColumn<int>("key");         // or this key pressed there
    QTest::addColumn<QString>("shown");   // what the field then shows
    QTest::addColumn<QDate>("answered");  // the receipt date of the answer; invalid: refused

    const QString S = QStringLiteral("16.12.2026");
    const QDate Nov3(2026, 11, 3);
    // An invalid QDate marks the rows that must be refused; the test branches on isValid().
    const QDate None;
    // clang-format off
    QTest::newRow("Ctrl+A 03.11.2026") << S << "all" << "03.11.2026" << 0 << "03.11.2026" << Nov3;
    // While the user is typing, the field keeps the text as it was entered, here without the
    // leading zero. It is brought to the full form only when the field is left, which the test
    // checks after the click on the output button.
    QTest::newRow("Ctrl+A 3.11.2026") << S << "all" << "3.11.2026" << 0 << "3.11.2026" << Nov3;
    QTest::newRow("Ctrl+A 3.11.26") << S << "all" << "3.11.26" << 0 << "3.11.26" << Nov3;
    QTest::newRow("Ctrl+A 03112026") << S << "all" << "03112026" << 0 << "03112026" << Nov3;
    QTest::newRow("Home 03.11.2026") << S << "home" << "03.11.2026" << 0 << "03.11.2026" << Nov3;
    // Typing from the start goes over the existing parts instead of inserting. "3" and a dot
    // complete the day as 03, "11" and a dot the month, and "26" replaces the whole year, so
    // 16.12.2026 becomes 03.11.26 and not 03.11.2626.
    QTest::newRow("Home 3.11.26") << S << "home" << "3.11.26" << 0 << "03.11.26" << Nov3;
    // With no dots typed, two digits fill the day and two the month before the rest goes to the
    // year, so the dots of the old text stay. After Ctrl+A they are gone, and the same keys leave
    // 03112026.
    QTest::newRow("Home 03112026") << S << "home" << "03112026" << 0 << "03.11.2026" << Nov3;
    // A click into a part selects that part for typing: the 3 replaces 16 completely and the other
    // two parts stay as they are.
    QTest::newRow("click day, 3") << S << "day" << "3" << 0 << "3.12.2026" << QDate(2026, 12, 3);
    QTest::newRow("click month, 11") << S << "month" << "11" << 0 << "16.11.2026" << QDate(2026, 11, 16);
    QTest::newRow("click year, 27") << S << "year" << "27" << 0 << "16.12.27" << QDate(2027, 12, 16);
    QTest::newRow("Up on the day") << S << "day" << "" << int(Qt::Key_Up) << "17.12.2026" << QDate(2026, 12, 17);
    QTest::newRow("Down on the month") << S << "month" << "" << int(Qt::Key_Down) << "16.11.2026" << QDate(2026, 11, 16);
    QTest::newRow("Up on the year") << S << "year" << "" << int(Qt::Key_Up) << "16.12.2027" << QDate(2027, 12, 16);
    // An arrow key changes the date and not just the number under the cursor, so a step up from
    // 31.12.2026 carries into month and year.
    QTest::newRow("Up past the year's end") << "31.12.2026" << "day" << "" << int(Qt::Key_Up) << "01.01.2027" << QDate(2027, 1, 1);
    // The form is right but November has 30 days. The field must not move it to a neighbouring
    // date on its own; the text stays as typed and is refused.
    QTest::newRow("31.11.2026") << S << "all" << "31.11.2026" << 0 << "31.11.2026" << None;
    QTest::newRow("3.11.") << S << "all" << "3.11." << 0 << "3.11." << None;
    QTest::newRow("letters") << S << "all" << "morgen" << 0 << "morgen" << None;
    QTest::newRow("click day, 35") << S << "day" << "35" << 0 << "35.12.2026" << None;
    // clang-format on
  }

  // The date the answer carries is the date the field shows: typed over the whole field, from its
  // start, into one part after a click, or stepped with the arrow keys. A text that is no date is
  // marked at once and refused before the save dialog.
  void typedDates() {
    QFETCH(QString, start);
    QFETCH(QString, where);
    QFETCH(QString, keys);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QFETCH(QDate, answered);
    QTemporaryDir Work;
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    ShowWindow();
    TDateField* Field = FForm->DateEdit1;
    TypeDate(start);

    // Positions within the ten characters of 16.12.2026, each inside its part and away from the
    // dots: 1 lies between the digits of the day, 4 between those of the month, 8 in the middle of
    // the year.
    const QMap<QString, int> SectionPosition = {
        {QStringLiteral("day"), 1}, {QStringLiteral("month"), 4}, {QStringLiteral("year"), 8}};
    if (where == QStringLiteral("all")) {
      QTest::mouseClick(Field, Qt::LeftButton);
      QTest::keyClick(Field, Qt::Key_A, Qt::ControlModifier);
    } else if (where == QStringLiteral("home")) {
      QTest::mouseClick(Field, Qt::LeftButton);
      QTest::keyClick(Field, Qt::Key_Home);
    } else {
      QTest::mouseClick(Field, Qt::LeftButton, Qt::NoModifier, PointOfPosition(SectionPosition[where]));
    }
    // A row gives either a key or a text. Without a key the first line does nothing, and with a
    // key the text is empty and keyClicks sends nothing.
    if (key != 0) QTest::keyClick(Field, Qt::Key(key));
    QTest::keyClicks(Field, keys);
    QCOMPARE(Field->text(), shown);

    // Marked at once: another colour and the hint as tooltip.
    const bool Marked = Field->palette().color(QPalette::Base) != FForm->palette().color(QPalette::Base);
    QCOMPARE(Marked, !answered.isValid());
    QCOMPARE(Field->toolTip(), answered.isValid() ? QString() : InvalidDateError);

    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    if (answered.isValid()) {
      FShell->SaveAnswers = {Output};
      FShell->YesNoAnswers = {false};
      // Whether the date question comes depends on the day the test runs, since the rows have
      // fixed dates. Its answer goes in front because it is asked before the question about the
      // folder. The valid dates all lie after March 2024, so the question about a date before the
      // court's message cannot come up.
      if (answered > QDate::currentDate()) FShell->YesNoAnswers.prepend(true);  // the question about a future date
    }
    // A real mouse click moves the focus out of the date field, and leaving it is what brings the
    // text to its full form. click() would not move the focus.
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);
    if (!answered.isValid()) {
      QCOMPARE(FShell->Errors, QStringList{InvalidDateError});
      // The refusal must come before the save dialog, so that the user does not choose a file name
      // for an answer that cannot be made.
      QVERIFY(FShell->SaveDialogs.isEmpty());
      QVERIFY(!QFile::exists(Output));
      return;
    }
    QVERIFY2(FShell->Errors.isEmpty(), qPrintable(FShell->Errors.join(u'|')));
    QCOMPARE(Field->text(), answered.toString(QStringLiteral("dd.MM.yyyy")));  // shown in full once left
    QVERIFY(ReadAll(Output).contains("<tns:empfangsbestaetigung>" + answered.toString(Qt::ISODate).toUtf8() +
                                     "</tns:empfangsbestaetigung>"));
    QVERIFY(FShell->Questions.last().startsWith(Confirmed(answered)));
    const auto Verdict = test::PassesReturnMessageSchema(Output.toStdString());
    QVERIFY2(Verdict, Verdict.message());
  }

  // The calendar still picks a date: opened by its button or F4, a day taken by a click or by the
  // arrow keys and Enter; Escape leaves the date as it was.
  void calendarPicksTheDate() {
    ShowWindow();
    TDateField* Field = FForm->DateEdit1;
    TypeDate(QStringLiteral("16.12.2026"));
    QCalendarWidget* Calendar = Field->CalendarWidget();
    // The keys go to the table inside the calendar, which is where the keyboard focus lies for a
    // user, and not to the QCalendarWidget around it.
    auto* View = Calendar->findChild<QAbstractItemView*>();
    QVERIFY(View != nullptr);

    auto* Button = Field->findChild<QToolButton*>();
    QVERIFY(Button != nullptr);
    QCOMPARE(Button->focusPolicy(), Qt::NoFocus);  // the field stays one Tab stop
    QTest::mouseClick(Button, Qt::LeftButton);
    QTRY_VERIFY(Calendar->isVisible());
    // The calendar opens on the date in the field. The steps that follow depend on that: one to
    // the right from the 16th gives the 17th.
    QCOMPARE(Calendar->selectedDate(), QDate(2026, 12, 16));
    QTest::keyClick(View, Qt::Key_Right);
    QTest::keyClick(View, Qt::Key_Return);
    QTRY_VERIFY(!Calendar->isVisible());
    QCOMPARE(Field->text(), QStringLiteral("17.12.2026"));

    QTest::keyClick(Field, Qt::Key_F4);
    QTRY_VERIFY(Calendar->isVisible());
    // Moves the selection to the 16th and then gives up with Escape. The field must still show the
    // 17th, so moving about in the calendar alone must not change the date.
    QTest::keyClick(View, Qt::Key_Left);
    QTest::keyClick(View, Qt::Key_Escape);
    QTRY_VERIFY(!Calendar->isVisible());
    QCOMPARE(Field->text(), QStringLiteral("17.12.2026"));

    // Day 20 shows once in the month's grid.
    QTest::keyClick(Field, Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(Calendar->isVisible());
    QModelIndex Twenty;
    // Goes through all cells of the table. Headings are no numbers, and toInt() gives 0 for them,
    // so they cannot be taken for day 20.
    for (int Row = 0; Row < View->model()->rowCount(); ++Row)
      for (int Column = 0; Column < View->model()->columnCount(); ++Column)
        if (const QModelIndex I = View->model()->index(Row, Column); I.data().toInt() == 20) Twenty = I;
    QVERIFY(Twenty.isValid());
    QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, View->visualRect(Twenty).center());
    QTRY_VERIFY(!Calendar->isVisible());
    QCOMPARE(Field->text(), QStringLiteral("20.12.2026"));
  }

  // Answering again replaces the files named in the question; without a new report the first
  // answer's report, which would contradict the new answer, is deleted and the message says so.
  void answeringAgainLeavesNoStaleReport() {
    QTemporaryDir Work;
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    const QString Xml = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    const QString Pdf = Work.filePath(QStringLiteral("xjustiz_nachricht.pdf"));
    FShell->SaveAnswers = {Xml, Xml, Xml};
    FShell->YesNoAnswers = {false, true, false, true, false};
    FForm->SelectOutputFileButton->click();
    ForgetEarlierAnswers();
    FForm->SelectOutputFileButton->click();
    ForgetEarlierAnswers();
    FForm->RejectRadioButton->click();
    FForm->CreatePdfCheckBox->click();
    FForm->SelectOutputFileButton->click();

    const QString Confirmation = Confirmed(QDate::currentDate());
    const QString Refusal = Refused(QStringLiteral("Zustellungsempfänger nicht am Verfahren beteiligt"));
    QCOMPARE(FShell->Questions, (QStringList{CreatedQuestion(Confirmation, Xml, Pdf), ReplacingQuestion({Xml, Pdf}),
                                             CreatedQuestion(Confirmation, Xml, Pdf), ReplacingQuestion({Xml}, Pdf),
                                             CreatedQuestion(Refusal, Xml, {}, Pdf)}));
    QVERIFY(!QFile::exists(Pdf));
    QVERIFY(ReadAll(Xml).contains("<tns:stoerungsmeldung>"));
    const auto Verdict = test::PassesReturnMessageSchema(Xml.toStdString());
    QVERIFY2(Verdict, Verdict.message());
  }

  // The answer is to the court's file as it was read: changed on disk since, it is refused with the
  // core's message and nothing is written; chosen again, it is answered as it is now.
  void changedCourtFileIsRefused() {
    QTemporaryDir Work;
    const QString Input = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    FShell->OpenAnswers = {Input, Input};
    QTest::mouseClick(FForm->SelectInputFileButton, Qt::LeftButton);
    ShowWindow();
    // Yesterday differs from the proposed date, so it can be seen later whether it was kept, and
    // it raises no question: it is neither in the future nor before the message of March 2024.
    const QDate Typed = QDate::currentDate().addDays(-1);
    TypeDate(Typed);
    // Same path and same message id but other bytes. The window still shows what it read before,
    // so answering now would acknowledge something the user has not seen.
    QVERIFY(WriteAll(Input, ReadAll(RequestSample).replace("1 C 23/24", "2 C 99/24")));
    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    FShell->SaveAnswers = {Output, Output};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);

    QCOMPARE(FShell->Errors, QStringList{QStringLiteral("Die Datei des Gerichts hat sich seit dem Einlesen geändert. "
                                                        "Bitte wählen Sie sie erneut aus.")});
    QVERIFY(FShell->Questions.isEmpty());
    // Lists the folder completely instead of asking for the answer file, so half-written or
    // temporary files would be noticed too.
    QCOMPARE(QDir(Work.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("eingang.xml")});
    QVERIFY(FForm->OutputPathLabel->text().isEmpty());

    // The same message chosen again keeps what was typed for it.
    QTest::mouseClick(FForm->SelectInputFileButton, Qt::LeftButton);
    QVERIFY(FForm->RequestSummaryLabel->text().contains(QStringLiteral("2 C 99/24")));
    QCOMPARE(FForm->DateEdit1->text(), Shown(Typed));
    FShell->YesNoAnswers = {false};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);
    // Still the one error from the first attempt; the second went through without a new one.
    QCOMPARE(FShell->Errors.size(), 1);
    QVERIFY(ReadAll(Output).contains("2 C 99/24"));
    QVERIFY(ReadAll(Output).contains(Typed.toString(Qt::ISODate).toUtf8()));
  }

  // A message answered before, into another folder: the summary says so as soon as it is chosen, the
  // question defaults to „Nein“ and a No writes nothing; a Yes writes and both answers stay in the register.
  void secondAnswerToAMessageIsAskedAbout() {
    QTemporaryDir Work;
    const QString Input = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    const QString First = Work.filePath(QStringLiteral("a/xjustiz_nachricht.xml"));
    const QString Second = Work.filePath(QStringLiteral("b/xjustiz_nachricht.xml"));
    QVERIFY(QDir(Work.path()).mkpath(QStringLiteral("a")) && QDir(Work.path()).mkpath(QStringLiteral("b")));
    FForm->ChooseInputFile(Input);
    QVERIFY(!FForm->RequestSummaryLabel->toolTip().contains(QStringLiteral("Bereits beantwortet")));
    FShell->SaveAnswers = {First};
    FShell->YesNoAnswers = {false};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);
    QVERIFY(QFile::exists(First));

    FForm->ChooseInputFile(Input);
    const QString Today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    QVERIFY2(FForm->RequestSummaryLabel->toolTip().endsWith(QStringLiteral("Bereits beantwortet am ") + Today +
                                                            QStringLiteral(": Empfang zum ") + Today +
                                                            QStringLiteral(" bestätigt")),
             qPrintable(FForm->RequestSummaryLabel->toolTip()));
    FShell->Questions.clear();
    FShell->QuestionDefaultsYes.clear();
    FShell->SaveAnswers = {Second};
    FShell->YesNoAnswers = {false};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);
    QCOMPARE(FShell->Questions.size(), 1);
    QVERIFY(FShell->Questions[0].startsWith(QStringLiteral("Diese Nachricht des Gerichts (Aktenzeichen 1 C 23/24) "
                                                           "haben Sie am ") +
                                            Today));
    QVERIFY(FShell->Questions[0].contains(QStringLiteral("Die Antwort liegt in ") + First));
    QCOMPARE(FShell->QuestionDefaultsYes, QList<bool>{false});
    QVERIFY(!QFileInfo::exists(Second));

    FShell->SaveAnswers = {Second};
    FShell->YesNoAnswers = {true, false};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);
    QVERIFY(QFile::exists(Second));
    const auto Register = OpenRegister(qEnvironmentVariable("TANDOR_EEB_REGISTER").toStdString());
    const std::vector<TRegisterRow> Rows = Register->Find(FForm->Request()->Data.OriginalOwnMessageID);
    QCOMPARE(Rows.size(), std::size_t{2});
    QCOMPARE(QString::fromStdString(Rows[0].XmlFile), Second);
    QCOMPARE(QString::fromStdString(Rows[0].FrontEnd), QStringLiteral("fenster"));
    QCOMPARE(Rows[1].ReplacedBy, Rows[0].Id);
  }

  // The answers given, newest first, narrowed by real typing; the folder opened and the rows shown exported.
  void answersDialogFiltersOpensAndExports() {
    QTemporaryDir Work;
    const QString Input = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    QVERIFY(QDir(Work.path()).mkpath(QStringLiteral("a")) && QDir(Work.path()).mkpath(QStringLiteral("b")));
    FForm->ChooseInputFile(Input);
    FShell->SaveAnswers = {Work.filePath(QStringLiteral("a/xjustiz_nachricht.xml"))};
    FShell->YesNoAnswers = {false};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);
    QByteArray Other = ReadAll(RequestSample);
    Other.replace("1 C 23/24", "7 C 5/26").replace("a0512833-9ead", "b0512833-9ead");
    const QString OtherInput = Work.filePath(QStringLiteral("anderes.xml"));
    QVERIFY(WriteAll(OtherInput, Other));
    FForm->ChooseInputFile(OtherInput);
    FShell->SaveAnswers = {Work.filePath(QStringLiteral("b/xjustiz_nachricht.xml"))};
    FShell->YesNoAnswers = {false};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);

    const auto Register = OpenRegister(qEnvironmentVariable("TANDOR_EEB_REGISTER").toStdString());
    TAnswersDialog Dialog(*Register, *FShell, FForm.get());
    Dialog.show();
    QCOMPARE(Dialog.AnswersTable->rowCount(), 2);
    QCOMPARE(Dialog.AnswersTable->item(0, 2)->text(), QStringLiteral("7 C 5/26"));  // newest first
    QTest::keyClicks(Dialog.SearchEdit, QStringLiteral("23/24"));
    QCOMPARE(Dialog.AnswersTable->rowCount(), 1);
    QCOMPARE(Dialog.AnswersTable->item(0, 5)->text(), Work.filePath(QStringLiteral("a/xjustiz_nachricht.xml")));
    QTest::mouseClick(Dialog.OpenFolderButton, Qt::LeftButton);
    QCOMPARE(FShell->OpenedUrls.last(), QUrl::fromLocalFile(Work.filePath(QStringLiteral("a"))));
    const QString Csv = Work.filePath(QStringLiteral("export.csv"));
    FShell->SaveAnswers = {Csv};
    QTest::mouseClick(Dialog.ExportButton, Qt::LeftButton);
    const QByteArray Exported = ReadAll(Csv);
    QVERIFY(
        Exported.startsWith("\xEF\xBB\xBF"
                            "Beantwortet am;Gericht;"));
    QCOMPARE(Exported.count("\r\n"), 2);  // the header and the one row shown
    QVERIFY(Exported.contains(";1 C 23/24;"));

    // Entries before tomorrow, asked first: No keeps them, Yes removes them and never the answers.
    Dialog.SearchEdit->clear();
    const QString Tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    QTest::keyClicks(Dialog.DeleteBeforeEdit, Tomorrow);
    FShell->Questions.clear();
    FShell->QuestionDefaultsYes.clear();
    FShell->YesNoAnswers = {false, true};
    QTest::mouseClick(Dialog.DeleteButton, Qt::LeftButton);
    QCOMPARE(Dialog.AnswersTable->rowCount(), 2);
    QTest::mouseClick(Dialog.DeleteButton, Qt::LeftButton);
    QCOMPARE(Dialog.AnswersTable->rowCount(), 0);
    QCOMPARE(FShell->QuestionDefaultsYes, (QList<bool>{false, false}));
    QVERIFY(FShell->Questions[0].startsWith(QStringLiteral("Alle Einträge des Antwortregisters vor dem ") + Tomorrow));
    QVERIFY(QFile::exists(Work.filePath(QStringLiteral("a/xjustiz_nachricht.xml"))));
  }

  // The requests of a folder and its subfolders without an answer, found by typing the folder; the one chosen
  // is the court's file of the window from then on.
  void pendingDialogListsTheOpenRequests() {
    QTemporaryDir Work;
    QVERIFY(QDir(Work.path()).mkpath(QStringLiteral("post/2026")) && QDir(Work.path()).mkpath(QStringLiteral("aus")));
    const QString Answered = CopyOf(RequestSample, Work, QStringLiteral("post/a.xml"));
    QByteArray Other = ReadAll(RequestSample);
    Other.replace("1 C 23/24", "7 C 5/26").replace("a0512833-9ead", "b0512833-9ead");
    const QString Open = Work.filePath(QStringLiteral("post/2026/b.xml"));
    QVERIFY(WriteAll(Open, Other));
    FForm->ChooseInputFile(Answered);
    FShell->SaveAnswers = {Work.filePath(QStringLiteral("aus/xjustiz_nachricht.xml"))};
    FShell->YesNoAnswers = {false};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);

    const auto Register = OpenRegister(qEnvironmentVariable("TANDOR_EEB_REGISTER").toStdString());
    TPendingDialog Dialog(*Register, *FShell, QString(), TodayInGermany(), FForm.get());
    Dialog.show();
    QTest::keyClicks(Dialog.FolderEdit, Work.filePath(QStringLiteral("post")));
    QTest::keyClick(Dialog.FolderEdit, Qt::Key_Return);
    QCOMPARE(Dialog.RequestsTable->rowCount(), 1);
    QCOMPARE(Dialog.RequestsTable->item(0, 1)->text(), QStringLiteral("7 C 5/26"));
    QCOMPARE(Dialog.RequestsTable->item(0, 5)->text(), Open);
    QTest::mouseClick(Dialog.AnswerButton, Qt::LeftButton);
    QCOMPARE(Dialog.result(), int(QDialog::Accepted));
    QCOMPARE(Dialog.ChosenFile(), Open);
    QCOMPARE(Dialog.Folder(), Work.filePath(QStringLiteral("post")));
  }

  // A register that cannot be used stops the answer before anything is written and says how to go on.
  void unusableRegisterStopsTheAnswer() {
    QTemporaryDir Work;
    const QString Damaged = Work.filePath(QStringLiteral("antworten.sqlite"));
    QVERIFY(WriteAll(Damaged, QByteArray(4096, 'x')));
    qputenv("TANDOR_EEB_REGISTER", Damaged.toUtf8());
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    FShell->SaveAnswers = {Output};
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);
    QCOMPARE(FShell->Errors,
             QStringList{QStringLiteral("Das Antwortregister ") + Damaged +
                         QStringLiteral(" ist beschädigt oder keine Registerdatei. Ohne Antwortregister antworten "
                                        "Sie, wenn Sie unter Datei > Einstellungen … „Antworten im Register "
                                        "festhalten“ ausschalten.")});
    QVERIFY(!QFileInfo::exists(Output));
  }

  // A copy of the message with its id in capitals and blanks around it is the same message, as in a batch
  // of the command line: what was typed for it stays; another message starts afresh.
  void copyWithItsIdInCapitalsIsTheSameMessage() {
    QTemporaryDir Work;
    const QByteArray Id = "a0512833-9ead-42ff-849b-e26839529acb";
    const QString First = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    const QString Copy = Work.filePath(QStringLiteral("kopie.xml"));
    QVERIFY(WriteAll(Copy, ReadAll(RequestSample).replace(Id, " " + Id.toUpper() + "\t")));
    const QString Other = Work.filePath(QStringLiteral("andere.xml"));
    QVERIFY(WriteAll(Other, ReadAll(RequestSample).replace(Id, "b7d0c1e2-3f45-4a67-8b9c-0d1e2f3a4b5c")));
    FShell->OpenAnswers = {First, Copy, Other};
    QTest::mouseClick(FForm->SelectInputFileButton, Qt::LeftButton);
    ShowWindow();
    const QDate Typed = QDate::currentDate().addDays(-2);
    TypeDate(Typed);
    QTest::mouseClick(FForm->SelectInputFileButton, Qt::LeftButton);
    QCOMPARE(FForm->DateEdit1->text(), Shown(Typed));
    QTest::mouseClick(FForm->SelectInputFileButton, Qt::LeftButton);
    QVERIFY(FForm->DateEdit1->text() != Shown(Typed));
    QVERIFY(FShell->Errors.isEmpty());
  }

  // After a failed or abandoned creation the label still names the file created before.
  void labelAfterFailedCreation() {
    QTemporaryDir Work;
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    const QString First = Work.filePath(QStringLiteral("erste/xjustiz_nachricht.xml"));
    const QString Second = Work.filePath(QStringLiteral("zweite/xjustiz_nachricht.xml"));
    QVERIFY(QDir(Work.path()).mkpath(QStringLiteral("erste")) && QDir(Work.path()).mkpath(QStringLiteral("zweite")));
    FShell->SaveAnswers = {First, Second};
    FShell->YesNoAnswers = {false, false};
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FForm->OutputPathLabel->text(), First);

    FForm->RejectRadioButton->click();  // refusal without a reason: refused before the save dialog
    FForm->ReasonComboBox->setCurrentIndex(-1);
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->Errors, QStringList{NoReasonError});
    QCOMPARE(FShell->SaveDialogs.size(), 1);

    FForm->ConfirmRadioButton->click();  // a future date, No answered
    ShowWindow();
    TypeDate(QDate::currentDate().addDays(3));
    FForm->SelectOutputFileButton->click();

    QCOMPARE(FForm->OutputPathLabel->text(), First);
    QCOMPARE(FForm->OutputPathLabel->toolTip(), First);
    QCOMPARE(FForm->OutputXmlFile(), First);
    QVERIFY(!QFile::exists(Second));
  }

  void anotherRequestStartsAfresh_data() {
    QTest::addColumn<bool>("reject");  // the first answer a refusal, else a confirmation
    QTest::newRow("after a confirmation on a typed date, to another recipient") << false;
    QTest::newRow("after a refusal with its text and no report") << true;
  }

  // Law offices leave the program open: after answering one court's message, choosing another starts
  // steps 2 and 3 afresh (today's date, "Bestätigen", the first reason, no text, the boxes as at start,
  // no answer shown), so the keys Alt+W and Enter answer it as the user sees it now, not as the last.
  void anotherRequestStartsAfresh() {
    QFETCH(bool, reject);
    QTemporaryDir Work;
    const QString First = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    const QString Second = Work.filePath(QStringLiteral("zweite.xml"));
    QVERIFY(WriteAll(Second, OtherRequest()));
    const QString FirstAnswer = Work.filePath(QStringLiteral("a/xjustiz_nachricht.xml"));
    const QString SecondAnswer = Work.filePath(QStringLiteral("b/xjustiz_nachricht.xml"));
    QVERIFY(QDir(Work.path()).mkpath(QStringLiteral("a")) && QDir(Work.path()).mkpath(QStringLiteral("b")));
    const QDate Today = QDate::currentDate();
    ShowWindow();
    FShell->OpenAnswers = {First, Second};
    PressMnemonic(Qt::Key_A, [this, &First] { return FForm->InputFile() == First; });
    if (reject) {
      PressMnemonic(Qt::Key_L, [this] { return FForm->RejectRadioButton->isChecked(); });
      FForm->ReasonComboBox->setFocus(Qt::TabFocusReason);
      QTest::keyClick(FForm->ReasonComboBox, Qt::Key_Down);
      QTest::keyClick(FForm->ReasonComboBox, Qt::Key_Down);
      QTest::mouseClick(FForm->ReasonMemo->viewport(), Qt::LeftButton);
      QTest::keyClicks(FForm->ReasonMemo->viewport(), QStringLiteral("Anlage 2 fehlt"));
      QTest::mouseClick(FForm->CreatePdfCheckBox, Qt::LeftButton);
      QCOMPARE(FForm->ReasonComboBox->currentIndex(), 2);
    } else {
      TypeDate(Today.addDays(-4));
      QTest::mouseClick(FForm->DeviatingRecipientCheckBox, Qt::LeftButton);
      QVERIFY(FForm->DeviatingRecipientCheckBox->isChecked());
    }
    FShell->SaveAnswers = {FirstAnswer, SecondAnswer};
    FShell->YesNoAnswers = {false, false};  // the folders stay closed
    PressMnemonic(Qt::Key_W, [this] { return FShell->Questions.size() == 1; });
    QCOMPARE(FForm->OutputXmlFile(), FirstAnswer);

    PressMnemonic(Qt::Key_A, [this, &Second] { return FForm->InputFile() == Second; });
    VerifyStartOfAnswer(Today);
    PressMnemonic(Qt::Key_W, [this] { return FShell->Questions.size() == 2; });
    QVERIFY2(FShell->Errors.isEmpty(), qPrintable(FShell->Errors.join(u'|')));
    QVERIFY(FShell->Questions[1].startsWith(Confirmed(Today)));
    const QByteArray Answer = ReadAll(SecondAnswer);
    QVERIFY(Answer.contains("<tns:empfangsbestaetigung>" + Today.toString(Qt::ISODate).toUtf8()));
    QVERIFY(Answer.contains("b7d0c1e2-3f45-4a67-8b9c-0d1e2f3a4b5c"));
    QVERIFY(!Answer.contains("abweichend>true"));
    QVERIFY(QFile::exists(ReportFileOf(SecondAnswer)));
    const auto Verdict = test::PassesReturnMessageSchema(SecondAnswer.toStdString());
    QVERIFY2(Verdict, Verdict.message());
  }

  // A receipt date the user has not changed follows the calendar day while the window stays open: when
  // the window is activated again and when the day changes. A date the user has set stays. While an
  // answer is being made nothing changes its date, and the date questions compare with today as it is
  // when they are asked.
  void proposedDateFollowsTheDay() {
    QTemporaryDir Work;
    const QDate Start = QDate::currentDate();
    TDateField* Field = FForm->DateEdit1;
    ShowWindow();
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    QCOMPARE(Field->text(), Shown(Start));

    // Three days later the user comes back to the window.
    SetToday(Start.addDays(3));
    QWidget Other;
    ComeBackFrom(Other);
    QCOMPARE(Field->text(), Shown(Start.addDays(3)));
    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    FShell->SaveAnswers = {Output};
    FShell->YesNoAnswers = {false};
    PressMnemonic(Qt::Key_W, [this] { return !FShell->Questions.isEmpty(); });
    QCOMPARE(FShell->Questions,
             QStringList{CreatedQuestion(Confirmed(Start.addDays(3)), Output, ReportFileOf(Output))});
    QVERIFY(ReadAll(Output).contains(Start.addDays(3).toString(Qt::ISODate).toUtf8()));

    // Midnight passes while the window is open.
    SetToday(Start.addDays(4));
    FForm->FDayTimer->start(0);
    QTRY_COMPARE(Field->text(), Shown(Start.addDays(4)));

    // A date typed stays, on every day.
    TypeDate(Start.addDays(2));
    SetToday(Start.addDays(5));
    FForm->FDayTimer->start(0);
    QTest::qWait(20);
    ComeBackFrom(Other);
    QCOMPARE(Field->text(), Shown(Start.addDays(2)));

    // The day changes while the save dialog is open: the answer carries the date the field showed when
    // the button was pressed, a day ahead then, and is not asked about, since by now it is today.
    TypeDate(Start.addDays(6));
    ForgetEarlierAnswers();
    const QString Later = Work.filePath(QStringLiteral("spaeter/xjustiz_nachricht.xml"));
    QVERIFY(QDir(Work.path()).mkpath(QStringLiteral("spaeter")));
    FShell->SaveAnswers = {Later};
    FShell->YesNoAnswers = {false};
    DayChangesWhileSaving(Start.addDays(6));
    PressMnemonic(Qt::Key_W, [this] { return FShell->Questions.size() == 2; });
    QCOMPARE(FShell->Questions[1], CreatedQuestion(Confirmed(Start.addDays(6)), Later, ReportFileOf(Later)));
    QVERIFY(ReadAll(Later).contains(Start.addDays(6).toString(Qt::ISODate).toUtf8()));
    QCOMPARE(Field->text(), Shown(Start.addDays(6)));
  }

  // Another proposal is never put in while an answer is being made, even with the date unchanged.
  void proposalStaysWhileCreating() {
    QTemporaryDir Work;
    const QDate Start = QDate::currentDate();
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    FShell->SaveAnswers = {Output};
    FShell->YesNoAnswers = {false};
    // The date was not touched by the user, so it would normally follow the day. The day moves to
    // Start + 1 during the dialog, but the answer and the field must still carry Start, the date
    // the user saw when clicking.
    DayChangesWhileSaving(Start.addDays(1));
    QTest::mouseClick(FForm->SelectOutputFileButton, Qt::LeftButton);
    QCOMPARE(FShell->Questions, QStringList{CreatedQuestion(Confirmed(Start), Output, ReportFileOf(Output))});
    QVERIFY(ReadAll(Output).contains(Start.toString(Qt::ISODate).toUtf8()));
    QCOMPARE(FForm->DateEdit1->text(), Shown(Start));
    FForm->FDayTimer->start(0);  // afterwards the proposal follows the day again
    QTRY_COMPARE(FForm->DateEdit1->text(), Shown(Start.addDays(1)));
  }

  // The window works from the keyboard alone: the focus starts on step 1's button, Enter or Return clicks
  // the focused button, and Tab goes round the controls with no stop that shows nothing.
  void keyboardAlone() {
    QTemporaryDir Work;
    const QString Input = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    ShowWindow();
    QCOMPARE(QApplication::focusWidget(), FForm->SelectInputFileButton);
    QCOMPARE(FForm->ClientScrollArea->focusPolicy(), Qt::NoFocus);
    FShell->OpenAnswers = {Input};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(FForm->InputFile(), Input);
    QCOMPARE(QApplication::focusWidget(), FForm->ConfirmRadioButton);  // on to the decision
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), FForm->RequestDetailsButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(FShell->DetailDialogs.size(), 1);

    QStringList Round;
    do {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      Round << QApplication::focusWidget()->objectName();
    } while (QApplication::focusWidget() != FForm->RequestDetailsButton && Round.size() < 20);
    QCOMPARE(Round, (QStringList{QStringLiteral("ConfirmRadioButton"), QStringLiteral("DeviatingRecipientCheckBox"),
                                 QStringLiteral("CreatePdfCheckBox"), QStringLiteral("DateEdit1"),
                                 QStringLiteral("SelectOutputFileButton"), QStringLiteral("SelectInputFileButton"),
                                 QStringLiteral("RequestSummaryLabel"), QStringLiteral("RequestDetailsButton")}));
    for (int I = 0; I < 3; ++I) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), FForm->SelectOutputFileButton);

    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    FShell->SaveAnswers = {Output};
    FShell->YesNoAnswers = {false};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(FShell->Errors.isEmpty(), qPrintable(FShell->Errors.join(u'|')));
    QCOMPARE(FForm->OutputXmlFile(), Output);
    QVERIFY(QFile::exists(Output));
  }

  // Mnemonics on the buttons, radio buttons and the labels of the reason list, the text box and the date,
  // distinct from each other and from the menu's; every control that takes the keyboard has an accessible
  // name and description, the buttons named by what they do.
  void mnemonicsAndAccessibility() {
    const std::pair<QWidget*, QString> Expected[] = {
        {FForm->SelectInputFileButton, QStringLiteral("Datei &auswählen")},
        {FForm->RequestDetailsButton, QStringLiteral("De&tails …")},
        {FForm->SelectOutputFileButton, QStringLiteral("Datei aus&wählen")},
        {FForm->ConfirmRadioButton, QStringLiteral("&Bestätigen")},
        {FForm->RejectRadioButton, QStringLiteral("Ab&lehnen")},
        {FForm->ReasonComboBox, QStringLiteral("Ablehnungs&grund:")},
        {FForm->ReasonMemo, QStringLiteral("Begrü&ndung der Ablehnung:")},
        {FForm->DateEdit1, QStringLiteral("Dat&um:")},
    };
    QStringList Letters = {QStringLiteral("d"), QStringLiteral("h")};  // the menu bar's
    for (const auto& [Control, Text] : Expected) {
      QString Shown;
      if (auto* B = qobject_cast<QAbstractButton*>(Control))
        Shown = B->text();
      else
        for (QLabel* L : FForm->ClientPanel->findChildren<QLabel*>())
          if (L->buddy() == Control) Shown = L->text();
      QCOMPARE(Shown, Text);
      const QString Letter = Text.mid(Text.indexOf(u'&') + 1, 1).toLower();
      QVERIFY2(!Letters.contains(Letter), qPrintable(Text));
      Letters << Letter;
    }
    QVERIFY(FForm->ReasonMemo->tabChangesFocus());

    const std::pair<QWidget*, QString> Names[] = {
        {FForm->SelectInputFileButton, QStringLiteral("Nachricht des Gerichts auswählen")},
        {FForm->SelectOutputFileButton, QStringLiteral("Antwort speichern unter …")},
        {FForm->RequestDetailsButton, QStringLiteral("Details der Nachricht des Gerichts")},
        {FForm->ReasonComboBox, QStringLiteral("Ablehnungsgrund")},
        {FForm->ReasonMemo, QStringLiteral("Begründung der Ablehnung")},
        {FForm->DateEdit1, QStringLiteral("Empfangsdatum")},
        {FForm->DateEdit1->findChild<QToolButton*>(), QStringLiteral("Kalender öffnen")},
    };
    for (const auto& [Control, Name] : Names) QCOMPARE(Control->accessibleName(), Name);
    for (QWidget* W : FForm->ClientPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (W->focusPolicy() != Qt::NoFocus || W == FForm->RequestSummaryLabel)
        QVERIFY2(!W->accessibleDescription().isEmpty(), qPrintable(W->objectName()));

    // The date field tells a screen reader when its text is no date.
    QAccessibleInterface* Date = QAccessible::queryAccessibleInterface(FForm->DateEdit1);
    QVERIFY(Date != nullptr && Date->textInterface() != nullptr && Date->editableTextInterface() != nullptr);
    QCOMPARE(Date->text(QAccessible::Name), QStringLiteral("Empfangsdatum"));
    QVERIFY(!Date->state().invalid);
    TypeDate(QStringLiteral("31.02.2026"));
    QVERIFY(Date->state().invalid);
    QCOMPARE(Date->text(QAccessible::Description), QStringLiteral("Ungültiges Datum. ") + InvalidDateError);
    QCOMPARE(Date->textInterface()->text(0, Date->textInterface()->characterCount()), QStringLiteral("31.02.2026"));
    Date->editableTextInterface()->replaceText(0, 2, QStringLiteral("28"));
    QCOMPARE(FForm->DateEdit1->text(), QStringLiteral("28.02.2026"));
    QVERIFY(!Date->state().invalid);
  }

  // Tab walks the steps in order, one stop each (the date field too), skips what the decision turns
  // off and leaves the text box without typing a tab; Alt+letter works.
  void tabOrderAndMnemonics() {
    QTemporaryDir Work;
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    ShowWindow();

    // The radio buttons are one stop (arrow keys move between them).
    const auto Walk = [this] {
      FForm->SelectInputFileButton->setFocus(Qt::TabFocusReason);
      QStringList Walked = {QApplication::focusWidget()->objectName()};
      for (int I = 0; I < 20 && QApplication::focusWidget() != FForm->SelectOutputFileButton; ++I) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QString Name = QApplication::focusWidget()->objectName();
        Walked << (Name.endsWith(QStringLiteral("RadioButton")) ? QStringLiteral("a radio button") : Name);
      }
      return Walked;
    };
    const QStringList Start = {QStringLiteral("SelectInputFileButton"),      QStringLiteral("RequestSummaryLabel"),
                               QStringLiteral("RequestDetailsButton"),       QStringLiteral("a radio button"),
                               QStringLiteral("DeviatingRecipientCheckBox"), QStringLiteral("CreatePdfCheckBox")};
    const QString End = QStringLiteral("SelectOutputFileButton");
    QCOMPARE(Walk(), (Start + QStringList{QStringLiteral("DateEdit1"), End}));
    FForm->RejectRadioButton->click();
    QCOMPARE(Walk(), (Start + QStringList{QStringLiteral("ReasonComboBox"), QStringLiteral("ReasonMemo"), End}));
    QVERIFY(FForm->ReasonMemo->toPlainText().isEmpty());

    // A mnemonic clicks after a short animation.
    QTest::keyClick(FForm.get(), Qt::Key_B, Qt::AltModifier);
    QTRY_VERIFY(FForm->ConfirmRadioButton->isChecked());
    QTest::keyClick(FForm.get(), Qt::Key_L, Qt::AltModifier);
    QTRY_VERIFY(FForm->RejectRadioButton->isChecked());
    FShell->OpenAnswers = {QString()};
    QTest::keyClick(FForm.get(), Qt::Key_A, Qt::AltModifier);
    QTRY_COMPARE(FShell->OpenDialogs.size(), 1);
  }

  // A window smaller than its controls scrolls; every control can be brought into view, and Tab
  // scrolls to the control it reaches.
  void scrollAreaAtSmallSize() {
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm.get()));
    FForm->resize(420, 300);
    QCoreApplication::processEvents();
    QWidget* const View = FForm->ClientScrollArea->viewport();
    QVERIFY(View->width() < 932 && View->height() < 644);
    QCOMPARE(FForm->ClientScrollArea->horizontalScrollBar()->maximum(), 932 - View->width());
    QCOMPARE(FForm->ClientScrollArea->verticalScrollBar()->maximum(), 644 - View->height());

    for (QWidget* W : FForm->ClientPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      const QRect G = W->geometry();
      // One more pixel each side: the scroll area keeps the margin's last pixel out of view.
      FForm->ClientScrollArea->ensureVisible(G.center().x(), G.center().y(), G.width() / 2 + 1, G.height() / 2 + 1);
      const QRect Shown(W->mapTo(View, QPoint(0, 0)), W->size());
      if (W->width() <= View->width() && W->height() <= View->height())
        QVERIFY2(View->rect().contains(Shown), qPrintable(W->objectName()));
      else
        QVERIFY2(View->rect().intersects(Shown), qPrintable(W->objectName()));
    }

    FForm->ClientScrollArea->ensureWidgetVisible(FForm->SelectInputFileButton, 0, 0);
    FForm->DateEdit1->setFocus(Qt::TabFocusReason);
    for (int I = 0; I < 4 && QApplication::focusWidget() != FForm->SelectOutputFileButton; ++I)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FForm->SelectOutputFileButton);
    const QRect Output(FForm->SelectOutputFileButton->mapTo(View, QPoint(0, 0)), FForm->SelectOutputFileButton->size());
    QVERIFY(View->rect().contains(Output));
  }

  // On a screen smaller than the window (the offscreen screen is 800 x 600) it opens smaller.
  void fitsTheScreen() {
    const QSize Free = FForm->screen()->availableSize();
    // The test makes sense only where the window is larger than the screen. It fails with a
    // message of its own on a large screen instead of passing without having checked anything.
    QVERIFY2(FForm->width() > Free.width() || FForm->height() > Free.height(), "the screen here is large");
    FitWindowToScreen(*FForm);
    QVERIFY(FForm->width() < Free.width() && FForm->height() < Free.height());
    // A lower bound as well: the window should use most of the small screen and not shrink to a
    // tiny one.
    QVERIFY(FForm->width() > Free.width() / 2 && FForm->height() > Free.height() / 2);
  }

  // Each way one click on the output button can end. Whatever can be known before the save dialog is
  // checked before it; after it: the paths, the name question, the overwrite question, the date
  // questions, and the question about "Sonstige" last.
  void outcomes() {
    const QString Any = QStringLiteral("*");
    const QString PdfRefused = QStringLiteral("?PDF-Ausgabedatei");  // "?" marks a part of the text
    const QString CannotCreate = QStringLiteral("?konnte nicht angelegt werden");
    const QString NotTheInput = QStringLiteral("?darf nicht die eingehende XJustiz-Datei sein");
    // Placeholders for questions that name the case's files and decision.
    const QString Created = QStringLiteral("created"), Replace = QStringLiteral("replace"),
                  Name = QStringLiteral("name"), Future = QStringLiteral("future"),
                  NewFolder = QStringLiteral("new folder");
    struct TCase {
      const char* Name;
      QString Input = RequestSample;                 // empty: no input chosen
      const char* SaveAs = "xjustiz_nachricht.xml";  // relative to the work folder; "" cancels the dialog
      bool Exists = false;                           // a file of that name is there beforehand
      int DaysAhead = 0;                             // the receipt date typed, counted from today
      bool Reject = false;
      int Reason = 0;
      const char* Memo = "";
      bool CreatePdf = true;
      QList<bool> Answers = {};    // to the questions, in order
      QStringList Questions = {};  // the questions expected
      QString Error = {};          // expected error text; "*" any, empty none
      bool DialogShown = true;
      bool Written = false;  // the answer (and the report, when asked for) written and its path shown
      bool FolderOpened = false;
      QString InputLater = {};  // written over the chosen input before the click
    };
    const TCase Cases[] = {
        {.Name = "no input file", .Input = {}, .Error = NoInputError, .DialogShown = false},
        {.Name = "save dialog cancelled", .SaveAs = ""},
        {.Name = "overwrite refused", .Exists = true, .Answers = {false}, .Questions = {Replace}},
        {.Name = "overwrite confirmed",
         .Exists = true,
         .Answers = {true, false},
         .Questions = {Replace, Created},
         .Written = true},
        {.Name = "missing reason", .Reject = true, .Reason = -1, .Error = NoReasonError, .DialogShown = false},
        {.Name = "missing justification",
         .Reject = true,
         .Reason = 3,
         .Memo = " \n\t \n",
         .Error = NoJustificationError,
         .DialogShown = false},
        {.Name = "character outside the XJustiz set",
         .Reject = true,
         .Reason = 1,
         .Memo = "Anlage für Жуков fehlt",
         .Error = QStringLiteral("Das Zeichen „Ж“ (U+0416) in der Begründung der Ablehnung ist im XJustiz-Zeichensatz "
                                 "(DIN 91379) nicht zulässig."),
         .DialogShown = false},
        {.Name = "input no longer a request when creating", .Error = Any, .InputLater = NoEebSample},
        {.Name = "report would replace the message", .SaveAs = "out.pdf", .Error = PdfRefused},
        {.Name = "the request itself, before any question", .SaveAs = "eingang.xml", .Error = NotTheInput},
        {.Name = "folder cannot be written", .SaveAs = "blocker/xjustiz_nachricht.xml", .Error = CannotCreate},
        {.Name = "success with report, folder opened",
         .SaveAs = "neu/tief/xjustiz_nachricht.xml",
         .Answers = {true, true},
         .Questions = {NewFolder, Created},
         .Written = true,
         .FolderOpened = true},
        {.Name = "typed folder that is not there, declined",
         .SaveAs = "Tippfehler/xjustiz_nachricht.xml",
         .Answers = {false},
         .Questions = {NewFolder}},
        {.Name = "other name declined", .SaveAs = "antwort", .Answers = {false}, .Questions = {Name}},
        {.Name = "other name confirmed",
         .SaveAs = "antwort",
         .Answers = {true, false},
         .Questions = {Name, Created},
         .Written = true},
        {.Name = "success without report, other reason confirmed",
         .Reject = true,
         .Reason = 3,
         .Memo = "Nicht lesbar",
         .CreatePdf = false,
         .Answers = {true, false},
         .Questions = {OtherReasonQuestion, Created},
         .Written = true},
        {.Name = "other reason declined",
         .Reject = true,
         .Reason = 3,
         .Memo = "Nicht lesbar",
         .Answers = {false},
         .Questions = {OtherReasonQuestion}},
        {.Name = "confirming: every question in order",
         .SaveAs = "antwort.xml",
         .Exists = true,
         .DaysAhead = 1,
         .Answers = {true, true, true, false},
         .Questions = {Name, Replace, Future, Created},
         .Written = true},
        {.Name = "refusing with Sonstige: every question in order",
         .SaveAs = "antwort.xml",
         .Exists = true,
         .Reject = true,
         .Reason = 3,
         .Memo = "Nicht lesbar",
         .Answers = {true, true, true, false},
         .Questions = {Name, Replace, OtherReasonQuestion, Created},
         .Written = true},
    };

    for (const TCase& C : Cases) {
      init();
      QTemporaryDir Work;
      QVERIFY(Work.isValid());
      QVERIFY(WriteAll(Work.filePath(QStringLiteral("blocker")), "a file, not a folder"));
      const QString XmlFile = Work.filePath(QString::fromUtf8(C.SaveAs));
      const QString PdfFile = ReportFileOf(XmlFile);
      if (C.Exists) QVERIFY(WriteAll(XmlFile, "old"));

      QString Input;
      if (!C.Input.isEmpty()) {
        Input = CopyOf(C.Input, Work, QStringLiteral("eingang.xml"));
        FShell->OpenAnswers = {Input};
        FForm->SelectInputFileButton->click();
        QVERIFY2(FForm->InputFile() == Input, C.Name);
        if (!C.InputLater.isEmpty()) QVERIFY(WriteAll(Input, ReadAll(C.InputLater)));
      }
      const QDate Date = QDate::currentDate().addDays(C.DaysAhead);
      if (C.DaysAhead != 0) {
        ShowWindow();
        TypeDate(Date);
      }
      (C.Reject ? FForm->RejectRadioButton : FForm->ConfirmRadioButton)->click();
      FForm->ReasonComboBox->setCurrentIndex(C.Reason);
      FForm->ReasonMemo->setPlainText(QString::fromUtf8(C.Memo));
      FForm->CreatePdfCheckBox->setChecked(C.CreatePdf);
      if (C.DialogShown) FShell->SaveAnswers = {*C.SaveAs ? XmlFile : QString()};
      FShell->YesNoAnswers = C.Answers;

      FForm->SelectOutputFileButton->click();

      const char* N = C.Name;
      QVERIFY2(FShell->SaveDialogs.size() == (C.DialogShown ? 1 : 0), N);
      QStringList Questions = C.Questions;
      const QString Decision = C.Reject ? Refused(FForm->ReasonComboBox->currentText()) : Confirmed(Date);
      for (QString& Q : Questions) {
        if (Q == Created) Q = CreatedQuestion(Decision, XmlFile, C.CreatePdf ? PdfFile : QString());
        if (Q == Replace) Q = ReplacingQuestion({XmlFile});
        if (Q == NewFolder)
          Q = QStringLiteral("Den Ordner %1 gibt es nicht. Soll er angelegt werden?").arg(QFileInfo(XmlFile).path());
        if (Q == Name) Q = NameQuestion(QString::fromUtf8(C.SaveAs));
        if (Q == Future)
          Q = QStringLiteral("Das Empfangsdatum %1 liegt in der Zukunft. Trotzdem erstellen?")
                  .arg(Date.toString(QStringLiteral("dd.MM.yyyy")));
      }
      QVERIFY2(FShell->Questions == Questions, qPrintable(FShell->Questions.join(u'|')));
      // Every question that warns has No as its default button, and the box after success "Schließen".
      for (qsizetype I = 0; I < FShell->Questions.size(); ++I) {
        const bool Replacing = FShell->Questions[I].startsWith(QStringLiteral("Diese Datei"));
        QVERIFY2(FShell->QuestionDefaultsYes[I] == Replacing, N);
        QVERIFY2(FShell->SuccessBoxes.contains(int(I)) == FShell->Questions[I].startsWith(QStringLiteral("Sie haben")),
                 N);
      }
      if (C.Error.isEmpty()) {
        QVERIFY2(FShell->Errors.isEmpty(), qPrintable(FShell->Errors.join(u'|')));
      } else {
        QVERIFY2(FShell->Errors.size() == 1, N);
        const QString& Shown = FShell->Errors.first();
        if (C.Error.startsWith(u'?'))
          // A sentence ends in a full stop, or in the system's own words in parentheses after it.
          QVERIFY2(Shown.contains(C.Error.mid(1)) && (Shown.endsWith(u'.') || Shown.endsWith(u')')) &&
                       !Shown.endsWith(QStringLiteral("..")),
                   qPrintable(Shown));
        else if (C.Error != Any)
          QVERIFY2(Shown == C.Error, qPrintable(Shown));
      }
      const QString ShownPath = C.Written ? XmlFile : QString();
      QVERIFY2(FForm->OutputPathLabel->text() == ShownPath, N);
      QVERIFY2(FForm->OutputXmlFile() == ShownPath, N);

      const QByteArray Xml = ReadAll(XmlFile);
      if (C.Written)
        QVERIFY2(Xml.startsWith("\xEF\xBB\xBF<?xml"), N);
      else if (XmlFile == Input)
        QVERIFY2(Xml == ReadAll(C.Input), N);
      else
        QVERIFY2(Xml == (C.Exists ? QByteArray("old") : QByteArray()), N);
      QVERIFY2(QFile::exists(PdfFile) == (C.Written && C.CreatePdf), N);
      if (C.Written && C.CreatePdf) QVERIFY2(ReadAll(PdfFile).startsWith("%PDF-"), N);
      if (C.Written) {
        QVERIFY2(Xml.contains(C.Reject ? QByteArray("Nicht lesbar")
                                       : "<tns:empfangsbestaetigung>" + Date.toString(Qt::ISODate).toUtf8()),
                 N);
        // "Sonstige" is in no XJustiz list: the user was asked and chose it knowingly.
        const bool Listed = !C.Reject || RefusalReasons[C.Reason].InXJustizList;
        const auto Verdict = test::PassesReturnMessageSchema(XmlFile.toStdString());
        QVERIFY2(!Listed || Verdict, Verdict.message());
      }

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
      QCOMPARE(QFileInfo(D.ProposedFile).fileName(), QStringLiteral("xjustiz_nachricht.xml"));
      QVERIFY(SameFilters(D.Filters, {{QStringLiteral("XJustiz-Nachricht"), QStringLiteral("xjustiz_nachricht.xml")},
                                      {QStringLiteral("XML-Dateien"), QStringLiteral("*.xml")}}));
    }
  }

  // An input path of blanks is refused when chosen; a folder of the chosen name is refused as no file
  // before any question.
  void blankInputAndFolderAsOutput() {
    FShell->OpenAnswers = {QStringLiteral(" \t")};
    FForm->SelectInputFileButton->click();
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->Errors, (QStringList{QStringLiteral("Keine Eingabedatei übergeben."), NoInputError}));
    QVERIFY(FShell->SaveDialogs.isEmpty());

    QTemporaryDir Work;
    FShell->OpenAnswers = {RequestSample};
    FForm->SelectInputFileButton->click();
    FShell->SaveAnswers = {Work.path()};
    FShell->YesNoAnswers = {true};
    FForm->SelectOutputFileButton->click();
    QVERIFY(FShell->Questions.isEmpty());
    QCOMPARE(FShell->Errors.size(), 3);
    QCOMPARE(FShell->Errors.last(), QDir::toNativeSeparators(Work.path()) +
                                        QStringLiteral(" ist keine gewöhnliche Datei. Es wurde nichts gespeichert."));
    QVERIFY(FForm->OutputPathLabel->text().isEmpty());
  }

  void buildOptions_data() {
    QTest::addColumn<bool>("reject");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("date");  // the date field's text
    QTest::addColumn<bool>("deviating");
    QTest::addColumn<bool>("createPdf");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    // A leap day, so the way from the text of the field to the date in the options is also tried
    // on a day most years do not have.
    const QString D = QStringLiteral("29.02.2024");
    const QString Nbsp = QString(QChar(0x00A0));
    // clang-format off
    QTest::newRow("confirm reads no reason") << false << -1 << " Erhalten \n" << D << false << true << "1" << "Erhalten" << "";
    // The list stands on "Sonstige", but a confirmation does not read it: the code stays at the
    // default 1, and neither the missing text nor the reason is complained about.
    QTest::newRow("confirm keeps reason 1") << false << 3 << "" << D << true << false << "1" << "" << "";
    QTest::newRow("reject reason 1") << true << 0 << "" << D << false << true << "1" << "" << "";
    QTest::newRow("reject reason 2") << true << 1 << "" << D << true << true << "2" << "" << "";
    QTest::newRow("reject reason 3") << true << 2 << "\tZertifikat\t" << D << false << false << "3" << "Zertifikat" << "";
    QTest::newRow("reject reason 4") << true << 3 << "\n\nZeile 1\nZeile 2 \n\n" << D << false << true << "4"
                                     << "Zeile 1\r\nZeile 2" << "";
    // A line separator (U+2028) pasted from another program counts as a line break. Like the
    // breaks in the row above it arrives as \r\n.
    QTest::newRow("line separator") << true << 3 << QString("a") + QChar::LineSeparator + "b" << D << false << true
                                    << "4" << "a\r\nb" << "";
    QTest::newRow("non-breaking space stays") << true << 3 << Nbsp + "x" + Nbsp << D << false << true << "4"
                                              << Nbsp + "x" + Nbsp << "";
    // Blanks, tabs and line breaks at the ends are removed, but a non-breaking space is text. So
    // this reason is not empty, and the error about a missing justification does not come.
    QTest::newRow("only non-breaking space") << true << 3 << " " + Nbsp + " " << D << false << true << "4"
                                             << Nbsp << "";
    QTest::newRow("reject without reason") << true << -1 << "Text" << D << false << true << "" << "" << NoReasonError;
    QTest::newRow("other without text") << true << 3 << " \n \t" << D << false << true << "" << "" << NoJustificationError;
    QTest::newRow("year end") << false << 0 << "" << "31.12.1999" << false << true << "1" << "" << "";
    QTest::newRow("confirm on no date") << false << 0 << "" << "31.11.2026" << false << true << "" << "" << InvalidDateError;
    // Two things are unusual here, the date and the missing reason. For a confirmation only the
    // date counts, and its error is the one shown.
    QTest::newRow("date checked before reason") << false << -1 << "" << "3.11." << false << true << "" << "" << InvalidDateError;
    // The field holds no date at all, but a refusal does not read it.
    QTest::newRow("refusal carries no date") << true << 0 << "" << "keins" << false << true << "1" << "" << "";
    // clang-format on
  }

  void buildOptions() {
    QFETCH(bool, reject);
    QFETCH(int, reason);
    QFETCH(QString, memo);
    QFETCH(QString, date);
    QFETCH(bool, deviating);
    QFETCH(bool, createPdf);
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, error);

    // A request has to be chosen first, since its absence is the first thing checked; otherwise
    // each row would end with that error.
    FForm->ChooseInputFile(RequestSample);
    (reject ? FForm->RejectRadioButton : FForm->ConfirmRadioButton)->click();
    FForm->ReasonComboBox->setCurrentIndex(reason);
    FForm->ReasonMemo->setPlainText(memo);
    // Set from the program and not typed, which also works for the refusal rows, in which the
    // field is disabled.
    FForm->DateEdit1->setText(date);
    FForm->DeviatingRecipientCheckBox->setChecked(deviating);
    FForm->CreatePdfCheckBox->setChecked(createPdf);

    TEEBCreateOptions O{};
    try {
      O = BuildOptions();
      // Reached only if nothing was thrown. Rows that expect an error must not get this far.
      QVERIFY2(error.isEmpty(), "no error raised");
    } catch (const EEEBServiceError&) {
      QFAIL("the window's own errors are plain Exception");
    } catch (const Exception& E) {
      QCOMPARE(QString::fromUtf8(E.what()), error);
      return;
    }
    QCOMPARE(O.Accepted, !reject);
    // A refusal keeps the default, today; the report says so, the message carries no date.
    const QDate Day = reject ? QDate::currentDate() : QDate::fromString(date, QStringLiteral("dd.MM.yyyy"));
    QVERIFY(O.ReceiptDate == EncodeDateTime({.Year = Day.year(), .Month = Day.month(), .Day = Day.day()}));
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
#ifdef _WIN32  // on Linux a backslash is part of the name
    QTest::newRow("backslash folder with a dot") << "C:\\Akten.2024\\antwort"
                                                 << "C:\\Akten.2024\\antwort.pdf";
#endif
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
    QCOMPARE(ReportFileOf(xml), pdf);
  }

  // A message gets a full stop if it ends like an unfinished sentence, for instance in a letter,
  // an umlaut, a digit or a slash. Full stop, colon, quotation mark, exclamation mark and closing
  // parenthesis stay as they are, and an empty text stays empty. The paths are those the message
  // may end in.
  void errorDisplayText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("full stop") << "Fehler."
                               << "Fehler." << QStringList{};
    QTest::newRow("colon") << "Folgende Datei fehlt:"
                           << "Folgende Datei fehlt:" << QStringList{};
    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error." << QStringList{};
    QTest::newRow("umlaut") << "Datei ist ungültig: Größe"
                            << "Datei ist ungültig: Größe." << QStringList{};
    QTest::newRow("digit") << "Zeile 12"
                           << "Zeile 12." << QStringList{};
    QTest::newRow("quote") << "Datei \"a\""
                           << "Datei \"a\"" << QStringList{};
    QTest::newRow("exclamation") << "Achtung!"
                                 << "Achtung!" << QStringList{};
    QTest::newRow("closing parenthesis") << "(intern)"
                                         << "(intern)" << QStringList{};
    QTest::newRow("question mark") << "Warum?"
                                   << "Warum?." << QStringList{};
    QTest::newRow("slash") << "/tmp/"
                           << "/tmp/." << QStringList{};
    QTest::newRow("empty") << ""
                           << "" << QStringList{};
    // A full stop after a path would read as part of it.
    QTest::newRow("ends in a path") << "XJustiz-Datei nicht gefunden: /tmp/fehlt.xml"
                                    << "XJustiz-Datei nicht gefunden: /tmp/fehlt.xml"
                                    << QStringList{QString(), "/tmp/fehlt.xml"};
    // The path occurs in the message but not at its end, so the full stop is added as usual. In
    // the row before, the list also holds an empty path; it must not count as an ending, although
    // every text ends in an empty string.
    QTest::newRow("path inside") << "Cannot create file \"/tmp/a.xml\". Permission denied"
                                 << "Cannot create file \"/tmp/a.xml\". Permission denied."
                                 << QStringList{"/tmp/a.xml"};
  }

  void errorDisplayText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(QStringList, paths);
    QCOMPARE(ErrorDisplayText(message, paths), shown);
  }

  // "Webseite" opens the address, or shows it when no browser starts; "Über" names the program.
  void helpMenu() {
    FForm->MenuItem5->trigger();
    QCOMPARE(FShell->OpenedUrls, QList<QUrl>{QUrl(QStringLiteral(EEB_WEBSITE_URL))});
    QVERIFY(FShell->Informations.isEmpty());
    // Lets the fake report that no browser could be started. The program then has to give the user
    // the address itself, so that it can be typed elsewhere.
    FShell->OpenUrlResult = false;
    FForm->MenuItem5->trigger();
    QCOMPARE(FShell->Informations,
             QStringList{QStringLiteral("Die Webseite konnte nicht geöffnet werden, weil kein Webbrowser gestartet "
                                        "werden konnte. Sie finden sie unter:\r\n" EEB_WEBSITE_URL)});
    FForm->MenuItem6->trigger();
    QCOMPARE(FShell->Messages.size(), 1);
    QCOMPARE(FShell->Messages[0].first, QStringLiteral("Tandor eEB"));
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
    // Due as soon as the event loop below runs. Closing the window before exec() would end
    // nothing, because there would be no loop yet.
    QTimer::singleShot(0, this, [this, byMenu] {
      if (byMenu)
        FForm->MenuItem4->trigger();
      else
        FForm->windowHandle()->close();
    });
    // If closing does not end the loop, the test would hang forever. After ten seconds this ends
    // it with 2, which the comparison with 0 below reports as a failure.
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
    // With the slash at the end, the form in which the window passes the folder part of a file
    // name.
    const QString Folder = Work.path() + u'/';
    FForm->OpenFolderInFileManager(Folder);
    // This folder was never created. The call must do nothing: no address is opened, and cleanup()
    // would report an unexpected dialog.
    FForm->OpenFolderInFileManager(Work.filePath(QStringLiteral("verschwunden/")));
    QCOMPARE(FShell->OpenedUrls, QList<QUrl>{QUrl::fromLocalFile(Folder)});
  }

  // Each court's message is proposed a folder of its own, named as the command line names it: beside the
  // court's file, or inside the answers folder set in Datei > Einstellungen (when that folder is there).
  void proposedFolderForEachMessage() {
    QTemporaryDir Work;
    const QString First = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    const QString Second = Work.filePath(QStringLiteral("zweite.xml"));
    QVERIFY(WriteAll(Second, OtherRequest()));
    const QString Answers = Work.filePath(QStringLiteral("Antworten"));
    QVERIFY(QDir().mkpath(Answers));
    SaveWindowSettings({});

    struct TCase {
      const char* Name;
      QString Input;
      QString AnswersFolder;  // as set, empty for none
      QString Proposed;
    };
    const TCase Cases[] = {
        {"beside the court's file",
         First,
         {},
         Work.filePath(QStringLiteral("1_C_23_24_a0512833/xjustiz_nachricht.xml"))},
        {"another message, its own folder",
         Second,
         {},
         Work.filePath(QStringLiteral("7_C_5_26_b7d0c1e2/xjustiz_nachricht.xml"))},
        {"in the answers folder", First, Answers,
         Work.filePath(QStringLiteral("Antworten/1_C_23_24_a0512833/xjustiz_nachricht.xml"))},
        {"an answers folder that is gone", First, Work.filePath(QStringLiteral("weg")),
         Work.filePath(QStringLiteral("1_C_23_24_a0512833/xjustiz_nachricht.xml"))},
    };
    for (const TCase& C : Cases) {
      TWindowSettings Settings = LoadWindowSettings();
      Settings.AnswersFolder = C.AnswersFolder;
      FShell->SettingsAnswers = {Settings};
      FForm->MenuItem7->trigger();
      QCOMPARE(LoadWindowSettings().AnswersFolder, C.AnswersFolder);
      FForm->ChooseInputFile(C.Input);
      FShell->SaveAnswers = {QString()};
      FForm->SelectOutputFileButton->click();
      QVERIFY2(!FShell->SaveDialogs.isEmpty() && FShell->SaveDialogs.last().ProposedFile == C.Proposed, C.Name);
    }
    FShell->SettingsAnswers = {std::nullopt};  // cancelled: nothing changes
    FForm->MenuItem7->trigger();
    QCOMPARE(FShell->SettingsShown.last().AnswersFolder, Work.filePath(QStringLiteral("weg")));  // as set
    QCOMPARE(LoadWindowSettings().AnswersFolder, Work.filePath(QStringLiteral("weg")));
    SaveWindowSettings({});
    QVERIFY(FShell->Errors.isEmpty());
  }

  // A chosen path is shown resolved, and a folder typed that is not there is asked about (No by default)
  // before anything is made; declined, nothing is written and no folder is left.
  void typedPathsResolvedAndNewFoldersAsked() {
    QTemporaryDir Work;
    QVERIFY(QDir().mkpath(Work.filePath(QStringLiteral("r1"))) && QDir().mkpath(Work.filePath(QStringLiteral("r2"))));
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    FShell->SaveAnswers = {Work.filePath(QStringLiteral("r1/../r2/xjustiz_nachricht.xml")),
                           Work.filePath(QStringLiteral("r2/Tippfehler/xjustiz_nachricht.xml"))};
    FShell->YesNoAnswers = {false, false};
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FForm->OutputPathLabel->text(), Work.filePath(QStringLiteral("r2/xjustiz_nachricht.xml")));
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->Questions.last(), QStringLiteral("Den Ordner %1 gibt es nicht. Soll er angelegt werden?")
                                           .arg(Work.filePath(QStringLiteral("r2/Tippfehler"))));
    QVERIFY(!FShell->QuestionDefaultsYes.last());
    QVERIFY(!QFileInfo::exists(Work.filePath(QStringLiteral("r2/Tippfehler"))));
    QCOMPARE(FForm->OutputPathLabel->text(), Work.filePath(QStringLiteral("r2/xjustiz_nachricht.xml")));
  }

  // A court's file deleted after it was read is reported as deleted, before the save dialog; also when it
  // goes while the save dialog is open.
  void deletedCourtFile() {
    QTemporaryDir Work;
    const QString Input = CopyOf(RequestSample, Work, QStringLiteral("eingang.xml"));
    const QString Deleted = QStringLiteral(
                                "Die Datei des Gerichts wurde seit dem Einlesen gelöscht oder verschoben. Bitte wählen "
                                "Sie sie erneut aus:\r\n") +
                            Input;
    FForm->ChooseInputFile(Input);
    QVERIFY(QFile::remove(Input));
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->Errors, QStringList{Deleted});
    QVERIFY(FShell->SaveDialogs.isEmpty());

    QVERIFY(QFile::copy(RequestSample, Input));
    FShell->SaveAnswers = {Work.filePath(QStringLiteral("xjustiz_nachricht.xml"))};
    FShell->WhileSaveDialogOpen = [&Input] { QFile::remove(Input); };
    FForm->SelectOutputFileButton->click();
    QCOMPARE(FShell->Errors, (QStringList{Deleted, Deleted}));
    QVERIFY(!QFile::exists(Work.filePath(QStringLiteral("xjustiz_nachricht.xml"))));
  }

  // A Cyrillic letter typed into the text box is named by the text box's label, before the save dialog.
  void characterOutsideTheSetNamesTheTextBox() {
    QTemporaryDir Work;
    FForm->ChooseInputFile(CopyOf(RequestSample, Work, QStringLiteral("eingang.xml")));
    ShowWindow();
    PressMnemonic(Qt::Key_L, [this] { return FForm->RejectRadioButton->isChecked(); });
    QTest::keyClick(FForm.get(), Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), FForm->ReasonMemo);
    for (const QChar C : QStringLiteral("Иван"))  // letters a Russian keyboard types
      QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(C), Qt::NoModifier);
    QTest::keyClick(FForm.get(), Qt::Key_W, Qt::AltModifier);
    QCOMPARE(FShell->Errors, QStringList{QStringLiteral("Das Zeichen „И“ (U+0418) in der Begründung der Ablehnung ist "
                                                        "im XJustiz-Zeichensatz (DIN 91379) nicht zulässig.")});
    QVERIFY(FShell->SaveDialogs.isEmpty());
    QCOMPARE(QApplication::focusWidget(), FForm->SelectOutputFileButton);  // the keyboard stays in the window
  }

  // F1 (Hilfe > Anleitung) opens the HTML guide beside the program in the system's browser, else tells where
  // it is to be found.
  void guideOnF1() {
    const QString Guide = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("anleitung.html"));
    const bool Made = !QFile::exists(Guide);
    if (Made) QVERIFY(WriteAll(Guide, "<html><body>Anleitung</body></html>"));
    ShowWindow();
    QTest::keyClick(FForm.get(), Qt::Key_F1);
    QCOMPARE(FShell->OpenedUrls, QList<QUrl>{QUrl::fromLocalFile(Guide)});
    FShell->OpenUrlResult = false;
    QTest::keyClick(FForm.get(), Qt::Key_F1);
    QCOMPARE(FShell->Informations.size(), 1);
    QVERIFY(FShell->Informations[0].endsWith(QDir::toNativeSeparators(Guide)));
    if (!Made) return;
    QVERIFY(QFile::remove(Guide));
    QTest::keyClick(FForm.get(), Qt::Key_F1);
    QCOMPARE(FShell->Informations.size(), 2);
    QVERIFY(FShell->Informations[1].startsWith(QStringLiteral("Die Anleitung wurde nicht gefunden.")));
    QCOMPARE(GuideCandidates(QStringLiteral("/usr/lib/tandor_eeb")),
             (QStringList{QStringLiteral("/usr/lib/tandor_eeb/anleitung.html"),
                          QStringLiteral("/usr/lib/share/doc/tandor_eeb/anleitung.html"),
                          QStringLiteral("/usr/share/doc/tandor-eeb/anleitung.html")}));
  }
};

}  // namespace eeb

// Provides main() with a QApplication and runs the private slots as tests. The .moc file included
// after it is needed because the class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(eeb::TMainFormTest)
#include "test_main_form.moc"
