// The window with Qt's real file dialogs and message boxes, driven from a timer while they are modal.
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/main.h"
#include "app/uDateField.h"
#include "app/uSettings.h"
#include "app/uUiShell.h"

// Stops the test at the first click whose dialogs were not as expected.
#define DIALOGS_AS_EXPECTED() \
  QVERIFY2(FDriver->Failures.isEmpty(), qPrintable(FDriver->Failures.join(QStringLiteral(" | "))))

namespace eeb {

namespace {

const QString RequestSample =
    QStringLiteral(EEB_TESTDATA_DIR "/samples/synthetisch_0005005_v3_6_2_eeb_angefordert.xml");

QString WithoutMnemonic(QString S) { return S.remove(u'&'); }

// Hands each modal widget that appears to the next prepared handler. A handler must close its
// widget; a modal widget nobody expected is recorded and closed, so a fault cannot hang the test.
class TModalDriver : public QObject {
public:
  using THandler = std::function<void(QWidget*)>;
  QStringList Failures;

  TModalDriver() {
    connect(&FTimer, &QTimer::timeout, this, &TModalDriver::Tick);
    FTimer.start(10);
  }
  void Expect(THandler AHandler) { FHandlers.append(std::move(AHandler)); }
  bool AllHandled() const { return FHandlers.isEmpty(); }
  void Check(bool ACondition, const QString& AWhat) {
    if (!ACondition) Failures.append(AWhat);
  }

private:
  QTimer FTimer;
  QList<THandler> FHandlers;
  QPointer<QWidget> FCurrent;
  QElapsedTimer FSince;

  void Tick() {
    QWidget* W = QApplication::activeModalWidget();
    if (W == nullptr || !W->isVisible()) return;
    if (W == FCurrent) {
      // Its handler left it open: end it, or the click that opened it would never return.
      if (FSince.elapsed() > 5000) {
        Failures.append(QStringLiteral("still open: ") + W->windowTitle());
        Dismiss(W);
      }
      return;
    }
    FCurrent = W;
    FSince.start();
    // No dialog is larger than the screen (the offscreen screen is 800 x 600).
    if (const QScreen* Screen = W->screen()) {
      const QSize Free = Screen->availableGeometry().size();
      const QSize Size = W->frameGeometry().size();
      if (Size.width() > Free.width() || Size.height() > Free.height())
        Failures.append(QStringLiteral("larger than the screen: ") + W->windowTitle());
    }
    if (FHandlers.isEmpty()) {
      Failures.append(QStringLiteral("unexpected ") + QString::fromLatin1(W->metaObject()->className()) + u' ' +
                      W->windowTitle());
      Dismiss(W);
      return;
    }
    // Not from inside the timer's slot: Qt does not fire a timer again while its slot runs, and
    // the handler may open the next modal widget.
    QMetaObject::invokeMethod(
        this,
        [Handler = FHandlers.takeFirst(), Target = QPointer<QWidget>(W)] {
          if (Target) Handler(Target);
        },
        Qt::QueuedConnection);
  }

  static void Dismiss(QWidget* W) {
    if (auto* D = qobject_cast<QDialog*>(W))
      D->done(QDialog::Rejected);
    else
      W->close();
  }
};

// Types keys one after another, a fixed time apart, each to the control that has the keyboard when its turn
// comes, as the window system routes them: to the open modal dialog, else to the active window, else to
// AMain, and there to the control that has (or last had) the keyboard. Keys typed while a dialog opens or
// closes wait their turn and go where the keyboard is then. Each key is sent from a queued call, not from
// the timer's slot, so that a key that opens a dialog does not stop the keys after it.
class TTypist : public QObject {
public:
  TTypist(QWidget& AMain, int APeriodMs) : FMain(AMain) {
    connect(&FTimer, &QTimer::timeout, this, &TTypist::Tick);
    FTimer.start(APeriodMs);
  }
  void Press(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) { FKeys.append({AKey, AModifiers, {}}); }
  void Type(const QString& AText) {
    for (const QChar C : AText) FKeys.append({Qt::Key_unknown, Qt::NoModifier, QString(C)});
  }
  bool Done() const { return FKeys.isEmpty() && FSent == FProcessed; }
  QStringList Lost;  // keys that found no control with the keyboard in their window

private:
  struct TKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
  };
  QWidget& FMain;
  QTimer FTimer;
  QList<TKey> FKeys;
  int FSent = 0, FProcessed = 0;

  void Tick() {
    if (FKeys.isEmpty()) return;
    ++FSent;
    QMetaObject::invokeMethod(
        this,
        [this, K = FKeys.takeFirst()] {
          QWidget* Window = QApplication::activeModalWidget();
          if (Window == nullptr) Window = QApplication::activeWindow();
          if (Window == nullptr) Window = &FMain;
          QWidget* Target = Window->focusWidget();
          if (Target == nullptr) {
            Lost << (K.Text.isEmpty() ? QKeySequence(K.Key | K.Modifiers).toString() : K.Text);
          } else if (K.Text.isEmpty()) {
            QTest::keyClick(Target, K.Key, K.Modifiers);
          } else {
            QTest::keyClicks(Target, K.Text);
          }
          ++FProcessed;
        },
        Qt::QueuedConnection);
  }
};

QByteArray ReadAll(const QString& AFile) {
  QFile F(AFile);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

}  // namespace

class TRealDialogsTest : public QObject {
  Q_OBJECT

