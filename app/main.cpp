#include "app/main.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QShortcutEvent>
#include <QTimer>
#include <QTextDocument>
#include <QTranslator>
#include <QUrl>

#include "app/uAnswersDialog.h"
#include "app/uDateField.h"
#include "app/uPendingDialog.h"
#include "app/uElidingLabel.h"
#include "app/uProgram.h"
#include "app/uSettings.h"
#include "app/uUiShell.h"
#include "eeb/uAnswerFolder.h"
#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRun.h"
#include "eeb/uPath.h"
#include "eeb/uText.h"
#include "eeb/uVersion.h"
#include "eeb/uAnswerRecord.h"
#include "eeb/uXJustiz.h"
#include "eeb/uCodeList.h"

namespace eeb {

TMainForm* MainForm = nullptr;

namespace {

const char* const WebsiteUrl = EEB_WEBSITE_URL;

const char* const TextA =
    "Wenn Sie mit „Mein Justizpostfach“ arbeiten, über das „i“ neben der Nachricht die Datei "
    "xjustiz_nachricht.xml herunterladen. \r\nAnschließend hier einlesen. Speichern Sie die Datei unter einem "
    "abweichenden Namen, da später eine Datei mit gleichem Namen erstellt wird!";
const char* const TextB =
    "Sie können als Nächstes auswählen, ob Sie den Empfang bestätigen oder aber\r\ndas Empfangsbekenntnis ablehnen.";
const char* const TextC =
    "Abschließend erstellen Sie eine Ausgabedatei. Diese muss ebenfalls den Namen xjustiz_nachricht.xml haben.\r\n"
    "Diese Datei muss dann als einziger Dateianhang in einer Nachricht an das Gericht geschickt werden.";

// Font sizes in pixels: the controls have fixed pixel sizes, so the texts must not grow with the
// desktop's font resolution. Explanatory texts, path labels and radio buttons use 12 and every
// other control 11, the largest sizes at which the reason list, the check boxes and the radio
// buttons show their whole text in DejaVu Sans, Debian's default font.
constexpr int HeadingPixelSize = 14;
constexpr int TextPixelSize = 12;
constexpr int DefaultPixelSize = 11;

// The summary of the chosen request: below the input path (ends at y 194), the details button at its right,
// below the input button. Its room holds four lines also in Windows' fonts; a summary that needs more (a
// court's name that wraps) moves steps 2 and 3 further down.
constexpr int SummaryX = 24, SummaryY = 195, SummaryWidth = 744, SummaryHeight = 64;
constexpr int DetailsX = 776, DetailsY = 196, DetailsWidth = 129, DetailsHeight = 25;
// Steps 2 and 3 lie this much lower than in the first design, which had room for two short lines only.
constexpr int Step2Shift = 40;

// The client area's size; the window opens at this size plus the menu bar.
constexpr int ClientWidth = 932;
constexpr int ClientHeight = 604 + Step2Shift;
// What a window frame takes besides the client area, left free when the screen is too small.
constexpr int FrameAllowanceWidth = 16;
constexpr int FrameAllowanceHeight = 48;

const char* const DetailsTitle = "Details der Nachricht des Gerichts";
const char* const SummarySeparator = " · ";

// The receipt date proposed as today is checked again this soon after midnight, and at least this often.
constexpr qint64 AfterMidnightMs = 500;
constexpr qint64 MaxDayCheckMs = 60 * 1000;

std::string ToStd(const QString& S) { return S.toStdString(); }
QString FromStd(const std::string& S) { return QString::fromStdString(S); }
QString FromUtf8(std::string_view S) { return QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size())); }

// First lines for reading errors, chosen by the error's kind; any other kind means the file is no
// XJustiz message we can read.
struct TReadingAdvice {
  TEEBErrorKind Kind;
  const char* Advice;
};
const TReadingAdvice ReadingAdvice[] = {
    {TEEBErrorKind::ekRequestNotFound,
     "Die gewählte Datei wurde nicht gefunden. Bitte wählen Sie die Datei erneut aus."},
    {TEEBErrorKind::ekRequestIsFolder,
     "Sie haben einen Ordner gewählt. Bitte wählen Sie die Datei xjustiz_nachricht.xml der Nachricht des Gerichts."},
    {TEEBErrorKind::ekCannotOpenFile,
     "Die gewählte Datei kann nicht geöffnet werden. Bitte prüfen Sie, ob Sie die Datei lesen dürfen."},
    {TEEBErrorKind::ekCannotReadFile,
     "Die gewählte Datei kann nicht gelesen werden. Bitte laden Sie die Nachricht des Gerichts erneut herunter."},
    {TEEBErrorKind::ekRequestEmpty,
     "Die gewählte Datei ist leer. Bitte laden Sie die Datei xjustiz_nachricht.xml der Nachricht des Gerichts "
     "erneut herunter."},
};
const char* const NotAMessageAdvice =
    "Die gewählte Datei ist keine lesbare XJustiz-Nachricht. Bitte wählen Sie die Datei xjustiz_nachricht.xml der "
    "Nachricht des Gerichts.";
// Kinds whose messages are already German and clear for the user: shown as they stand.
const TEEBErrorKind PlainReadingKinds[] = {TEEBErrorKind::ekNoEEBRequested, TEEBErrorKind::ekNoInput,
                                           TEEBErrorKind::ekAlreadyAnAnswer, TEEBErrorKind::ekNotAnXJustizMessage};
// Follows the reader's message when a court's message asks for no eEB: news, not a fault.
const char* const NothingToAnswer = "Sie müssen darauf mit diesem Programm nichts beantworten.";

QString DocumentCountText(std::size_t ACount) {
  return ACount == 1 ? QStringLiteral("1 Dokument mit eEB-Anforderung")
                     : QString::number(ACount) + QStringLiteral(" Dokumente mit eEB-Anforderung");
}

QString JoinFilled(const QStringList& AParts) {
  QStringList Filled;
  for (const QString& Part : AParts)
    if (!Part.isEmpty()) Filled << Part;
  return Filled.join(QString::fromUtf8(SummarySeparator));
}

