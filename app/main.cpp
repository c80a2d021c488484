#include "app/main.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTranslator>
#include <QUrl>

#include "app/uProgram.h"
#include "app/uUiShell.h"
#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBResponseService.h"
#include "eeb/uText.h"
#include "eeb/uVersion.h"

namespace eeb {

TMainForm* MainForm = nullptr;

namespace {

const char* const WebsiteUrl = EEB_WEBSITE_URL;
const char* const AppTitle = "tandor_eeb";

const char* const TextA =
    "Wenn Sie mit \"Mein Justizpostfach\" arbeiten, über das \"i\" neben der Nachricht die Datei "
    "xjustiz_nachricht.xml herunterladen. \r\nAnschließend hier einlesen. Speichern Sie die Datei unter einem "
    "abweichenden Namen, da später eine Datei mit gleichem Namen erstellt wird!";
const char* const TextB =
    "Sie können als nächstes auswählen, ob Sie den Empfang bestätigen oder aber\r\ndas Empfangsbekenntnis ablehnen.";
const char* const TextC =
    "Abschließend erstelen Sie eine Ausgabedatei. Diese muss ebenfalls den Namen xjustiz_nachricht.xml haben.\r\n"
    "Diese Datei muss dann als einziger Dateianhang in einer Nachricht an das Gericht geschickt werden.";

const char* const Reasons[] = {
    "Zustellungsempfänger nicht am Verfahren beteiligt",
    "Inhalt der Sendung unklar oder unvollständig",
    "Zertifikatsprüfung fehlgeschlagen",
    "Sonstige",
};
const char* const ReasonCodes[] = {"1", "2", "3", "4"};
constexpr int OtherReasonIndex = 3;

// Font sizes in pixels: the controls have fixed pixel sizes, so the texts must not grow with the
// desktop's font resolution. Explanatory texts, path labels and radio buttons use 12 and every
// other control 11, the largest sizes at which the reason list, the check boxes and the radio
// buttons show their whole text in DejaVu Sans, Debian's default font.
constexpr int HeadingPixelSize = 14;
constexpr int TextPixelSize = 12;
constexpr int DefaultPixelSize = 11;

std::string ToStd(const QString& S) { return S.toStdString(); }

}  // namespace

QString DerivePdfFileName(const QString& AXmlFile) {
  const qsizetype NameStart = FolderPartOf(AXmlFile).size();
  const qsizetype Dot = AXmlFile.lastIndexOf(u'.');
  if (Dot < NameStart) return AXmlFile + QStringLiteral(".pdf");
  return AXmlFile.left(Dot + 1) + QStringLiteral("pdf");
}

QString FolderPartOf(const QString& AFileName) {
  const qsizetype Sep = std::max(AFileName.lastIndexOf(u'/'), AFileName.lastIndexOf(u'\\'));
  return AFileName.left(Sep + 1);
}

QString ErrorDisplayText(const QString& AMessage) {
  // Sentences ending in "." or ":" stay as they are; the colon counts as an ending too,
  // although its code lies above the full stop's.
  if (AMessage.isEmpty() || AMessage.back().unicode() <= u'.' || AMessage.back() == u':') return AMessage;
  return AMessage + u'.';
}

bool InstallGermanTranslation(QCoreApplication& AApp) {
  auto* Translator = new QTranslator(&AApp);
  if (!Translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete Translator;
    return false;
  }
  return QCoreApplication::installTranslator(Translator);
}

TMainForm::TMainForm(TUiShell& AShell, QWidget* AParent) : QMainWindow(AParent), FShell(AShell) {
  BuildLayout();
  WireEvents();
  FormCreate();
}

void TMainForm::BuildLayout() {
  setWindowTitle(QStringLiteral("Tandor eEB 1.0"));
  setWindowIcon(ProgramIcon());
  setLocale(QLocale(QLocale::German, QLocale::Germany));

  QFont DefaultFont = font();
  DefaultFont.setPixelSize(DefaultPixelSize);
  setFont(DefaultFont);
  QFont HeadingFont = DefaultFont;
  HeadingFont.setPixelSize(HeadingPixelSize);
  HeadingFont.setBold(true);
  QFont TextFont = DefaultFont;
  TextFont.setPixelSize(TextPixelSize);

  MainMenu1 = menuBar();
  MenuItem1 = MainMenu1->addMenu(QStringLiteral("&Datei"));
  MenuItem4 = MenuItem1->addAction(QStringLiteral("&Beenden"));
  MenuItem3 = MainMenu1->addMenu(QStringLiteral("&Hilfe"));
  MenuItem5 = MenuItem3->addAction(QStringLiteral("&Webseite"));
  MenuItem6 = MenuItem3->addAction(QStringLiteral("&Über"));

  auto* Client = new QWidget(this);
  setCentralWidget(Client);

  auto Place = [](QWidget* W, int X, int Y, int Width, int Height) { W->setGeometry(X, Y, Width, Height); };
  auto NewLabel = [&](const QString& AText, const QFont& AFont, int X, int Y, int Width, int Height) {
    auto* L = new QLabel(QtLineBreaks(AText), Client);
    L->setTextFormat(Qt::PlainText);  // paths may hold "<"
    L->setWordWrap(true);
    L->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    L->setFont(AFont);
    Place(L, X, Y, Width, Height);
    return L;
  };
  // The placeholders of the design; FormCreate replaces them before the window is shown.
  const QString PathPlaceholder = QStringLiteral("C:\\irgendwo");

  Label2 = NewLabel(QStringLiteral("1. Eingehende xJustiz Datei auswählen:"), HeadingFont, 24, 31, 593, 26);
  Label1 = NewLabel(QString::fromUtf8(TextA), TextFont, 24, 65, 881, 49);
  SelectInputFileButton = new QPushButton(QStringLiteral("Datei auswählen"), Client);
  Place(SelectInputFileButton, 776, 136, 129, 33);
  Label3 = NewLabel(QStringLiteral("Ausgewählte Datei:"), DefaultFont, 24, 152, 120, 17);
  InputPathLabel = NewLabel(PathPlaceholder, TextFont, 24, 177, 881, 17);

  Label5 = NewLabel(QStringLiteral("2. Vorgehensweise auswählen:"), HeadingFont, 24, 223, 545, 26);
  ReasonMemo =
      new QPlainTextEdit(QStringLiteral("Raum für Mitteilungen\v\n(bei Ablehnungsgrund \"Sonstige\")"), Client);
  Place(ReasonMemo, 608, 232, 297, 131);
  Label6 = NewLabel(QString::fromUtf8(TextB), TextFont, 24, 257, 497, 49);
  ConfirmRadioButton = new QRadioButton(QStringLiteral("Bestätigen"), Client);
  ConfirmRadioButton->setFont(TextFont);
  ConfirmRadioButton->setChecked(true);
  Place(ConfirmRadioButton, 24, 344, 97, 19);
  RejectRadioButton = new QRadioButton(QStringLiteral("Ablehnen"), Client);
  RejectRadioButton->setFont(TextFont);
  Place(RejectRadioButton, 144, 344, 97, 19);
  DeviatingRecipientCheckBox = new QCheckBox(QStringLiteral("Abweichender Zustellempfänger"), Client);
  Place(DeviatingRecipientCheckBox, 255, 344, 217, 19);
  CreatePdfCheckBox = new QCheckBox(QStringLiteral("Pdf erzeugen"), Client);
  CreatePdfCheckBox->setChecked(true);
  Place(CreatePdfCheckBox, 480, 344, 120, 19);
  Label10 = NewLabel(QStringLiteral("Ablehnungsgrund:"), DefaultFont, 23, 376, 113, 17);
  ReasonComboBox = new QComboBox(Client);
  ReasonComboBox->setEditable(false);
  for (const char* Reason : Reasons) ReasonComboBox->addItem(QString::fromUtf8(Reason));
  Place(ReasonComboBox, 144, 371, 313, 22);
  Label4 = NewLabel(QStringLiteral("Datum:"), DefaultFont, 543, 376, 57, 17);
  DateEdit1 = new QDateEdit(QDate(2000, 1, 1), Client);
  DateEdit1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  DateEdit1->setCalendarPopup(true);
  Place(DateEdit1, 608, 371, 100, 22);

  Label7 = NewLabel(QStringLiteral("3. Ausgabedatei erstellen"), HeadingFont, 24, 415, 545, 26);
  Label8 = NewLabel(QString::fromUtf8(TextC), TextFont, 24, 465, 881, 49);
  SelectOutputFileButton = new QPushButton(QStringLiteral("Datei auswählen"), Client);
  Place(SelectOutputFileButton, 776, 513, 129, 33);
  Label9 = NewLabel(QStringLiteral("Ausgewählte Datei:"), DefaultFont, 24, 536, 120, 17);
  OutputPathLabel = NewLabel(PathPlaceholder, TextFont, 24, 561, 881, 17);

  const std::pair<QObject*, const char*> Names[] = {
      {MainMenu1, "MainMenu1"},
      {MenuItem1, "MenuItem1"},
      {MenuItem4, "MenuItem4"},
      {MenuItem3, "MenuItem3"},
      {MenuItem5, "MenuItem5"},
      {MenuItem6, "MenuItem6"},
      {Label2, "Label2"},
      {Label1, "Label1"},
      {SelectInputFileButton, "SelectInputFileButton"},
      {Label3, "Label3"},
      {InputPathLabel, "InputPathLabel"},
      {Label5, "Label5"},
      {ReasonMemo, "ReasonMemo"},
      {Label6, "Label6"},
      {ConfirmRadioButton, "ConfirmRadioButton"},
      {RejectRadioButton, "RejectRadioButton"},
      {DeviatingRecipientCheckBox, "DeviatingRecipientCheckBox"},
      {CreatePdfCheckBox, "CreatePdfCheckBox"},
      {Label10, "Label10"},
      {ReasonComboBox, "ReasonComboBox"},
      {Label4, "Label4"},
      {DateEdit1, "DateEdit1"},
      {Label7, "Label7"},
      {Label8, "Label8"},
      {SelectOutputFileButton, "SelectOutputFileButton"},
      {Label9, "Label9"},
      {OutputPathLabel, "OutputPathLabel"},
  };
  for (const auto& [Object, Name] : Names) Object->setObjectName(QString::fromLatin1(Name));

  // The client area is 932 x 604 below the menu bar; the frame stays resizable.
  resize(932, 604 + MainMenu1->sizeHint().height());
}

void TMainForm::WireEvents() {
  connect(SelectInputFileButton, &QPushButton::clicked, this,
          [this] { RunHandler(&TMainForm::SelectInputFileButtonClick); });
  connect(ConfirmRadioButton, &QRadioButton::toggled, this,
          [this] { RunHandler(&TMainForm::ConfirmRadioButtonChange); });
  connect(RejectRadioButton, &QRadioButton::toggled, this, [this] { RunHandler(&TMainForm::RejectRadioButtonChange); });
  connect(SelectOutputFileButton, &QPushButton::clicked, this,
          [this] { RunHandler(&TMainForm::SelectOutputFileButtonClick); });
  connect(MenuItem4, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem4Click); });
  connect(MenuItem5, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem5Click); });
  connect(MenuItem6, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem6Click); });
}