  TModalDriver* FDriver = nullptr;

  // AWidget as the kind of modal widget expected; else the fault is recorded, the widget closed, null returned.
  template <class T>
  T* As(QWidget* AWidget, const char* AKind) {
    auto* R = qobject_cast<T*>(AWidget);
    if (R == nullptr) {
      FDriver->Check(false, QStringLiteral("no %1: ").arg(QString::fromLatin1(AKind)) + AWidget->windowTitle());
      AWidget->close();
    }
    return R;
  }

  // Checks a file dialog's set-up, then types APath and presses the accept button (or Cancel).
  void ExpectFileDialog(QFileDialog::AcceptMode AMode, const QString& ATitle, const QStringList& AFilters,
                        const QString& ADefaultName, const QString& AAcceptText, const QString& APath) {
    FDriver->Expect([=, this](QWidget* W) {
      TModalDriver& C = *FDriver;
      auto* D = As<QFileDialog>(W, "file dialog");
      if (D == nullptr) return;
      C.Check(D->windowTitle() == ATitle, QStringLiteral("title ") + D->windowTitle());
      C.Check(D->acceptMode() == AMode, QStringLiteral("accept mode"));
      C.Check(D->nameFilters() == AFilters, QStringLiteral("filters ") + D->nameFilters().join(u'|'));
      C.Check(D->selectedNameFilter() == AFilters.first(), QStringLiteral("selected ") + D->selectedNameFilter());
      C.Check(D->defaultSuffix().isEmpty(), QStringLiteral("default suffix"));
      if (AMode == QFileDialog::AcceptSave)
        C.Check(D->testOption(QFileDialog::DontConfirmOverwrite), QStringLiteral("dialog warns on its own"));
      else
        C.Check(D->fileMode() == QFileDialog::ExistingFile, QStringLiteral("file mode"));
      auto* Edit = D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* Buttons = D->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      if (Edit == nullptr || Buttons == nullptr) {
        C.Check(false, QStringLiteral("not Qt's own file dialog"));
        D->reject();
        return;
      }
      C.Check(Edit->text() == ADefaultName, QStringLiteral("default name ") + Edit->text());
      QPushButton* Accept =
          Buttons->button(AMode == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open);
      QPushButton* Cancel = Buttons->button(QDialogButtonBox::Cancel);
      C.Check(Accept && WithoutMnemonic(Accept->text()) == AAcceptText, QStringLiteral("accept button"));
      C.Check(Cancel && WithoutMnemonic(Cancel->text()) == QStringLiteral("Abbrechen"), QStringLiteral("cancel"));
      if (APath.isEmpty()) {
        if (Cancel) Cancel->click();
        return;
      }
      Edit->setText(APath);
      if (Accept && Accept->isEnabled())
        Accept->click();
      else
        D->reject();
    });
  }

  // The program's own two file dialogs, with their titles, filters and default names.
  void ExpectOpenDialog(const QString& APath) {
    ExpectFileDialog(QFileDialog::AcceptOpen, QStringLiteral("Eingehende XJustiz-Datei auswählen"),
                     {QStringLiteral("XML-Dateien (*.xml)"), QStringLiteral("Alle Dateien (*)")}, QString(),
                     QStringLiteral("Öffnen"), APath);
  }
  void ExpectSaveDialog(const QString& APath) {
    ExpectFileDialog(
        QFileDialog::AcceptSave, QStringLiteral("Rücklaufendes eEB speichern"),
        {QStringLiteral("XJustiz-Nachricht (xjustiz_nachricht.xml)"), QStringLiteral("XML-Dateien (*.xml)")},
        QStringLiteral("xjustiz_nachricht.xml"), QStringLiteral("Speichern"), APath);
  }