// "Label: value" on one line (line breaks and runs of white space become one space), or nothing when
// the value is blank.
QString Labelled(const char* ALabel, const std::string& AValue) {
  return IsBlank(AValue) ? QString() : QString::fromUtf8(ALabel) + QStringLiteral(": ") + FromStd(AValue).simplified();
}

QString CreatedText(const std::string& AIso) {
  return IsBlank(AIso) ? QString() : QStringLiteral("Nachricht vom ") + FromStd(IsoDateTimeToGermanDateTime(AIso));
}

// The summary's lines: the sender, both file numbers, the message's date with the documents, and the short
// title, the one line that may be shortened. The court names are those kept when the request was read: the
// list is not read again (a broken list fails only the report).
QStringList RequestSummaryLines(const TEEBRequest& ARequest) {
  const TEEBRequestData& R = ARequest.Data;
  const char* SenderLabel = R.AbsenderHin.Kind == TEEBPartnerKind::epGericht ? "Gericht" : "Absender";
  QStringList Lines = {Labelled(SenderLabel, PartnerToText(R.AbsenderHin, ARequest.AbsenderHinName)),
                       JoinFilled({Labelled("Aktenzeichen des Gerichts", R.AktenzeichenAbsenderHin),
                                   Labelled("Unser Aktenzeichen", R.AktenzeichenEmpfaengerHin)}),
                       JoinFilled({CreatedText(R.ErstellungszeitpunktHin), DocumentCountText(R.ReportItems.size())}),
                       Labelled("Kurzrubrum", R.Kurzrubrum)};
  Lines.removeAll(QString());
  return Lines;
}

