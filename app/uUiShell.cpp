/*
 * Asks the user for files, answers and settings through modal Qt dialogs, and hands links and
 * folders to the desktop. The message boxes pass their text through QtLineBreaks and are shown by
 * RunBox; both file choosers set up a QFileDialog and leave filters, size and result to
 * RunFileDialog. Each dialog lives on the stack of its method and owns its widgets, so results are
 * read after exec returns and before the method ends. Between calls only the choice of native or
 * Qt dialogs and, in QSettings, the folder last used for opening are kept.
 */
#include "app/uUiShell.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/uProgram.h"
#include "app/uSettings.h"
#include "eeb/uRegister.h"

namespace eeb {

QString QtNameFilter(const TFileFilter& AFilter) {
  return AFilter.Name + QStringLiteral(" (") + AFilter.Pattern + u')';
}

QString QtLineBreaks(const QString& AText) {
  QString R = AText;
  // CR LF has to go first: "a\r\nb\rc" becomes "a\nb\nc". Replacing the lone CR first would turn
  // each CR LF into two line breaks.
  R.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  R.replace(u'\r', u'\n');
  return R;
}

namespace {

// Keeps the order of AFilters, as RunFileDialog preselects the first entry.
QStringList NameFilters(const QList<TFileFilter>& AFilters) {
  QStringList R;
  for (const TFileFilter& F : AFilters) R << QtNameFilter(F);
  return R;
}

// Settings key of the folder last chosen in the open dialog. The save dialog proposes a folder of its own
// for each answer instead.
const char* const OpenFolderKey = "Dialoge/LetzterOrdnerEingabe";

// Details dialog: its size when the screen has room, and the share of the screen it takes at most.
constexpr int DetailsWidth = 760;
constexpr int DetailsHeight = 520;
// On a free area of 800 x 600 the limit is 720 x 540, so the dialog opens at 720 x 520; at 1366 x
// 768 the limit exceeds both sizes and 760 x 520 stands.
constexpr double DetailsScreenShare = 0.9;
// Space above and below a table row's text; Qt's default rows are about twice the text's height.
constexpr int DetailsRowPadding = 6;

// What a window frame's title bar needs besides the caption's text: icon, buttons and margins.
constexpr int CaptionAllowance = 160;
// What a dialog's frame takes besides its contents, at most, left free on a small screen.
constexpr int FrameAllowance = 40;

// The folder last chosen, else the user's Downloads folder, where court messages arrive.
void OpenInRememberedFolder(QFileDialog& ADialog) {
  // A key never written reads as empty. A remembered folder may also have been deleted or lie on a
  // drive now absent, hence the check that it is still a folder.
  QString Folder = QSettings().value(QString::fromLatin1(OpenFolderKey)).toString();
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
    Folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  // If there is no Downloads folder either, the dialog keeps the start folder Qt gives it.
  if (!Folder.isEmpty() && QFileInfo(Folder).isDir()) ADialog.setDirectory(Folder);
}

// A dialog no larger than the free area of its parent's screen.
void FitToScreen(QWidget& ADialog, const QWidget* AParent) {
  // Call this once the dialog has all its widgets and before exec: the sizes below come from its
  // finished layout.
  const QScreen* Screen = AParent != nullptr ? AParent->screen() : ADialog.screen();
  if (Screen == nullptr) return;
  // Applies style and font now; otherwise the size hints below could be measured with values that
  // change when the dialog is shown.
  ADialog.ensurePolished();
  const QSize Free = Screen->availableSize() - QSize(FrameAllowance, FrameAllowance);
  // A screen smaller than the dialog's layout wants (1366 x 768 at 200 %) squeezes its parts instead.
  ADialog.setMinimumSize(ADialog.minimumSizeHint().boundedTo(Free));
  // Grows to the hint, keeps a larger size already set, and caps last so that the screen wins:
  // hint 700 x 500, current 640 x 480 and free 643 x 344 give 643 x 344.
  ADialog.resize(ADialog.sizeHint().expandedTo(ADialog.size()).boundedTo(Free));
  ADialog.setMaximumSize(Free);
}

// A box at least as wide as its caption needs, so the frame shows the caption whole.
void KeepCaptionWhole(QMessageBox& ABox) {
  // Relies on QMessageBox laying itself out in a grid. Should Qt use another layout, the cast
  // gives null and the box merely keeps its usual width.
  auto* Grid = qobject_cast<QGridLayout*>(ABox.layout());
  if (Grid == nullptr) return;
  // Measured with the box's own font, which need not be the title bar's. A caption 200 pixels wide
  // asks for 360.
  const int Width = ABox.fontMetrics().horizontalAdvance(ABox.windowTitle()) + CaptionAllowance;
  // A message box computes its size from its layout whenever it is shown, so a width set from
  // outside would not last. A spacer of no height in a new last row, across all columns, widens
  // the layout itself; the grid takes ownership of it.
  Grid->addItem(new QSpacerItem(Width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), Grid->rowCount(), 0, 1,
                Grid->columnCount());
}

// The caption must be set before this call, since it is measured here. The result names a standard
// button; for buttons added by hand, ask clickedButton instead.
int RunBox(QMessageBox& ABox) {
  ABox.setTextFormat(Qt::PlainText);  // paths and messages may hold "<"
  KeepCaptionWhole(ABox);
  return ABox.exec();
}

// Shows a dialog whose mode, folder and proposed name the caller has already set. Returns an empty
// string on cancel, which both callers take as "nothing chosen".
QString RunFileDialog(QFileDialog& ADialog, bool AUseNativeDialogs, const QList<TFileFilter>& AFilters,
                      const QWidget* AParent) {
  ADialog.setOption(QFileDialog::DontUseNativeDialog, !AUseNativeDialogs);
  const QStringList Filters = NameFilters(AFilters);
  ADialog.setNameFilters(Filters);
  if (!Filters.isEmpty()) ADialog.selectNameFilter(Filters.first());
  FitToScreen(ADialog, AParent);
  if (ADialog.exec() != QDialog::Accepted) return {};
  const QStringList Files = ADialog.selectedFiles();
  // Both callers use a file mode that allows one file, so the first entry is the whole choice.
  return Files.isEmpty() ? QString() : Files.first();
}

QWidget* NewDetailsFacts(const TRequestDetails& ADetails, QWidget* AParent) {
  auto* Facts = new QWidget(AParent);
  auto* Form = new QFormLayout(Facts);
  Form->setContentsMargins(0, 0, 0, 0);
  for (const auto& [Label, Value] : ADetails.Facts) {
    auto* V = new QLabel(Value, Facts);
    // Without this QLabel guesses the format, and a value that looks like markup would be rendered
    // instead of shown as it is.
    V->setTextFormat(Qt::PlainText);
    V->setWordWrap(true);
    V->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Form->addRow(Label + u':', V);
  }
  return Facts;
}

QTableWidget* NewDetailsTable(const TRequestDetails& ADetails, QWidget* AParent) {
  auto* Table =
      new QTableWidget(static_cast<int>(ADetails.Rows.size()), static_cast<int>(ADetails.Columns.size()), AParent);
  Table->setHorizontalHeaderLabels(ADetails.Columns);
  Table->verticalHeader()->setVisible(false);
  Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + DetailsRowPadding);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Rows are one text line high, so a long value is cut off in its cell; the tool tip set below
  // holds it in full.
  Table->setWordWrap(false);
  // Rows may differ in length from the header. With three columns, a row of five values shows its
  // first three, and a row of two leaves the third cell without an item.
  for (int R = 0; R < ADetails.Rows.size(); ++R)
    for (int C = 0; C < ADetails.Rows[R].size() && C < Table->columnCount(); ++C) {
      auto* Item = new QTableWidgetItem(ADetails.Rows[R][C]);
      Item->setToolTip(ADetails.Rows[R][C]);
      Table->setItem(R, C, Item);
    }
  // Only after filling, because the widths are taken from the cells' contents. The last column
  // then takes whatever width is left.
  Table->resizeColumnsToContents();
  Table->horizontalHeader()->setStretchLastSection(true);
  return Table;
}

}  // namespace