  // Checks a message box; presses AButton, or Enter when AButton is NoButton (answers with the default).
  void ExpectBox(const QString& ACaption, QMessageBox::Icon AIcon, const QString& AText,
                 const QList<std::pair<QMessageBox::StandardButton, QString>>& AButtons,
                 QMessageBox::StandardButton ADefault, QMessageBox::StandardButton APress) {
    FDriver->Expect([=, this](QWidget* W) {
      TModalDriver& C = *FDriver;
      auto* B = As<QMessageBox>(W, "message box");
      if (B == nullptr) return;
      C.Check(B->windowTitle() == ACaption, QStringLiteral("caption ") + B->windowTitle());
      // Wide enough that the frame shows the caption whole beside its buttons (the About box's "Tandor eEB" was
      // cut).
      C.Check(B->width() >= B->fontMetrics().horizontalAdvance(ACaption) + 160,
              QStringLiteral("too narrow for its caption: ") + ACaption);
      C.Check(B->icon() == AIcon, QStringLiteral("icon of ") + ACaption);
      C.Check(B->text() == AText, QStringLiteral("text ") + B->text());
      C.Check(B->buttons().size() == AButtons.size(), QStringLiteral("button count of ") + ACaption);
      for (const auto& [Which, Text] : AButtons) {
        QAbstractButton* Button = B->button(Which);
        C.Check(Button && WithoutMnemonic(Button->text()) == Text, QStringLiteral("button ") + Text);
      }
      if (ADefault != QMessageBox::NoButton)
        C.Check(B->defaultButton() == B->button(ADefault), QStringLiteral("default button of ") + ACaption);
      if (APress == QMessageBox::NoButton)
        QTest::keyClick(B, Qt::Key_Return);
      else if (QAbstractButton* Button = B->button(APress))
        Button->click();
      else
        B->close();
    });
  }

  void ExpectQuestion(const QString& AText, QMessageBox::StandardButton APress,
                      QMessageBox::StandardButton ADefault = QMessageBox::Yes) {
    ExpectBox(QStringLiteral("Bitte bestätigen"), QMessageBox::Question, AText,
              {{QMessageBox::Yes, QStringLiteral("Ja")}, {QMessageBox::No, QStringLiteral("Nein")}}, ADefault, APress);
  }

  // The box after a confirmation dated today, naming both files written: news, no question. Enter closes it
  // ("Schließen" is the default), so a habitual Enter opens no file manager.
  void ExpectCreated(const QString& AXml, const QString& APdf) {
    const QString Text = QStringLiteral(
                             "Sie haben den Empfang zum %1 bestätigt.\n\nGespeicherte Dateien:\n%2\n%3\n\n"
                             "Senden Sie die Datei xjustiz_nachricht.xml als einzigen Anhang an das Gericht.")
                             .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")), AXml, APdf);
    FDriver->Expect([this, Text](QWidget* W) {
      TModalDriver& C = *FDriver;
      auto* B = As<QMessageBox>(W, "message box");
      if (B == nullptr) return;
      C.Check(B->windowTitle() == QStringLiteral("Tandor eEB"), QStringLiteral("caption ") + B->windowTitle());
      C.Check(B->icon() == QMessageBox::Information, QStringLiteral("icon of the success box"));
      C.Check(B->text() == Text, QStringLiteral("text ") + B->text());
      QStringList Buttons;
      for (QAbstractButton* Button : B->buttons()) Buttons << WithoutMnemonic(Button->text());
      Buttons.sort();
      C.Check(Buttons == QStringList({QStringLiteral("Ordner öffnen"), QStringLiteral("Schließen")}),
              QStringLiteral("buttons ") + Buttons.join(u','));
      C.Check(B->defaultButton() && WithoutMnemonic(B->defaultButton()->text()) == QStringLiteral("Schließen"),
              QStringLiteral("default of the success box"));
      C.Check(B->width() >= B->fontMetrics().horizontalAdvance(B->windowTitle()) + 160,
              QStringLiteral("too narrow for its caption"));
      QTest::keyClick(B, Qt::Key_Return);
    });
  }

  // The question before files are overwritten, naming them.
  void ExpectReplacing(const QStringList& AFiles, QMessageBox::StandardButton APress) {
    ExpectQuestion((AFiles.size() == 1 ? QStringLiteral("Diese Datei gibt es bereits; sie wird überschrieben:\n")
                                       : QStringLiteral("Diese Dateien gibt es bereits; sie werden überschrieben:\n")) +
                       AFiles.join(u'\n') + QStringLiteral("\n\nTrotzdem speichern?"),
                   APress);
  }

  // Checks the folder a file dialog opens in, then cancels it.
  void ExpectFileDialogIn(const QString& AFolder) {
    FDriver->Expect([=, this](QWidget* W) {
      auto* D = qobject_cast<QFileDialog*>(W);
      FDriver->Check(D != nullptr && D->directory().absolutePath() == AFolder,
                     QStringLiteral("folder ") + (D ? D->directory().absolutePath() : W->windowTitle()));
      if (D)
        D->reject();
      else
        W->close();
    });
  }

  // Checks that the save dialog opens in AFolder with the court's name filled in; then presses Enter in the
  // name field when AKeys is "Enter", else cancels.
  void ExpectSaveDialogIn(const QString& AFolder, const QString& AKeys) {
    FDriver->Expect([=, this](QWidget* W) {
      auto* D = qobject_cast<QFileDialog*>(W);
      auto* Edit = D ? D->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
      FDriver->Check(D && QDir(D->directory()).absolutePath() == QDir(AFolder).absolutePath(),
                     QStringLiteral("folder ") + (D ? D->directory().absolutePath() : W->windowTitle()));
      FDriver->Check(Edit && Edit->text() == QStringLiteral("xjustiz_nachricht.xml"), QStringLiteral("name"));
      if (Edit && AKeys == QStringLiteral("Enter"))
        QTest::keyClick(Edit, Qt::Key_Return);
      else if (D)
        D->reject();
      else
        W->close();
    });
  }