TRequestDetails RequestDetailsOf(const TEEBRequest& ARequest) {
  const TEEBRequestData& R = ARequest.Data;
  TRequestDetails D;
  D.Facts = {
      {QStringLiteral("Absender"), FromStd(PartnerToText(R.AbsenderHin, ARequest.AbsenderHinName))},
      {QStringLiteral("Aktenzeichen des Gerichts"), FromStd(R.AktenzeichenAbsenderHin)},
      {QStringLiteral("Empfänger"), FromStd(PartnerToText(R.EmpfaengerHin, ARequest.EmpfaengerHinName))},
      {QStringLiteral("Unser Aktenzeichen"), FromStd(R.AktenzeichenEmpfaengerHin)},
      {QStringLiteral("Kurzrubrum"), FromStd(R.Kurzrubrum)},
      {QStringLiteral("Erstellt am"), FromStd(IsoDateTimeToGermanDateTime(R.ErstellungszeitpunktHin))},
      {QStringLiteral("Nachrichten-ID des Gerichts"), FromStd(R.OriginalOwnMessageID)},
      {QStringLiteral("Dokumente mit eEB-Anforderung"), QString::number(R.ReportItems.size())},
  };
  D.Columns = {QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Typ"), QStringLiteral("Datum")};
  int Nr = 0;  // counted as in the report
  for (const TEEBReportItem& Item : R.ReportItems)
    D.Rows.append({QString::number(++Nr), FromStd(Item.Anzeigename), FromStd(Item.Typ),
                   FromStd(IsoDateToGermanDate(Item.DatumDesSchreibens))});
  return D;
}

// The one local file of a drop, or empty.
QString DroppedFile(const QMimeData* AData) {
  if (AData == nullptr || !AData->hasUrls()) return {};
  const QList<QUrl> Urls = AData->urls();
  if (Urls.size() != 1 || !Urls.first().isLocalFile()) return {};
  return Urls.first().toLocalFile();
}

// Only the question before replacing files the user has chosen has Yes as its default; every question
// that warns answers "Nein" when the user just presses Enter.
bool YesIsDefault(TEEBQuestionKind AKind) { return AKind == TEEBQuestionKind::qkReplaceFiles; }

const QString Paragraph = QStringLiteral("\r\n\r\n");
const QString LineBreak = QStringLiteral("\r\n");

QStringList FromStd(const std::vector<std::string>& AList) {
  QStringList R;
  for (const std::string& S : AList) R << FromStd(S);
  return R;
}

QString DecisionText(const TEEBCreateOptions& AOptions) {
  if (AOptions.Accepted)
    return QStringLiteral("Sie haben den Empfang zum ") + FromStd(FormatGermanDate(AOptions.ReceiptDate)) +
           QStringLiteral(" bestätigt.");
  const TRefusalReason* Reason = FindRefusalReason(AOptions.RejectionCode);
  return QStringLiteral("Sie haben das Empfangsbekenntnis abgelehnt (Grund: ") +
         (Reason ? FromUtf8(Reason->Label) : FromStd(AOptions.RejectionCode)) + QStringLiteral(").");
}

// What was decided, which files now hold it (the answer first), and what to send.
// How to answer when the register cannot be used.
const char* const WithoutRegisterHint =
    " Ohne Antwortregister antworten Sie, wenn Sie unter Datei > Einstellungen … „Antworten im Register "
    "festhalten“ ausschalten.";

// The register the settings name; none when they keep none or the edition has none. Throws when it cannot
// be opened, saying how to answer without it.
std::unique_ptr<TRegister> OpenSettingsRegister() {
  const TWindowSettings Settings = LoadWindowSettings();
  if (!RegisterBuiltIn || !Settings.KeepRegister) return nullptr;
  try {
    return OpenRegister(RegisterLocation(Settings.RegisterFile.toStdString()));
  } catch (const Exception& E) {
    throw Exception(std::string(E.what()) + WithoutRegisterHint, E.Kind());
  }
}

// The register's earlier answer to the request's message, for the summary; none when there is none to be
// read (the answer itself then says why).
std::optional<TRegisterRow> EarlierAnswer(const TEEBRequest& ARequest) {
  try {
    const std::unique_ptr<TRegister> Register = OpenSettingsRegister();
    if (!Register) return std::nullopt;
    std::vector<TRegisterRow> Rows = Register->Find(ARequest.Data.OriginalOwnMessageID);
    if (!Rows.empty()) return std::move(Rows.front());
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

QString SuccessText(const TEEBCreateOptions& AOptions, const TEEBCreated& ACreated) {
  const QStringList Written = FromStd(ACreated.Written);
  QString Text =
      DecisionText(AOptions) + Paragraph +
      (Written.size() == 1 ? QStringLiteral("Gespeicherte Datei:") : QStringLiteral("Gespeicherte Dateien:")) +
      LineBreak + Written.join(LineBreak);
  if (!ACreated.Removed.empty())
    Text += Paragraph + QStringLiteral("Gelöscht (der Bericht zur bisherigen Antwort):") + LineBreak +
            FromStd(ACreated.Removed).join(LineBreak);
  if (RegisterBuiltIn && ACreated.RegisterRow == 0)
    Text += Paragraph + QStringLiteral("Die Antwort ist nicht im Antwortregister festgehalten.");
  return Text + Paragraph + QStringLiteral("Senden Sie die Datei ") + FromUtf8(FileNamePart(ACreated.Written.front())) +
         QStringLiteral(" als einzigen Anhang an das Gericht.");
}

// The court's file is gone since it was read: said so before the save dialog, and in place of "changed".
Exception CourtFileDeleted(const QString& APath) {
  return Exception(ToStd(QStringLiteral("Die Datei des Gerichts wurde seit dem Einlesen gelöscht oder verschoben. "
                                        "Bitte wählen Sie sie erneut aus:\r\n") +
                         APath),
                   TEEBErrorKind::ekRequestNotFound);
}

const char* const GuideFileName = "anleitung.html";
const char* const GuideNotFound =
    "Die Anleitung wurde nicht gefunden. Sie gehört als anleitung.html zur Installation des Programms; "
    "Sie finden sie auch auf der Webseite:\r\n";

// The whole text also as tooltip: the label may elide it.
void ShowWithToolTip(QLabel* ALabel, const QString& AText) {
  ALabel->setText(AText);
  ALabel->setToolTip(AText);
}

}  // namespace

QString FolderPartOf(const QString& AFileName) { return FromStd(FolderPart(ToStd(AFileName))); }

// Beside the program (Windows, the build folder), then in the installed layouts' documentation folders.
QStringList GuideCandidates(const QString& AExeFolder) {
  const QDir Exe(AExeFolder);
  const QString Name = QString::fromLatin1(GuideFileName);
  return {Exe.filePath(Name), QDir::cleanPath(Exe.filePath(QStringLiteral("../share/doc/tandor_eeb/") + Name)),
          QDir::cleanPath(Exe.filePath(QStringLiteral("../../share/doc/tandor-eeb/") + Name))};
}

QString ErrorDisplayText(const QString& AMessage, const QStringList& APaths) {
  // Sentences ending in "." or ":" stay as they are; the colon counts as an ending too,
  // although its code lies above the full stop's.
  if (AMessage.isEmpty() || AMessage.back().unicode() <= u'.' || AMessage.back() == u':') return AMessage;
  for (const QString& Path : APaths)
    if (!Path.isEmpty() && AMessage.endsWith(Path)) return AMessage;
  return AMessage + u'.';
}

QString ReadingErrorText(TEEBErrorKind AKind, const QString& AMessage) {
  if (std::ranges::find(PlainReadingKinds, AKind) != std::end(PlainReadingKinds)) return AMessage;
  const auto Found = std::ranges::find(ReadingAdvice, AKind, &TReadingAdvice::Kind);
  const char* Advice = Found != std::end(ReadingAdvice) ? Found->Advice : NotAMessageAdvice;
  return QString::fromUtf8(Advice) + QStringLiteral("\r\n\r\nTechnische Ursache: ") + AMessage;
}

void FitWindowToScreen(QWidget& AWindow) {
  const QScreen* Screen = AWindow.screen();
  if (Screen == nullptr) return;
  const QSize Free = Screen->availableSize() - QSize(FrameAllowanceWidth, FrameAllowanceHeight);
  AWindow.resize(AWindow.size().boundedTo(Free));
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
  // While the user reads and decides, what the first answer would wait for is loaded. A part that
  // fails to load is reported by the answer that needs it, as if there had been no warm-up.
  FWarmUp = std::jthread(WarmUp);
  BuildLayout();
  WireEvents();
  FormCreate();
}

TMainForm::~TMainForm() = default;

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
  MenuItem9 = MenuItem1->addAction(QStringLiteral("&Gegebene Antworten …"));
  MenuItem10 = MenuItem1->addAction(QStringLiteral("&Offene Anforderungen …"));
  MenuItem7 = MenuItem1->addAction(QStringLiteral("&Einstellungen …"));
  MenuItem1->addSeparator();
  MenuItem4 = MenuItem1->addAction(QStringLiteral("&Beenden"));
  MenuItem3 = MainMenu1->addMenu(QStringLiteral("&Hilfe"));
  MenuItem8 = MenuItem3->addAction(QStringLiteral("&Anleitung"));
  MenuItem8->setShortcut(QKeySequence::HelpContents);
  MenuItem5 = MenuItem3->addAction(QStringLiteral("&Webseite"));
  MenuItem6 = MenuItem3->addAction(QStringLiteral("&Über"));

  ClientScrollArea = new QScrollArea(this);
  ClientScrollArea->setFrameShape(QFrame::NoFrame);
  ClientScrollArea->setFocusPolicy(Qt::NoFocus);  // frameless: a Tab stop there would be invisible
  ClientScrollArea->setWidgetResizable(false);
  setCentralWidget(ClientScrollArea);
  ClientPanel = new QWidget;
  ClientPanel->setFixedSize(ClientWidth, ClientHeight);
  ClientScrollArea->setWidget(ClientPanel);
  QWidget* const Client = ClientPanel;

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
  // Paths stay on one line, shortened in the middle; the tooltip holds the whole path.
  auto NewPathLabel = [&](const QString& AText, int Y) {
    auto* L = new TElidingLabel(Qt::ElideMiddle, Client);
    L->setText(AText);
    L->setFont(TextFont);
    Place(L, 24, Y, 881, 17);
    return L;
  };
  // The placeholders of the design; FormCreate replaces them before the window is shown.
  const QString PathPlaceholder = QStringLiteral("C:\\irgendwo");

  Label2 = NewLabel(QStringLiteral("1. Eingehende XJustiz-Datei auswählen:"), HeadingFont, 24, 31, 593, 26);
  Label1 = NewLabel(QString::fromUtf8(TextA), TextFont, 24, 65, 881, 49);
  SelectInputFileButton = new QPushButton(QStringLiteral("Datei &auswählen"), Client);
  Place(SelectInputFileButton, 776, 136, 129, 33);
  Label3 = NewLabel(QStringLiteral("Ausgewählte Datei:"), DefaultFont, 24, 152, 120, 17);
  InputPathLabel = NewPathLabel(PathPlaceholder, 177);
  // The whole summary wraps; only the short title's line is shortened (ShowRequestSummary). It takes the
  // keyboard once a request is read, so a screen reader can read it again.
  RequestSummaryLabel = NewLabel(QString(), DefaultFont, SummaryX, SummaryY, SummaryWidth, SummaryHeight);
  RequestSummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  RequestDetailsButton = new QPushButton(QStringLiteral("De&tails …"), Client);
  Place(RequestDetailsButton, DetailsX, DetailsY, DetailsWidth, DetailsHeight);

  // Steps 2 and 3, below the summary's room.
  const int S = Step2Shift;
  Label5 = NewLabel(QStringLiteral("2. Vorgehensweise auswählen:"), HeadingFont, 24, S + 223, 545, 26);
  Label11 = NewLabel(QStringLiteral("Begrü&ndung der Ablehnung:"), DefaultFont, 608, S + 223, 297, 17);
  ReasonMemo = new QPlainTextEdit(Client);
  ReasonMemo->setPlaceholderText(QStringLiteral("Bei „Sonstige“ erforderlich"));
  ReasonMemo->setTabChangesFocus(true);
  Label11->setBuddy(ReasonMemo);
  Place(ReasonMemo, 608, S + 243, 297, 120);
  Label6 = NewLabel(QString::fromUtf8(TextB), TextFont, 24, S + 257, 497, 49);
  ConfirmRadioButton = new QRadioButton(QStringLiteral("&Bestätigen"), Client);
  ConfirmRadioButton->setFont(TextFont);
  Place(ConfirmRadioButton, 24, S + 344, 97, 19);
  RejectRadioButton = new QRadioButton(QStringLiteral("Ab&lehnen"), Client);
  RejectRadioButton->setFont(TextFont);
  Place(RejectRadioButton, 144, S + 344, 97, 19);
  DeviatingRecipientCheckBox = new QCheckBox(QStringLiteral("Abweichender Zustellempfänger"), Client);
  Place(DeviatingRecipientCheckBox, 255, S + 344, 217, 19);
  CreatePdfCheckBox = new QCheckBox(QStringLiteral("PDF erzeugen"), Client);
  Place(CreatePdfCheckBox, 480, S + 344, 120, 19);
  Label10 = NewLabel(QStringLiteral("Ablehnungs&grund:"), DefaultFont, 23, S + 376, 113, 17);
  ReasonComboBox = new QComboBox(Client);
  ReasonComboBox->setEditable(false);
  for (const TRefusalReason& Reason : RefusalReasons)
    ReasonComboBox->addItem(QString::fromUtf8(Reason.Label.data(), static_cast<qsizetype>(Reason.Label.size())));
  Label10->setBuddy(ReasonComboBox);
  Place(ReasonComboBox, 144, S + 371, 313, 22);
  Label4 = NewLabel(QStringLiteral("Dat&um:"), DefaultFont, 543, S + 376, 57, 17);
  DateEdit1 = new TDateField(Client);
  DateEdit1->SetInvalidHint(FromUtf8(InvalidReceiptDateMessage));
  Label4->setBuddy(DateEdit1);
  Place(DateEdit1, 608, S + 371, 100, 22);

  Label7 = NewLabel(QStringLiteral("3. Ausgabedatei erstellen:"), HeadingFont, 24, S + 415, 545, 26);
  Label8 = NewLabel(QString::fromUtf8(TextC), TextFont, 24, S + 465, 881, 49);
  SelectOutputFileButton = new QPushButton(QStringLiteral("Datei aus&wählen"), Client);
  Place(SelectOutputFileButton, 776, S + 513, 129, 33);
  Label9 = NewLabel(QStringLiteral("Ausgewählte Datei:"), DefaultFont, 24, S + 536, 120, 17);
  OutputPathLabel = NewPathLabel(PathPlaceholder, S + 561);
  for (QWidget* W : Client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (W->y() >= S + 223) FBelowSummary.insert(W, W->geometry());

  NameControls();
  DescribeControls();
  SetTabOrder();
  setAcceptDrops(true);

  // The client area is 932 x 604 below the menu bar; the frame stays resizable. The menu bar gets the
  // height it needs at that width, which in the Windows styles is more than its size hint: with the hint
  // the window would open with scroll bars.
  resize(ClientWidth, ClientHeight + MainMenu1->heightForWidth(ClientWidth));
}

void TMainForm::NameControls() {
  const std::pair<QObject*, const char*> Names[] = {
      {ClientScrollArea, "ClientScrollArea"},
      {ClientPanel, "ClientPanel"},
      {MainMenu1, "MainMenu1"},
      {MenuItem1, "MenuItem1"},
      {MenuItem9, "MenuItem9"},
      {MenuItem10, "MenuItem10"},
      {MenuItem7, "MenuItem7"},
      {MenuItem4, "MenuItem4"},
      {MenuItem3, "MenuItem3"},
      {MenuItem8, "MenuItem8"},
      {MenuItem5, "MenuItem5"},
      {MenuItem6, "MenuItem6"},
      {Label2, "Label2"},
      {Label1, "Label1"},
      {SelectInputFileButton, "SelectInputFileButton"},
      {Label3, "Label3"},
      {InputPathLabel, "InputPathLabel"},
      {RequestSummaryLabel, "RequestSummaryLabel"},
      {RequestDetailsButton, "RequestDetailsButton"},
      {Label5, "Label5"},
      {Label11, "Label11"},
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
}

// What a screen reader says for each control: its name where the visible text is not enough, and what it does.
void TMainForm::DescribeControls() {
  struct TDescription {
    QWidget* Control;
    const char* Name;  // nullptr: the visible text
    const char* Description;
  };
  const TDescription Descriptions[] = {
      {SelectInputFileButton, "Nachricht des Gerichts auswählen",
       "Öffnet die Datei xjustiz_nachricht.xml des Gerichts und liest sie ein."},
      {RequestSummaryLabel, nullptr, "Was aus der Nachricht des Gerichts gelesen wurde."},
      {RequestDetailsButton, "Details der Nachricht des Gerichts",
       "Zeigt alles, was gelesen wurde, mit jedem Dokument."},
      {ConfirmRadioButton, nullptr, "Bestätigt den Empfang zum Empfangsdatum."},
      {RejectRadioButton, nullptr, "Lehnt das Empfangsbekenntnis mit einem Grund ab."},
      {DeviatingRecipientCheckBox, nullptr, "Die Sendung ist an einen anderen Empfänger zugestellt worden."},
      {CreatePdfCheckBox, nullptr, "Legt neben der Antwort einen PDF-Bericht ab."},
      {ReasonComboBox, "Ablehnungsgrund", "Der Grund der Ablehnung."},
      {ReasonMemo, "Begründung der Ablehnung", "Erläutert die Ablehnung; beim Grund „Sonstige“ erforderlich."},
      {DateEdit1, "Empfangsdatum", "Tag.Monat.Jahr; F4 öffnet den Kalender."},
      {SelectOutputFileButton, "Antwort speichern unter …",
       "Wählt, wohin die Antwort kommt, und erstellt sie sogleich."},
  };
  for (const TDescription& D : Descriptions) {
    if (D.Name != nullptr) D.Control->setAccessibleName(QString::fromUtf8(D.Name));
    if (D.Description != nullptr) D.Control->setAccessibleDescription(QString::fromUtf8(D.Description));
  }
}

// Tab follows the steps, not the order in which the controls were made, and starts at step 1's button.
// Enter clicks a focused button as Space does: outside a dialog Qt's buttons take only Space.
// A control that takes the keyboard is scrolled into view, also when a mnemonic or the program moves there.
void TMainForm::SetTabOrder() {
  QWidget* const Order[] = {
      SelectInputFileButton,      RequestSummaryLabel, RequestDetailsButton, ConfirmRadioButton, RejectRadioButton,
      DeviatingRecipientCheckBox, CreatePdfCheckBox,   ReasonComboBox,       ReasonMemo,         DateEdit1,
      SelectOutputFileButton};
  for (std::size_t I = 1; I < std::size(Order); ++I) setTabOrder(Order[I - 1], Order[I]);
  for (QPushButton* Button : {SelectInputFileButton, RequestDetailsButton, SelectOutputFileButton})
    Button->setAutoDefault(true);
  for (QAbstractButton* Button : ClientPanel->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
    Button->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
    if (ANow != nullptr && ANow->parentWidget() == ClientPanel) ClientScrollArea->ensureWidgetVisible(ANow);
  });
  SelectInputFileButton->setFocus();
}

// Without the button's animation the click is done before the next key is read: Alt+L then Tab reaches the
// reason list, and keys typed after Alt+A go to the open dialog.
bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  auto* Button = qobject_cast<QAbstractButton*>(AWatched);
  if (AEvent->type() == QEvent::Shortcut && Button != nullptr && Button->isEnabled() &&
      !static_cast<QShortcutEvent*>(AEvent)->isAmbiguous()) {
    if ((Button->focusPolicy() & Qt::TabFocus) != 0) Button->setFocus(Qt::ShortcutFocusReason);
    Button->click();
    return true;
  }
  return QMainWindow::eventFilter(AWatched, AEvent);
}

void TMainForm::WireEvents() {
  connect(SelectInputFileButton, &QPushButton::clicked, this,
          [this] { RunHandler(&TMainForm::SelectInputFileButtonClick); });
  connect(RequestDetailsButton, &QPushButton::clicked, this,
          [this] { RunHandler(&TMainForm::RequestDetailsButtonClick); });
  connect(ConfirmRadioButton, &QRadioButton::toggled, this,
          [this] { RunHandler(&TMainForm::ConfirmRadioButtonChange); });
  connect(RejectRadioButton, &QRadioButton::toggled, this, [this] { RunHandler(&TMainForm::RejectRadioButtonChange); });
  connect(SelectOutputFileButton, &QPushButton::clicked, this,
          [this] { RunHandler(&TMainForm::SelectOutputFileButtonClick); });
  connect(MenuItem4, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem4Click); });
  connect(MenuItem5, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem5Click); });
  connect(MenuItem6, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem6Click); });
  connect(MenuItem7, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem7Click); });
  connect(MenuItem9, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem9Click); });
  connect(MenuItem10, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem10Click); });
  connect(MenuItem8, &QAction::triggered, this, [this] { RunHandler(&TMainForm::MenuItem8Click); });
  FDayTimer = new QTimer(this);
  FDayTimer->setSingleShot(true);
  connect(FDayTimer, &QTimer::timeout, this, [this] {
    FollowCalendarDay();
    ArmDayTimer();
  });
}