QString TQtUiShell::ChooseOpenFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters) {
  QFileDialog Dialog(AParent, ATitle);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setFileMode(QFileDialog::ExistingFile);
  OpenInRememberedFolder(Dialog);
  const QString File = RunFileDialog(Dialog, FUseNativeDialogs, AFilters, AParent);
  // Written only after a confirmed choice, so cancelling leaves the remembered folder as it was.
  if (!File.isEmpty()) QSettings().setValue(QString::fromLatin1(OpenFolderKey), QFileInfo(File).absolutePath());
  return File;
}

// The dialog shows the proposed folder itself, also where a native dialog cannot open a folder that is not
// there yet; a folder made only for the dialog does not stay behind.
QString TQtUiShell::ChooseSaveFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters,
                                   const QString& AProposedFile) {
  const QFileInfo Proposed(AProposedFile);
  const QString Folder = Proposed.absolutePath();
  // True only if this call created the folder, so one that was there before is never removed
  // below. mkdir makes a single level: if the parent is missing too, nothing is made and nothing
  // needs removing.
  const bool Made = !QFileInfo::exists(Folder) && QDir().mkdir(Folder);
  QFileDialog Dialog(AParent, ATitle);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  Dialog.setDirectory(Folder);
  Dialog.selectFile(Proposed.fileName());
  const QString File = RunFileDialog(Dialog, FUseNativeDialogs, AFilters, AParent);
  // With "/x/Antwort" made for the dialog, choosing "/x/a.xml" or cancelling removes it, while
  // "/x/Antwort/a.xml" keeps it for the file to come. rmdir deletes only an empty folder, so
  // anything the user put there meanwhile survives.
  if (Made && (File.isEmpty() || QFileInfo(File).absolutePath() != Folder)) QDir().rmdir(Folder);
  return File;
}