void TMainForm::RunHandler(void (TMainForm::*AHandler)()) {
  try {
    (this->*AHandler)();
  } catch (const std::exception& E) {  // eeb::Exception and every other error with a message
    ShowErrorMessage(QString::fromUtf8(E.what()));
  } catch (...) {
    ShowErrorMessage(QStringLiteral("Unbekannter Fehler"));
  }
}

void TMainForm::ShowErrorMessage(const QString& AMessage) { FShell.ShowError(this, ErrorDisplayText(AMessage)); }

void TMainForm::FormCreate() {
  DateEdit1->setDate(QDate::currentDate());
  InputPathLabel->setText(QString());
  OutputPathLabel->setText(QString());
  ReasonComboBox->setCurrentIndex(0);
  ReasonMemo->setPlainText(QString());
  UpdateDecisionControls();
}

void TMainForm::UpdateDecisionControls() {
  const bool Rejecting = RejectRadioButton->isChecked();
  ReasonComboBox->setEnabled(Rejecting);
  ReasonMemo->setEnabled(Rejecting);
}

void TMainForm::ConfirmRadioButtonChange() { UpdateDecisionControls(); }

void TMainForm::RejectRadioButtonChange() { UpdateDecisionControls(); }

void TMainForm::SelectInputFileButtonClick() {
  const QString File = FShell.ChooseOpenFile(this, QStringLiteral("Eingehende xJustiz-Datei auswählen"),
                                             {{QStringLiteral("XML-Dateien"), QStringLiteral("*.xml")},
                                              {QStringLiteral("Alle Dateien"), QStringLiteral("*")}});
  if (!File.isEmpty()) ChooseInputFile(File);
}