void TMainForm::RunHandler(void (TMainForm::*AHandler)()) {
  const QPointer<QWidget> Focus = QApplication::focusWidget();
  try {
    (this->*AHandler)();
  } catch (const std::exception& E) {  // eeb::Exception and every other error with a message
    ShowErrorMessage(QString::fromUtf8(E.what()), {FInputFile});
  } catch (...) {
    ShowErrorMessage(QStringLiteral("Unbekannter Fehler"));
  }
  TakeBackFocus(Focus);
}

// With an accessibility client listening, the window is not always made active again when a dialog closes:
// then no control has the keyboard and Tab does nothing. The window system's answer to activateWindow comes
// later; until then Qt would not match a mnemonic typed at once (Alt+W right after Enter in the open
// dialog), so Qt is told now as well.
void TMainForm::TakeBackFocus(QWidget* AFocus) {
  if (!isVisible() || QApplication::activeModalWidget() != nullptr) return;
  if (!isActiveWindow()) {
    activateWindow();
    QApplication::setActiveWindow(this);
  }
  const QWidget* Now = focusWidget();
  if (Now != nullptr && Now->isVisible() && Now->isEnabled()) return;
  const bool Usable = AFocus != nullptr && AFocus->window() == this && AFocus->isVisible() && AFocus->isEnabled();
  (Usable ? AFocus : SelectInputFileButton)->setFocus(Qt::OtherFocusReason);
}