bool TQtUiShell::AskYesNo(QWidget* AParent, const QString& AText, bool ADefaultYes) {
  QMessageBox Box(QMessageBox::Question, QStringLiteral("Bitte bestätigen"), QtLineBreaks(AText),
                  QMessageBox::Yes | QMessageBox::No, AParent);
  Box.setDefaultButton(ADefaultYes ? QMessageBox::Yes : QMessageBox::No);
  // Anything but Yes counts as No, closing the box with Escape included.
  return RunBox(Box) == QMessageBox::Yes;
}

void TQtUiShell::ShowError(QWidget* AParent, const QString& AText) {
  QMessageBox Box(QMessageBox::Critical, QStringLiteral("Fehler"), QtLineBreaks(AText), QMessageBox::Ok, AParent);
  RunBox(Box);
}

bool TQtUiShell::ShowCreated(QWidget* AParent, const QString& AText) {
  // NoButton because the two buttons follow; Qt adds an OK button of its own only to a box that
  // has none.
  QMessageBox Box(QMessageBox::Information, ProgramDisplayName(), QtLineBreaks(AText), QMessageBox::NoButton, AParent);
  QPushButton* Open = Box.addButton(QStringLiteral("&Ordner öffnen"), QMessageBox::ActionRole);
  QPushButton* Close = Box.addButton(QStringLiteral("&Schließen"), QMessageBox::RejectRole);
  Box.setDefaultButton(Close);
  Box.setEscapeButton(Close);
  RunBox(Box);
  // Compares pointers, as exec's result does not identify buttons with custom texts. Escape
  // reports Close as clicked and so gives false.
  return Box.clickedButton() == Open;
}