void TMainForm::ChooseInputFile(const QString& APath) {
  FInputFile = APath;
  InputPathLabel->setText(FInputFile);
}

void TMainForm::SelectOutputFileButtonClick() {
  if (IsBlank(ToStd(FInputFile))) throw Exception("Bitte zuerst die eingehende xJustiz-Datei auswählen.");

  const QString File =
      FShell.ChooseSaveFile(this, QStringLiteral("Rücklaufendes eEB speichern"),
                            {{QStringLiteral("XJustiz-Nachricht"), QStringLiteral("xjustiz_nachricht.xml")},
                             {QStringLiteral("XML-Dateien"), QStringLiteral("*.xml")}},
                            QStringLiteral("xjustiz_nachricht.xml"));
  if (File.isEmpty()) return;

  const QFileInfo Existing(File);
  if (Existing.exists() && !Existing.isDir() &&
      !FShell.AskYesNo(this, QStringLiteral("Die Datei existiert bereits.\r\n\r\nSoll sie überschrieben werden?")))
    return;

  FOutputXmlFile = File;
  OutputPathLabel->setText(FOutputXmlFile);

  const TEEBCreateOptions Options = BuildOptionsFromUi();
  const QString PdfFile = DerivePdfFileName(FOutputXmlFile);
  TEEBService::CreateResponseFile(ToStd(FInputFile), ToStd(FOutputXmlFile), ToStd(PdfFile), Options);

  if (FShell.AskYesNo(this, QStringLiteral("Das elektronische Empfangsbekenntnis wurde erstellt.\r\n\r\n"
                                           "Soll der Zielordner geöffnet werden?")))
    OpenFolderInFileManager(FolderPartOf(FOutputXmlFile));
}