QWidget* TMainForm::FirstControlOfStep2() const {
  return RejectRadioButton->isChecked() ? RejectRadioButton : ConfirmRadioButton;
}

void TMainForm::ShowErrorMessage(const QString& AMessage, const QStringList& APaths) {
  FShell.ShowError(this, ErrorDisplayText(AMessage, APaths));
}

void TMainForm::FormCreate() {
  ShowWithToolTip(InputPathLabel, QString());
  ShowRequestSummary({});
  StartAnswer();
  ArmDayTimer();
}

// Steps 2 and 3 as at start: today's date proposed, "Bestätigen", the first reason, no text, the boxes
// as they start, no answer shown.
void TMainForm::StartAnswer() {
  ConfirmRadioButton->setChecked(true);
  ReasonComboBox->setCurrentIndex(0);
  ReasonMemo->setPlainText(QString());
  DeviatingRecipientCheckBox->setChecked(false);
  CreatePdfCheckBox->setChecked(true);
  ProposeToday();
  FOutputXmlFile.clear();
  ShowWithToolTip(OutputPathLabel, QString());
  UpdateDecisionControls();
}

void TMainForm::ProposeToday() {
  const TDateTimeParts Today = DecodeDateTime(FTodayLocal());
  DateEdit1->ProposeDate(QDate(Today.Year, Today.Month, Today.Day));
}