// ASettings is written only after OK, so cancelling leaves it untouched. The administrator flags
// and PendingFolder are never changed here.
bool TQtUiShell::EditSettings(QWidget* AParent, TWindowSettings& ASettings) {
  QDialog Dialog(AParent);
  Dialog.setWindowTitle(QStringLiteral("Einstellungen"));
  auto* Column = new QVBoxLayout(&Dialog);
  auto* Label =
      new QLabel(QStringLiteral("&Antwortordner (leer: jede Antwort neben der Datei des Gerichts):"), &Dialog);
  Column->addWidget(Label);
  auto* Row = new QHBoxLayout;
  auto* Folder = new QLineEdit(QDir::toNativeSeparators(ASettings.AnswersFolder), &Dialog);
  Folder->setObjectName(QStringLiteral("AnswersFolderEdit"));
  Folder->setAccessibleName(QStringLiteral("Antwortordner"));
  Folder->setAccessibleDescription(
      QStringLiteral("Jede Antwort kommt in einen eigenen Ordner darin; leer: neben die Datei des Gerichts"));
  Folder->setClearButtonEnabled(true);
  // The buddy makes Alt+A in the label's text jump to the field. The letters marked in this dialog
  // are A, D, R and B; a new one should differ, since a shared letter only moves the focus between
  // its owners.
  Label->setBuddy(Folder);
  Row->addWidget(Folder, 1);
  auto* Browse = new QPushButton(QStringLiteral("&Durchsuchen …"), &Dialog);
  Browse->setObjectName(QStringLiteral("AnswersFolderBrowseButton"));
  Browse->setAccessibleName(QStringLiteral("Antwortordner auswählen"));
  Row->addWidget(Browse);
  Column->addLayout(Row);
  auto* Keep = new QCheckBox(QStringLiteral("Antworten im &Register festhalten"), &Dialog);
  Keep->setObjectName(QStringLiteral("KeepRegisterCheckBox"));
  Keep->setAccessibleDescription(
      QStringLiteral("Jede Antwort wird festgehalten; vor einer zweiten Antwort auf dieselbe Nachricht wird gefragt"));
  Keep->setChecked(ASettings.KeepRegister);
  Column->addWidget(Keep);
  auto* RegisterLabel =
      new QLabel(QStringLiteral("Registerdatei oder Serveradresse postgresql://… (leer: am ü&blichen Ort):"), &Dialog);
  Column->addWidget(RegisterLabel);
  // A server's address is no path: its slashes stay.
  const auto IsServer = [](const QString& AText) { return IsServerLocation(AText.toStdString()); };
  auto* RegisterFile = new QLineEdit(
      IsServer(ASettings.RegisterFile) ? ASettings.RegisterFile : QDir::toNativeSeparators(ASettings.RegisterFile),
      &Dialog);
  RegisterFile->setObjectName(QStringLiteral("RegisterFileEdit"));
  RegisterFile->setAccessibleName(QStringLiteral("Registerdatei oder Serveradresse"));
  RegisterFile->setClearButtonEnabled(true);
  RegisterLabel->setBuddy(RegisterFile);
  Column->addWidget(RegisterFile);
  QObject::connect(Keep, &QCheckBox::toggled, RegisterFile, &QWidget::setEnabled);
  // The box was checked before the connection existed, so its first state has to be passed on by
  // hand. A disabled field keeps its text, which is still saved on OK.
  RegisterFile->setEnabled(Keep->isChecked());
  // What the administrator fixed is shown as such and cannot be changed here.
  const auto MarkFixed = [&Dialog, Column](QLineEdit* AEdit, const QString& AName, int AAt) {
    // Read-only rather than disabled, so that the value can still be focused, selected and copied.
    AEdit->setReadOnly(true);
    AEdit->setClearButtonEnabled(false);
    AEdit->setAccessibleDescription(QStringLiteral("Vom Administrator festgelegt"));
    auto* Fixed = new QLabel(QStringLiteral("Vom Administrator festgelegt."), &Dialog);
    Fixed->setObjectName(AName);
    Column->insertWidget(AAt, Fixed);
  };
  if (ASettings.RegisterFileByAdministrator)
    MarkFixed(RegisterFile, QStringLiteral("RegisterFileByAdministratorLabel"), Column->indexOf(RegisterFile) + 1);
  if (ASettings.AnswersFolderByAdministrator) {
    // The button fills the field through setText, which also works on a read-only field, so it has
    // to be disabled separately.
    Browse->setEnabled(false);
    // Folder sits in the nested row, where Column->indexOf would not find it and give -1. The
    // position of Keep, the next item in the column, puts the note right below that row.
    MarkFixed(Folder, QStringLiteral("AnswersFolderByAdministratorLabel"), Column->indexOf(Keep));
  }
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
  Column->addWidget(Buttons);
  QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  const bool Native = FUseNativeDialogs;
  QObject::connect(Browse, &QPushButton::clicked, &Dialog, [&Dialog, Folder, Native] {
    const QString Chosen = QFileDialog::getExistingDirectory(
        &Dialog, QStringLiteral("Antwortordner auswählen"), Folder->text(),
        Native ? QFileDialog::ShowDirsOnly : QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // Cancelling the folder dialog gives an empty string; the field then keeps its text, since
    // empty would mean "beside the court's file".
    if (!Chosen.isEmpty()) Folder->setText(QDir::toNativeSeparators(Chosen));
  });
  FitToScreen(Dialog, AParent);
  if (Dialog.exec() != QDialog::Accepted) return false;
  const QString Text = Folder->text().trimmed();
  // Blanks alone count as empty. A relative path is resolved against the working directory: in
  // "/home/a", "Antworten/../Neu" is stored as "/home/a/Neu" and so means the same folder in a
  // later run.
  ASettings.AnswersFolder = Text.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(Text).absoluteFilePath());
  ASettings.KeepRegister = Keep->isChecked();
  // A server address is stored as typed but for outer blanks: made absolute it would get the
  // working directory in front, and cleanPath would shrink its "//" to "/".
  const QString Register = RegisterFile->text().trimmed();
  ASettings.RegisterFile =
      Register.isEmpty() || IsServer(Register) ? Register : QDir::cleanPath(QFileInfo(Register).absoluteFilePath());
  return true;
}