TEEBCreateOptions TMainForm::BuildOptionsFromUi() const {
  TEEBCreateOptions R = TEEBCreateOptions::Default();
  R.Accepted = ConfirmRadioButton->isChecked();
  const QDate Date = DateEdit1->date();
  R.ReceiptDate = EncodeDateTime({.Year = Date.year(), .Month = Date.month(), .Day = Date.day()});

  // Raw text keeps non-breaking spaces; both kinds of line break become CR LF.
  QString Memo = ReasonMemo->document()->toRawText();
  Memo.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  Memo.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  R.RejectionText = TrimControl(ToStd(Memo));

  R.DeviatingRecipient = DeviatingRecipientCheckBox->isChecked();
  R.CreatePdf = CreatePdfCheckBox->isChecked();

  if (!R.Accepted) {
    const int Index = ReasonComboBox->currentIndex();
    if (Index < 0 || Index > OtherReasonIndex) throw Exception("Bitte wählen Sie einen Ablehnungsgrund aus.");
    R.RejectionCode = ReasonCodes[Index];
    if (Index == OtherReasonIndex && R.RejectionText.empty())
      throw Exception("Bitte geben Sie bei Ablehnungsgrund \"Sonstige\" eine Begründung ein.");
  }
  return R;
}

void TMainForm::OpenFolderInFileManager(const QString& AFolder) {
  if (!QFileInfo(AFolder).isDir() || FShell.OpenUrl(QUrl::fromLocalFile(AFolder))) return;
  // Without a file manager (or xdg-open) the user still has to find the files.
  FShell.ShowMessage(this, QString::fromUtf8(AppTitle),
                     QStringLiteral("Der Zielordner konnte nicht geöffnet werden. Die Dateien liegen im Ordner:\r\n") +
                         QDir::toNativeSeparators(QDir::cleanPath(AFolder)));
}

void TMainForm::OpenWebsite(const QString& AUrl) { FShell.OpenUrl(QUrl(AUrl)); }

void TMainForm::MenuItem4Click() { close(); }

void TMainForm::MenuItem5Click() { OpenWebsite(QString::fromUtf8(WebsiteUrl)); }

void TMainForm::MenuItem6Click() {
  FShell.ShowMessage(this, QString::fromUtf8(AppTitle),
                     QStringLiteral("Tandor eEB Edition\rVersion ") + QString::fromUtf8(ProgramVersion));
}

}  // namespace eeb