// Programs stay open for days: a date the user has not changed follows the calendar day. Never while an
// answer is being made, so that the date shown when it was asked for is the date sent.
void TMainForm::FollowCalendarDay() {
  if (!FCreating && DateEdit1->IsProposal()) ProposeToday();
}

// Just after midnight, and at least once a minute, since a timer's wait does not count the time the
// computer sleeps.
void TMainForm::ArmDayTimer() {
  const QDateTime Now = QDateTime::currentDateTime();
  const qint64 ToNextDay = Now.msecsTo(Now.date().addDays(1).startOfDay()) + AfterMidnightMs;
  FDayTimer->start(static_cast<int>(std::clamp<qint64>(ToNextDay, 0, MaxDayCheckMs)));
}

void TMainForm::changeEvent(QEvent* AEvent) {
  QMainWindow::changeEvent(AEvent);
  if (AEvent->type() == QEvent::ActivationChange && isActiveWindow()) FollowCalendarDay();
}

// A refusal carries no receipt date, so its field is off while refusing, as the reason is while confirming.
void TMainForm::UpdateDecisionControls() {
  const bool Rejecting = RejectRadioButton->isChecked();
  ReasonComboBox->setEnabled(Rejecting);
  ReasonMemo->setEnabled(Rejecting);
  DateEdit1->setEnabled(!Rejecting);
}

void TMainForm::ConfirmRadioButtonChange() { UpdateDecisionControls(); }

void TMainForm::RejectRadioButtonChange() { UpdateDecisionControls(); }

void TMainForm::SelectInputFileButtonClick() {
  const QString File = FShell.ChooseOpenFile(this, QStringLiteral("Eingehende XJustiz-Datei auswählen"),
                                             {{QStringLiteral("XML-Dateien"), QStringLiteral("*.xml")},
                                              {QStringLiteral("Alle Dateien"), QStringLiteral("*")}});
  if (!File.isEmpty()) ChooseInputFile(File);
}

void TMainForm::ChooseInputFile(const QString& APath) {
  // Read now, so a wrong file shows up before the user has decided anything; the answer is to what
  // was read here.
  // Shown resolved: "r1/../r2/x.xml" would read like a file in r1.
  const QString Path =
      QDir::toNativeSeparators(IsBlank(ToStd(APath)) ? APath : QDir::cleanPath(QFileInfo(APath).absoluteFilePath()));
  std::optional<TEEBRequest> Request;
  try {
    Request = ReadRequest(ToStd(Path));
  } catch (const Exception& E) {
    ShowReadingError(Path, E.Kind(), QString::fromUtf8(E.what()));
    return;
  } catch (const std::exception& E) {
    ShowReadingError(Path, TEEBErrorKind::ekOther, QString::fromUtf8(E.what()));
    return;
  } catch (...) {
    ShowErrorMessage(QStringLiteral("Unbekannter Fehler"));
    return;
  }
  // Everything shown is made before anything changes, so the window is never left half-changed.
  QStringList Summary = RequestSummaryLines(*Request);
  if (const std::optional<TRegisterRow> Earlier = EarlierAnswer(*Request))
    Summary.append(FromStd(AlreadyAnsweredSummary(*Earlier)));
  // The same message of the court read again (perhaps from another copy): what the user decided still holds.
  const bool SameMessage =
      FRequest && SameCourtMessage(FRequest->Data.OriginalOwnMessageID, Request->Data.OriginalOwnMessageID);
  FInputFile = Path;
  FRequest = std::move(Request);
  ShowWithToolTip(InputPathLabel, FInputFile);
  ShowRequestSummary(Summary);
  // Nothing decided for one court's message carries over to another. The same message chosen again
  // (say after it was refused as changed on disk) keeps what the user has typed and chosen.
  if (!SameMessage) StartAnswer();
  // On to the decision, the same control every time; Shift+Tab reads the summary.
  FirstControlOfStep2()->setFocus(Qt::OtherFocusReason);
  TakeBackFocus(FirstControlOfStep2());
}

void TMainForm::ShowAndChooseInputFile(const QString& APath) {
  show();
  QTimer::singleShot(0, this, [this, APath] { ChooseInputFile(APath); });
}

void TMainForm::ShowReadingError(const QString& APath, TEEBErrorKind AKind, const QString& AMessage) {
  if (AKind == TEEBErrorKind::ekNoEEBRequested) {
    FShell.ShowInformation(this, AMessage + QStringLiteral("\r\n\r\n") + QString::fromUtf8(NothingToAnswer));
    return;
  }
  ShowErrorMessage(ReadingErrorText(AKind, AMessage), {APath});
}

const TEEBRequest* TMainForm::Request() const { return FRequest ? &*FRequest : nullptr; }