  // A copy of the sample request in AWork, so that nothing is made beside the sample itself.
  static QString CopyInto(const QTemporaryDir& AWork, const QString& AName) {
    const QString Copy = AWork.filePath(AName);
    return QFile::copy(RequestSample, Copy) ? Copy : QString();
  }

  void ExpectError(const QString& AText) {
    ExpectBox(QStringLiteral("Fehler"), QMessageBox::Critical, AText, {{QMessageBox::Ok, QStringLiteral("OK")}},
              QMessageBox::NoButton, QMessageBox::Ok);
  }

  void Finish() {
    QVERIFY2(FDriver->Failures.isEmpty(), qPrintable(FDriver->Failures.join(QStringLiteral(" | "))));
    QVERIFY2(FDriver->AllHandled(), "a dialog the test waited for did not appear");
  }

  // From now on answers go into a new, empty register: answering one message again is then not asked about.
  void ForgetEarlierAnswers() {
    FRegister = std::make_unique<QTemporaryDir>();
    qputenv("TANDOR_EEB_REGISTER", FRegister->filePath(QStringLiteral("antworten.sqlite")).toUtf8());
  }

  QTemporaryDir FSettings;                   // the remembered folders go here, not into the user's settings
  QTemporaryDir FHome;                       // the desktop's folders (Downloads) as the test sets them
  std::unique_ptr<QTemporaryDir> FRegister;  // each test's answers, in a register empty at its start

private slots:
  void initTestCase() {
    QVERIFY2(InstallGermanTranslation(*qApp), "qt6-translations-l10n is missing");
    QVERIFY(FSettings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Tandor"));
    // The user's folders are named in XDG_CONFIG_HOME/user-dirs.dirs; a Downloads folder of the test's own.
    QVERIFY(FHome.isValid());
    QFile Dirs(FHome.filePath(QStringLiteral("user-dirs.dirs")));
    QVERIFY(Dirs.open(QIODevice::WriteOnly));
    Dirs.write("XDG_DOWNLOAD_DIR=\"" + FHome.filePath(QStringLiteral("Downloads")).toUtf8() + "\"\n");
    Dirs.close();
    qputenv("XDG_CONFIG_HOME", FHome.path().toUtf8());
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
             FHome.filePath(QStringLiteral("Downloads")));
  }
  void init() {
    ForgetEarlierAnswers();
    FDriver = new TModalDriver;
  }
  void cleanup() {
    delete FDriver;
    FDriver = nullptr;
  }

  void wholeRunThroughRealDialogs() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    const QString Output = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    {
      QFile Old(Output);
      QVERIFY(Old.open(QIODevice::WriteOnly) && Old.write("old") == 3);
    }