void TQtUiShell::ShowMessage(QWidget* AParent, const QString& ACaption, const QString& AText) {
  QMessageBox Box(QMessageBox::NoIcon, ACaption, QtLineBreaks(AText), QMessageBox::Ok, AParent);
  RunBox(Box);
}

void TQtUiShell::ShowInformation(QWidget* AParent, const QString& AText) {
  QMessageBox Box(QMessageBox::Information, ProgramDisplayName(), QtLineBreaks(AText), QMessageBox::Ok, AParent);
  RunBox(Box);
}

void TQtUiShell::ShowRequestDetails(QWidget* AParent, const QString& ATitle, const TRequestDetails& ADetails) {
  QDialog Dialog(AParent);
  Dialog.setWindowTitle(ATitle);
  auto* Column = new QVBoxLayout(&Dialog);
  Column->addWidget(NewDetailsFacts(ADetails, &Dialog));
  Column->addWidget(NewDetailsTable(ADetails, &Dialog), 1);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, &Dialog);
  // Close has the reject role, so rejected is the only signal needed.
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Column->addWidget(Buttons);

  // Without a parent there is no screen to measure here, and the fixed size is used as it is.
  QSize Size(DetailsWidth, DetailsHeight);
  if (const QScreen* Screen = AParent != nullptr ? AParent->screen() : nullptr)
    Size = Size.boundedTo(Screen->availableSize() * DetailsScreenShare);
  Dialog.resize(Size);
  Dialog.exec();
}

// True means that the request was handed to the desktop, not that the page or folder was really
// shown.
bool TQtUiShell::OpenUrl(const QUrl& AUrl) { return QDesktopServices::openUrl(AUrl); }

}  // namespace eeb