// Every line whole, wrapped where it must be; only the short title is cut to one line. The tooltip and
// "Details …" have all of it.
void TMainForm::ShowRequestSummary(const QStringList& ALines) {
  QStringList Shown = ALines;
  if (!Shown.isEmpty() && Shown.last().startsWith(QStringLiteral("Kurzrubrum: ")))
    Shown.last() = RequestSummaryLabel->fontMetrics().elidedText(Shown.last(), Qt::ElideRight, SummaryWidth);
  RequestSummaryLabel->setText(Shown.join(u'\n'));
  RequestSummaryLabel->setToolTip(ALines.join(u'\n'));
  RequestSummaryLabel->setFocusPolicy(ALines.isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
  RequestDetailsButton->setVisible(FRequest.has_value());
  LayOutBelowSummary();
}

void TMainForm::LayOutBelowSummary() {
  const int Extra = std::max(0, RequestSummaryLabel->heightForWidth(SummaryWidth) - SummaryHeight);
  RequestSummaryLabel->resize(SummaryWidth, SummaryHeight + Extra);
  for (auto It = FBelowSummary.cbegin(); It != FBelowSummary.cend(); ++It)
    It.key()->move(It.value().x(), It.value().y() + Extra);
  ClientPanel->setFixedSize(ClientWidth, ClientHeight + Extra);
}

void TMainForm::RequestDetailsButtonClick() {
  if (!FRequest) return;
  FShell.ShowRequestDetails(this, QString::fromUtf8(DetailsTitle), RequestDetailsOf(*FRequest));
}

void TMainForm::dragEnterEvent(QDragEnterEvent* AEvent) {
  if (!DroppedFile(AEvent->mimeData()).isEmpty()) AEvent->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* AEvent) {
  const QString File = DroppedFile(AEvent->mimeData());
  if (File.isEmpty()) return;
  AEvent->acceptProposedAction();
  ChooseInputFile(File);
}

// Checks, then asks, then writes: nothing that can be known before the save dialog waits until after it.
// The date questions compare with today as it is when they are asked.
void TMainForm::SelectOutputFileButtonClick() {
  const QScopedValueRollback<bool> Creating(FCreating, true);
  if (FRequest && !QFileInfo::exists(FInputFile)) throw CourtFileDeleted(FInputFile);
  const TEEBCreateOptions Options = CheckedOptions();
  const QString Proposed = ProposedOutputFile();
  // The save dialog may make the proposed folder to show it; when no answer goes into it (a question
  // answered No, an error), it does not stay behind empty. A folder with anything in it stays.
  const QString ProposedFolder = QFileInfo(Proposed).absolutePath();
  const auto RemoveUnusedFolder = qScopeGuard([ProposedFolder, There = QFileInfo::exists(ProposedFolder)] {
    if (!There) QDir().rmdir(ProposedFolder);
  });
  const QString Chosen = AskOutputFile(Proposed);
  if (Chosen.isEmpty()) return;
  const QString File = ResolvedOutputFile(Chosen, Proposed);
  if (File.isEmpty()) return;
  const TEEBOutput Output = OutputAt(ToStd(File));
  const std::unique_ptr<TRegister> Register = OpenSettingsRegister();
  const TEEBCheck Check = CheckAnswer(Request(), Options, Output, FTodayLocal(), Register.get());
  ThrowFirstError(Check);
  if (!Confirmed(Check.Questions)) return;
  TEEBCreated Created;
  try {
    const TEEBRecording Recording{Register.get(), FrontEndWindow, Check.Answered ? Check.Answered->Id : 0};
    // Only what the user said yes to: another program may have written there since.
    std::vector<TEEBQuestionKind> Approved;
    for (const TEEBQuestion& Q : Check.Questions) Approved.push_back(Q.Kind);
    Created = CreateAnswer(*FRequest, Options, Output, NewRun(), Recording, Approved);
  } catch (const Exception& E) {
    if (E.Kind() == TEEBErrorKind::ekRegister) throw Exception(E.what() + std::string(WithoutRegisterHint), E.Kind());
    if (E.Kind() == TEEBErrorKind::ekRequestChanged && !QFileInfo::exists(FInputFile))
      throw CourtFileDeleted(FInputFile);
    throw;
  }
  ShowOutputFile(File);
  if (Created.ReportState == TEEBFileState::fsNotWritten)
    return ShowErrorMessage(FromStd(Created.ReportProblem), {FInputFile});
  if (FShell.ShowCreated(this, SuccessText(Options, Created))) OpenFolderInFileManager(FolderPartOf(FOutputXmlFile));
}

// Inside the answers folder of the settings, else beside the court's file, a folder named as the command
// line's --output-dir names it: answering one message after another needs no typing, and no answer lands
// in the folder of the previous one.
QString TMainForm::ProposedOutputFile() const {
  QString Base = LoadWindowSettings().AnswersFolder;
  if (Base.isEmpty() || !QFileInfo(Base).isDir()) Base = QFileInfo(FInputFile).absolutePath();
  const QString Folder = QDir(Base).filePath(FromStd(AnswerFolderName(FRequest->Data)));
  return QDir::toNativeSeparators(QDir(Folder).filePath(FromUtf8(MessageFileName)));
}

QString TMainForm::ResolvedOutputFile(const QString& AChosen, const QString& AProposed) {
  const QString File = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(AChosen).absoluteFilePath()));
  const QString Folder = QFileInfo(File).absolutePath();
  if (QFileInfo::exists(Folder) || QDir::cleanPath(Folder) == QDir::cleanPath(QFileInfo(AProposed).absolutePath()))
    return File;
  const QString Question =
      QStringLiteral("Den Ordner %1 gibt es nicht. Soll er angelegt werden?").arg(QDir::toNativeSeparators(Folder));
  return FShell.AskYesNo(this, Question, false) ? File : QString();
}

// Shown only once written: after a failure the label still names what was really created.
void TMainForm::ShowOutputFile(const QString& AXmlFile) {
  FOutputXmlFile = AXmlFile;
  ShowWithToolTip(OutputPathLabel, FOutputXmlFile);
}

TEEBCreateOptions TMainForm::CheckedOptions() const {
  const TEEBCreateOptions Options = BuildOptionsFromUi();
  ThrowFirstError(CheckDecision(Request(), Options));
  return Options;
}