    const QString Input = CopyInto(Work, QStringLiteral("eingang.xml"));
    TQtUiShell Shell(false);
    TMainForm Form(Shell);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));

    // No input yet: the error box, and no save dialog.
    ExpectError(QStringLiteral("Bitte zuerst die eingehende XJustiz-Datei auswählen."));
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();

    // Open dialog: once cancelled, then the request chosen.
    ExpectOpenDialog(QString());
    Form.SelectInputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(Form.InputFile().isEmpty());
    ExpectOpenDialog(Input);
    Form.SelectInputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QCOMPARE(Form.InputFile(), Input);
    QCOMPARE(Form.InputPathLabel->text(), Input);

    // Save dialog onto an existing file, overwrite refused.
    ExpectSaveDialog(Output);
    ExpectReplacing({Output}, QMessageBox::No);
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(Form.OutputPathLabel->text().isEmpty());
    QCOMPARE(ReadAll(Output), QByteArray("old"));

    // Again: Enter answers Yes, the files are written, the folder is not opened.
    ExpectSaveDialog(Output);
    ExpectReplacing({Output}, QMessageBox::NoButton);
    ExpectCreated(Output, Work.filePath(QStringLiteral("xjustiz_nachricht.pdf")));
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QCOMPARE(Form.OutputPathLabel->text(), Output);
    QVERIFY(ReadAll(Output).startsWith("\xEF\xBB\xBF<?xml"));
    QVERIFY(ReadAll(Work.filePath(QStringLiteral("xjustiz_nachricht.pdf"))).startsWith("%PDF-"));

    // A receipt date in the future, typed: Enter answers the question No, nothing is written.
    ForgetEarlierAnswers();
    const QByteArray Written = ReadAll(Output);
    const QString Tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    QTest::mouseClick(Form.DateEdit1, Qt::LeftButton);
    QTest::keyClick(Form.DateEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Form.DateEdit1, Tomorrow);
    const QString Later = Work.filePath(QStringLiteral("zukunft/xjustiz_nachricht.xml"));
    ExpectSaveDialog(Later);
    ExpectQuestion(QStringLiteral("Den Ordner %1 gibt es nicht. Soll er angelegt werden?")
                       .arg(Work.filePath(QStringLiteral("zukunft"))),
                   QMessageBox::Yes, QMessageBox::No);
    ExpectQuestion(QStringLiteral("Das Empfangsdatum %1 liegt in der Zukunft. Trotzdem erstellen?").arg(Tomorrow),
                   QMessageBox::NoButton, QMessageBox::No);
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(!QFileInfo::exists(QFileInfo(Later).path()));
    QCOMPARE(Form.OutputPathLabel->text(), Output);
    QCOMPARE(ReadAll(Output), Written);

    // The details: every document in a table, closed with Escape.
    FDriver->Expect([this](QWidget* W) {
      auto* Table = W->findChild<QTableWidget*>();
      FDriver->Check(W->windowTitle() == QStringLiteral("Details der Nachricht des Gerichts"),
                     QStringLiteral("details title ") + W->windowTitle());
      FDriver->Check(Table && Table->rowCount() == 1 && Table->item(0, 1) &&
                         Table->item(0, 1)->text() == QStringLiteral("Verfügung vom 14.03.2024"),
                     QStringLiteral("details table"));
      FDriver->Check(Table && Table->editTriggers() == QAbstractItemView::NoEditTriggers,
                     QStringLiteral("details editable"));
      QTest::keyClick(W, Qt::Key_Escape);
    });
    Form.RequestDetailsButton->click();
    DIALOGS_AS_EXPECTED();

    // A refusal with "Sonstige": Enter answers the warning with its default, No, and nothing is written.
    const QByteArray Confirmation = ReadAll(Output);
    Form.RejectRadioButton->click();
    Form.ReasonComboBox->setCurrentIndex(3);
    Form.ReasonMemo->setPlainText(QStringLiteral("Anhang fehlt"));
    ExpectSaveDialog(Output);
    ExpectReplacing({Output, Work.filePath(QStringLiteral("xjustiz_nachricht.pdf"))}, QMessageBox::NoButton);
    ExpectQuestion(QStringLiteral("Der Ablehnungsgrund „Sonstige“ ist in der XJustiz-Codeliste nicht vorgesehen (Code "
                                  "4). Das Gericht kann eine solche Ablehnung möglicherweise nicht automatisch "
                                  "verarbeiten. Wählen Sie nach Möglichkeit einen der drei anderen Gründe und "
                                  "erläutern Sie ihn im Textfeld.\n\nTrotzdem mit „Sonstige“ erstellen?"),
                   QMessageBox::NoButton, QMessageBox::No);
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QCOMPARE(ReadAll(Output), Confirmation);

    // A court's message that asks for no eEB: an information box, and the request stays.
    ExpectBox(QStringLiteral("Tandor eEB"), QMessageBox::Information,
              QStringLiteral("Für diese Nachricht ist kein elektronisches Empfangsbekenntnis angefordert.\n\n"
                             "Sie müssen darauf mit diesem Programm nichts beantworten."),
              {{QMessageBox::Ok, QStringLiteral("OK")}}, QMessageBox::NoButton, QMessageBox::Ok);
    Form.ChooseInputFile(QStringLiteral(EEB_TESTDATA_DIR "/samples/xjustiz_nachricht_kein_eeb_v3_2.xml"));
    DIALOGS_AS_EXPECTED();
    QCOMPARE(Form.InputFile(), Input);

    // The About box: the program's name as caption, two lines, no icon.
    ExpectBox(QStringLiteral("Tandor eEB"), QMessageBox::NoIcon, QStringLiteral("Tandor eEB Edition\nVersion 1.0.2"),
              {{QMessageBox::Ok, QStringLiteral("OK")}}, QMessageBox::NoButton, QMessageBox::Ok);
    Form.MenuItem6->trigger();
    DIALOGS_AS_EXPECTED();

    Finish();
  }

  // A clerk answers one message after another with Enter alone: the save dialog offers each message a folder
  // of its own beside its file, named by the court's file number and the message id, so no answer lands in
  // another's folder and nothing is typed. Cancelling leaves no folder behind.
  void eachMessageIntoAFolderOfItsOwn() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    const QString First = CopyInto(Work, QStringLiteral("erste.xml"));
    const QString Second = Work.filePath(QStringLiteral("zweite.xml"));
    {
      QFile File(Second);
      QVERIFY(File.open(QIODevice::WriteOnly));
      File.write(ReadAll(RequestSample)
                     .replace("a0512833-9ead-42ff-849b-e26839529acb", "b7d0c1e2-3f45-4a67-8b9c-0d1e2f3a4b5c")
                     .replace("1 C 23/24", "7 C 5/26"));
    }
    TQtUiShell Shell(false);
    TMainForm Form(Shell);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));

    Form.ChooseInputFile(First);
    const QString FirstFolder = Work.filePath(QStringLiteral("1_C_23_24_a0512833"));
    ExpectSaveDialogIn(FirstFolder, QString());  // cancelled
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(!QFileInfo::exists(FirstFolder));
    // Chosen, but the question about "Sonstige" answered No: no empty folder either.
    Form.RejectRadioButton->click();
    Form.ReasonComboBox->setCurrentIndex(3);
    Form.ReasonMemo->setPlainText(QStringLiteral("Anhang fehlt"));
    ExpectSaveDialogIn(FirstFolder, QStringLiteral("Enter"));
    FDriver->Expect([](QWidget* W) { QTest::keyClick(W, Qt::Key_Return); });  // "Nein", the default
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(!QFileInfo::exists(FirstFolder));
    Form.ConfirmRadioButton->click();

    struct TAnswer {
      QString Input, Folder;
    };
    const TAnswer Answers[] = {{First, FirstFolder}, {Second, Work.filePath(QStringLiteral("7_C_5_26_b7d0c1e2"))}};
    for (const TAnswer& A : Answers) {
      Form.ChooseInputFile(A.Input);
      const QString Xml = QDir(A.Folder).filePath(QStringLiteral("xjustiz_nachricht.xml"));
      ExpectSaveDialogIn(A.Folder, QStringLiteral("Enter"));
      ExpectCreated(Xml, QDir(A.Folder).filePath(QStringLiteral("xjustiz_nachricht.pdf")));
      QVERIFY(QTest::qWaitForWindowActive(&Form));
      QTest::keyClick(&Form, Qt::Key_W, Qt::AltModifier);
      QTRY_VERIFY(FDriver->AllHandled());
      QTRY_COMPARE(Form.OutputXmlFile(), Xml);
      DIALOGS_AS_EXPECTED();
      QVERIFY(
          ReadAll(Xml).contains(ReadAll(A.Input).mid(ReadAll(A.Input).indexOf("<tns:eigeneNachrichtenID>") + 25, 36)));
    }
    Finish();
  }

  // A clerk answers five requests in a row with the keyboard alone, at 10 ms a key, as text expanders type:
  // Alt+A, the file's path, Enter; the decision (Alt+L, Alt+G, the arrow keys, Alt+N and the text; or three
  // Tabs to the date); Alt+W, Enter in the save dialog, which proposes the message's own folder; Enter on the
  // success box. No folder is typed, every key lands where it was meant, and each answer is in its folder.
  void fiveRequestsInARowByKeyboard() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    constexpr int Requests = 5;
    constexpr int KeyPeriodMs = 10;
    constexpr int KeysTimeoutMs = 30000;
    const QDate Today = QDate::currentDate();
    QStringList Inputs, Folders;
    for (int I = 1; I <= Requests; ++I) {
      const QByteArray N = QByteArray::number(I);
      const QString Input = Work.filePath(QStringLiteral("anforderung_%1.xml").arg(I));
      QFile File(Input);
      QVERIFY(File.open(QIODevice::WriteOnly));
      File.write(ReadAll(RequestSample)
                     .replace("a0512833-9ead-42ff-849b-e26839529acb", "a051283" + N + "-9ead-42ff-849b-e26839529acb")
                     .replace("1 C 23/24", N + " C 23/24"));
      Inputs << Input;
      Folders << Work.filePath(QStringLiteral("%1_C_23_24_a051283%1").arg(I));
    }
    // No driver: the keys answer every dialog. A dialog they leave open is closed after a while, so that a
    // fault cannot hang the test.
    delete FDriver;
    FDriver = nullptr;
    QTimer Watchdog;
    Watchdog.setSingleShot(true);
    bool LeftOpen = false;
    connect(&Watchdog, &QTimer::timeout, this, [&LeftOpen] {
      for (QWidget* W = QApplication::activeModalWidget(); W != nullptr; W = QApplication::activeModalWidget()) {
        LeftOpen = true;
        if (auto* D = qobject_cast<QDialog*>(W))
          D->reject();
        else
          W->close();
        QCoreApplication::processEvents();
      }
    });
    Watchdog.start(KeysTimeoutMs);
    TQtUiShell Shell(false);
    TMainForm Form(Shell);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));

    TTypist Keys(Form, KeyPeriodMs);
    for (int I = 0; I < Requests; ++I) {
      Keys.Press(Qt::Key_A, Qt::AltModifier);
      Keys.Type(Inputs[I]);
      Keys.Press(Qt::Key_Return);
      if (I == 1) {  // a refusal: certificate check failed, with a text
        Keys.Press(Qt::Key_L, Qt::AltModifier);
        Keys.Press(Qt::Key_G, Qt::AltModifier);
        Keys.Press(Qt::Key_Down);
        Keys.Press(Qt::Key_Down);
        Keys.Press(Qt::Key_N, Qt::AltModifier);
        Keys.Type(QStringLiteral("Signatur ungueltig"));
      }
      if (I == 3) {  // the date, three Tabs after the file was read
        for (int T = 0; T < 3; ++T) Keys.Press(Qt::Key_Tab);
        Keys.Press(Qt::Key_A, Qt::ControlModifier);
        Keys.Type(Today.addDays(-1).toString(QStringLiteral("dd.MM.yyyy")));
      }
      Keys.Press(Qt::Key_W, Qt::AltModifier);
      Keys.Press(Qt::Key_Return);  // the save dialog, in the proposed folder
      Keys.Press(Qt::Key_Return);  // the success box: "Schließen"
    }
    QTRY_VERIFY_WITH_TIMEOUT(Keys.Done() && QApplication::activeModalWidget() == nullptr, KeysTimeoutMs);
    QVERIFY(!LeftOpen);
    QVERIFY2(Keys.Lost.isEmpty(), qPrintable(Keys.Lost.join(u' ')));

    for (int I = 0; I < Requests; ++I) {
      const QByteArray Answer = ReadAll(QDir(Folders[I]).filePath(QStringLiteral("xjustiz_nachricht.xml")));
      QVERIFY2(Answer.contains("a051283" + QByteArray::number(I + 1) + "-9ead"), qPrintable(Folders[I]));
      QVERIFY(QFile::exists(QDir(Folders[I]).filePath(QStringLiteral("xjustiz_nachricht.pdf"))));
      QCOMPARE(Answer.contains("<code>3</code>"), I == 1);
      if (I == 1) QVERIFY(Answer.contains("Signatur ungueltig"));
      if (I == 3) QVERIFY(Answer.contains(Today.addDays(-1).toString(Qt::ISODate).toUtf8()));
    }
    QCOMPARE(Form.OutputXmlFile(), QDir(Folders.last()).filePath(QStringLiteral("xjustiz_nachricht.xml")));
    QCOMPARE(QDir(Work.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             Folders.replaceInStrings(Work.path() + u'/', QString()));
  }

  // Datei > Einstellungen …: the answers folder typed with the keyboard (Alt+A into the field), Enter keeps
  // it; the next save dialog proposes the answer's own folder inside it. Escape changes nothing.
  void settingsDialogSetsTheAnswersFolder() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    const QString Answers = Work.filePath(QStringLiteral("Antworten"));
    QVERIFY(QDir().mkpath(Answers));
    TQtUiShell Shell(false);
    TMainForm Form(Shell);
    Form.show();
    QVERIFY(QTest::qWaitForWindowActive(&Form));
    const auto Settings = [this](const QString& ATyped, Qt::Key AEnd) {
      FDriver->Expect([=, this](QWidget* W) {
        auto* Edit = W->findChild<QLineEdit*>(QStringLiteral("AnswersFolderEdit"));
        FDriver->Check(W->windowTitle() == QStringLiteral("Einstellungen"),
                       QStringLiteral("title ") + W->windowTitle());
        FDriver->Check(Edit != nullptr && Edit->accessibleName() == QStringLiteral("Antwortordner"),
                       QStringLiteral("no answers folder"));
        if (Edit == nullptr) {
          W->close();
          return;
        }
        QTest::keyClick(W, Qt::Key_A, Qt::AltModifier);
        FDriver->Check(Edit->hasFocus(), QStringLiteral("Alt+A does not reach the field"));
        QTest::keyClick(Edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Edit, ATyped);
        QTest::keyClick(Edit, AEnd);
      });
    };
    Settings(Answers, Qt::Key_Return);
    Form.MenuItem7->trigger();
    DIALOGS_AS_EXPECTED();
    Settings(Work.path(), Qt::Key_Escape);
    Form.MenuItem7->trigger();
    DIALOGS_AS_EXPECTED();

    Form.ChooseInputFile(CopyInto(Work, QStringLiteral("eingang.xml")));
    ExpectSaveDialogIn(QDir(Answers).filePath(QStringLiteral("1_C_23_24_a0512833")), QString());
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(!QFileInfo::exists(QDir(Answers).filePath(QStringLiteral("1_C_23_24_a0512833"))));  // cancelled
    QSettings().remove(QStringLiteral("Antworten"));
    Finish();
  }

  // A court's message where the answer would go is asked about on its own, "Nein" by default: Enter keeps
  // it; only "Ja" clicked replaces it.
  void courtsMessageAtTheOutputIsKeptUnlessApproved() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    const QString Xml = Work.filePath(QStringLiteral("xjustiz_nachricht.xml"));
    const QByteArray Court =
        ReadAll(RequestSample)
            .replace("a0512833-9ead-42ff-849b-e26839529acb", "b7d0c1e2-3f45-4a67-8b9c-0d1e2f3a4b5c")
            .replace("1 C 23/24", "7 C 5/26");
    {
      QFile File(Xml);
      QVERIFY(File.open(QIODevice::WriteOnly));
      File.write(Court);
    }
    const QString Asked = QStringLiteral(
                              "Achtung: %1 ist eine Nachricht des Gerichts (Aktenzeichen 7 C 5/26), keine Antwort. "
                              "Wird sie ersetzt, ist sie verloren. Trotzdem ersetzen?")
                              .arg(Xml);
    TQtUiShell Shell(false);
    TMainForm Form(Shell);
    Form.ChooseInputFile(RequestSample);
    ExpectSaveDialog(Xml);
    ExpectQuestion(Asked, QMessageBox::NoButton, QMessageBox::No);
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QCOMPARE(ReadAll(Xml), Court);
    QVERIFY(Form.OutputPathLabel->text().isEmpty());

    ExpectSaveDialog(Xml);
    ExpectQuestion(Asked, QMessageBox::Yes, QMessageBox::No);
    ExpectCreated(Xml, Work.filePath(QStringLiteral("xjustiz_nachricht.pdf")));
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(ReadAll(Xml).contains("<tns:fremdeNachrichtenID>a0512833-9ead-42ff-849b-e26839529acb<"));
    Finish();
  }

  // The open dialog starts in the Downloads folder on first use, later where the user last chose a file,
  // also after a restart.
  void openDialogStartsInDownloadsThenRemembers() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    const QString Downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir().mkpath(Downloads));
    QSettings().remove(QStringLiteral("Dialoge"));
    {
      TQtUiShell Shell(false);
      TMainForm Form(Shell);
      ExpectFileDialogIn(QFileInfo(Downloads).absoluteFilePath());
      Form.SelectInputFileButton->click();
      DIALOGS_AS_EXPECTED();
      ExpectOpenDialog(CopyInto(Work, QStringLiteral("eingang.xml")));
      Form.SelectInputFileButton->click();
      DIALOGS_AS_EXPECTED();
    }
    TQtUiShell Shell(false);
    TMainForm Form(Shell);
    ExpectFileDialogIn(Work.path());
    Form.SelectInputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(QFile::exists(FSettings.filePath(QStringLiteral("Tandor"))));  // kept in the test's folder

    Finish();
  }

  // An error of the service reaches the same box, with the full stop added where due.
  // The register's place as typed: a file made absolute, a server's address kept as it is.
  void settingsKeepTheRegistersPlaceAsTyped() {
    const QString Server = QStringLiteral("postgresql://sekretariat@db.kanzlei.local/eeb?sslmode=verify-full");
    const QString File = QDir::current().filePath(QStringLiteral("register/antworten.sqlite"));
    for (const auto& [Typed, Kept] :
         {std::pair{Server, Server}, std::pair{QStringLiteral("register/antworten.sqlite"), File}}) {
      TQtUiShell Shell(false);
      TWindowSettings Settings;
      FDriver->Expect([this, Typed = Typed](QWidget* W) {
        auto* Edit = W->findChild<QLineEdit*>(QStringLiteral("RegisterFileEdit"));
        FDriver->Check(Edit != nullptr, QStringLiteral("no field for the register"));
        if (Edit == nullptr) {
          W->close();
          return;
        }
        Edit->setFocus();
        QTest::keyClicks(Edit, Typed);
        QTest::keyClick(Edit, Qt::Key_Return);
      });
      QVERIFY(Shell.EditSettings(nullptr, Settings));
      DIALOGS_AS_EXPECTED();
      QCOMPARE(Settings.RegisterFile, Kept);
    }
  }

  void serviceErrorInTheErrorBox() {
    QTemporaryDir Work;
    QVERIFY(Work.isValid());
    QFile Blocker(Work.filePath(QStringLiteral("blocker")));
    QVERIFY(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QString Output = Work.filePath(QStringLiteral("blocker/xjustiz_nachricht.xml"));

    // Qt's save dialog refuses a path below a file itself, so this one is answered in its place.
    class TSaveInto : public TQtUiShell {
    public:
      QString Path;
      TSaveInto() : TQtUiShell(false) {}
      QString ChooseSaveFile(QWidget*, const QString&, const QList<TFileFilter>&, const QString&) override {
        return Path;
      }
    };
    TSaveInto SaveShell;
    SaveShell.Path = Output;
    TMainForm Form(SaveShell);
    ExpectFileDialog(QFileDialog::AcceptOpen, QStringLiteral("Eingehende XJustiz-Datei auswählen"),
                     {QStringLiteral("XML-Dateien (*.xml)"), QStringLiteral("Alle Dateien (*)")}, QString(),
                     QStringLiteral("Öffnen"), RequestSample);
    Form.SelectInputFileButton->click();
    DIALOGS_AS_EXPECTED();
    ExpectBox(
        QStringLiteral("Fehler"), QMessageBox::Critical,
        QStringLiteral("Die Datei %1 konnte nicht angelegt werden: Ein Teil des Pfads ist eine Datei, kein Ordner. "
                       "Bitte prüfen Sie den Pfad. (%2)")
            .arg(Output, QString::fromLocal8Bit(std::strerror(ENOTDIR))),
        {{QMessageBox::Ok, QStringLiteral("OK")}}, QMessageBox::NoButton, QMessageBox::Ok);
    Form.SelectOutputFileButton->click();
    DIALOGS_AS_EXPECTED();
    QVERIFY(Form.OutputPathLabel->text().isEmpty());  // nothing was created

    Finish();
  }
};

}  // namespace eeb

QTEST_MAIN(eeb::TRealDialogsTest)
#include "test_real_dialogs.moc"