void TMainForm::ThrowFirstError(const TEEBCheck& ACheck) {
  if (ACheck.Errors.empty()) return;
  const TEEBError& First = ACheck.Errors.front();
  throw Exception(First.Kind == TEEBErrorKind::ekRegister ? First.Text + WithoutRegisterHint : First.Text, First.Kind);
}

QString TMainForm::AskOutputFile(const QString& AProposed) {
  const QString CourtName = FromUtf8(MessageFileName);
  return FShell.ChooseSaveFile(
      this, QStringLiteral("Rücklaufendes eEB speichern"),
      {{QStringLiteral("XJustiz-Nachricht"), CourtName}, {QStringLiteral("XML-Dateien"), QStringLiteral("*.xml")}},
      AProposed);
}

bool TMainForm::Confirmed(const std::vector<TEEBQuestion>& AQuestions) {
  return std::ranges::all_of(AQuestions, [this](const TEEBQuestion& Q) {
    return FShell.AskYesNo(this, FromStd(Q.Text), YesIsDefault(Q.Kind));
  });
}

TEEBCreateOptions TMainForm::BuildOptionsFromUi() const {
  TEEBCreateOptions R = TEEBCreateOptions::Default();
  R.Accepted = ConfirmRadioButton->isChecked();
  // The date the answer carries is the date the field shows, or none at all (which the check refuses).
  if (R.Accepted) {
    const QDate Date = DateEdit1->Date();
    R.ReceiptDate = Date.isValid() ? EncodeDateTime({.Year = Date.year(), .Month = Date.month(), .Day = Date.day()})
                                   : std::numeric_limits<TDateTime>::quiet_NaN();
  }

  // Raw text keeps non-breaking spaces; both kinds of line break become CR LF.
  QString Memo = ReasonMemo->document()->toRawText();
  Memo.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  Memo.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
  R.RejectionText = NormalizedRefusalText(ToStd(Memo));

  R.DeviatingRecipient = DeviatingRecipientCheckBox->isChecked();
  R.CreatePdf = CreatePdfCheckBox->isChecked();

  // No reason chosen is no code, which the check refuses.
  if (!R.Accepted) {
    const int Index = ReasonComboBox->currentIndex();
    const bool Chosen = Index >= 0 && Index < static_cast<int>(std::size(RefusalReasons));
    R.RejectionCode = Chosen ? RefusalReasons[Index].Code : std::string_view();
  }
  return R;
}

void TMainForm::OpenFolderInFileManager(const QString& AFolder) {
  if (!QFileInfo(AFolder).isDir() || FShell.OpenUrl(QUrl::fromLocalFile(AFolder))) return;
  // Without a file manager (or xdg-open) the user still has to find the files.
  FShell.ShowInformation(
      this, QStringLiteral("Der Zielordner konnte nicht geöffnet werden. Die Dateien liegen im Ordner:\r\n") +
                QDir::toNativeSeparators(QDir::cleanPath(AFolder)));
}

void TMainForm::OpenWebsite(const QString& AUrl) {
  if (FShell.OpenUrl(QUrl(AUrl))) return;
  // Without a browser the address is shown, so it can be typed elsewhere.
  FShell.ShowInformation(
      this, QStringLiteral("Die Webseite konnte nicht geöffnet werden, weil kein Webbrowser gestartet werden konnte. "
                           "Sie finden sie unter:\r\n") +
                AUrl);
}

void TMainForm::MenuItem4Click() { close(); }

void TMainForm::MenuItem5Click() { OpenWebsite(QString::fromUtf8(WebsiteUrl)); }

void TMainForm::MenuItem7Click() {
  TWindowSettings Settings = LoadWindowSettings();
  if (FShell.EditSettings(this, Settings)) SaveWindowSettings(Settings);
}

void TMainForm::MenuItem9Click() {
  const std::unique_ptr<TRegister> Register = OpenSettingsRegister();
  if (!Register)
    return FShell.ShowInformation(this, QStringLiteral("Antworten werden nicht im Register festgehalten. Sie "
                                                       "schalten es unter Datei > Einstellungen … ein."));
  TAnswersDialog Dialog(*Register, FShell, this);
  Dialog.exec();
}

void TMainForm::MenuItem10Click() {
  const std::unique_ptr<TRegister> Register = OpenSettingsRegister();
  if (!Register)
    return FShell.ShowInformation(this, QStringLiteral("Antworten werden nicht im Register festgehalten; ohne Register "
                                                       "weiß das Programm nicht, was offen ist. Sie schalten es unter "
                                                       "Datei > Einstellungen … ein."));
  TWindowSettings Settings = LoadWindowSettings();
  TPendingDialog Dialog(*Register, FShell, Settings.PendingFolder, FTodayLocal(), this);
  const bool Chosen = Dialog.exec() == QDialog::Accepted;
  if (!Dialog.Folder().isEmpty() && Dialog.Folder() != Settings.PendingFolder) {
    Settings.PendingFolder = Dialog.Folder();
    SaveWindowSettings(Settings);
  }
  if (Chosen) ChooseInputFile(Dialog.ChosenFile());
}

// The guide as a page the system's browser shows; without it, where else it is.
void TMainForm::MenuItem8Click() {
  for (const QString& Guide : GuideCandidates(QCoreApplication::applicationDirPath())) {
    if (!QFileInfo(Guide).isFile()) continue;
    if (FShell.OpenUrl(QUrl::fromLocalFile(Guide))) return;
    FShell.ShowInformation(this, QStringLiteral("Die Anleitung konnte nicht geöffnet werden, weil kein Webbrowser "
                                                "gestartet werden konnte. Sie liegt unter:\r\n") +
                                     QDir::toNativeSeparators(Guide));
    return;
  }
  FShell.ShowInformation(this, QString::fromUtf8(GuideNotFound) + QString::fromUtf8(WebsiteUrl));
}

void TMainForm::MenuItem6Click() {
  FShell.ShowMessage(this, ProgramDisplayName(),
                     QStringLiteral("Tandor eEB Edition\rVersion ") + QString::fromUtf8(ProgramVersion));
}

}  // namespace eeb
