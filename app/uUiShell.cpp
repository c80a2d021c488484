/*
 * Shows the dialogs and message boxes the window asks for and hands web addresses and folders to
 * the desktop. Each dialog runs its own event loop, so a call returns only when the user has
 * closed it. The open and the save dialog share one routine but remember their folders separately
 * through QSettings, so the organization and application names must be set before the first of
 * them. Texts are shown as plain text, never as markup.
 */
#include "app/uUiShell.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/uProgram.h"

namespace eeb {

// A name "XML" with the pattern "*.xml" gives "XML (*.xml)"; Qt reads the pattern from the
// parentheses.
QString QtNameFilter(const TFileFilter& AFilter) {
  return AFilter.Name + QStringLiteral(" (") + AFilter.Pattern + u')';
}

QString QtLineBreaks(const QString& AText) {
  QString R = AText;
  // The pair has to go first: replacing "\r" before it would turn one "\r\n" into two line breaks.
  // "a\r\nb\rc" becomes "a\nb\nc".
  R.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  R.replace(u'\r', u'\n');
  return R;
}

namespace {

QStringList NameFilters(const QList<TFileFilter>& AFilters) {
  QStringList R;
  for (const TFileFilter& F : AFilters) R << QtNameFilter(F);
  return R;
}

// Settings keys of the folders last chosen in the open and in the save dialog.
const char* const OpenFolderKey = "Dialoge/LetzterOrdnerEingabe";
// A key of its own, so saving in another folder does not move the next open dialog.
const char* const SaveFolderKey = "Dialoge/LetzterOrdnerAusgabe";

// Details dialog: its size when the screen has room, and the share of the screen it takes at most.
constexpr int DetailsWidth = 760;
constexpr int DetailsHeight = 520;
constexpr double DetailsScreenShare = 0.9;
// Space above and below a table row's text; Qt's default rows are about twice the text's height.
constexpr int DetailsRowPadding = 6;

void OpenInRememberedFolder(QFileDialog& ADialog, const char* AKey) {
  const QString Folder = QSettings().value(QString::fromLatin1(AKey)).toString();
  // A folder that has been removed since is passed over, and the dialog starts where Qt puts it.
  if (!Folder.isEmpty() && QFileInfo(Folder).isDir()) ADialog.setDirectory(Folder);
}

// Returns the chosen path, or an empty text when the user cancels; cancelling also leaves the
// remembered folder as it was.
QString RunFileDialog(QFileDialog& ADialog, bool AUseNativeDialogs, const QList<TFileFilter>& AFilters,
                      const char* AFolderKey) {
  ADialog.setOption(QFileDialog::DontUseNativeDialog, !AUseNativeDialogs);
  const QStringList Filters = NameFilters(AFilters);
  ADialog.setNameFilters(Filters);
  if (!Filters.isEmpty()) ADialog.selectNameFilter(Filters.first());
  if (ADialog.exec() != QDialog::Accepted) return {};
  const QStringList Files = ADialog.selectedFiles();
  if (Files.isEmpty()) return {};
  // Stores the folder, not the file: "/a/b/x.xml" leaves "/a/b".
  QSettings().setValue(QString::fromLatin1(AFolderKey), QFileInfo(Files.first()).absolutePath());
  return Files.first();
}

QWidget* NewDetailsFacts(const TRequestDetails& ADetails, QWidget* AParent) {
  auto* Facts = new QWidget(AParent);
  auto* Form = new QFormLayout(Facts);
  Form->setContentsMargins(0, 0, 0, 0);
  for (const auto& [Label, Value] : ADetails.Facts) {
    auto* V = new QLabel(Value, Facts);
    // A value holding "<" appears as written instead of being read as markup.
    V->setTextFormat(Qt::PlainText);
    V->setWordWrap(true);
    // Lets the user copy a value, such as a file number, by mouse or keyboard.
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
  Table->setWordWrap(false);
  // A row may differ in length from the header: missing cells stay empty, and cells beyond the
  // last column are dropped.
  for (int R = 0; R < ADetails.Rows.size(); ++R)
    for (int C = 0; C < ADetails.Rows[R].size() && C < Table->columnCount(); ++C) {
      auto* Item = new QTableWidgetItem(ADetails.Rows[R][C]);
      // Rows do not wrap, so the tooltip shows a text that its column cuts off.
      Item->setToolTip(ADetails.Rows[R][C]);
      Table->setItem(R, C, Item);
    }
  // Has to follow the filling, since the widths are measured from the cells; the last column then
  // takes the space left over.
  Table->resizeColumnsToContents();
  Table->horizontalHeader()->setStretchLastSection(true);
  return Table;
}

}  // namespace

QString TQtUiShell::ChooseOpenFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters) {
  QFileDialog Dialog(AParent, ATitle);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setFileMode(QFileDialog::ExistingFile);
  OpenInRememberedFolder(Dialog, OpenFolderKey);
  return RunFileDialog(Dialog, FUseNativeDialogs, AFilters, OpenFolderKey);
}

QString TQtUiShell::ChooseSaveFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters,
                                   const QString& ADefaultName) {
  QFileDialog Dialog(AParent, ATitle);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setFileMode(QFileDialog::AnyFile);
  // The dialog accepts an existing file without a question, so any confirmation has to come from
  // the caller.
  Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  OpenInRememberedFolder(Dialog, SaveFolderKey);
  // Set after the folder, so that a bare file name is proposed inside it.
  Dialog.selectFile(ADefaultName);
  return RunFileDialog(Dialog, FUseNativeDialogs, AFilters, SaveFolderKey);
}

bool TQtUiShell::AskYesNo(QWidget* AParent, const QString& AText, bool ADefaultYes) {
  QMessageBox Box(QMessageBox::Question, QStringLiteral("Bitte bestätigen"), QtLineBreaks(AText),
                  QMessageBox::Yes | QMessageBox::No, AParent);
  Box.setTextFormat(Qt::PlainText);
  Box.setDefaultButton(ADefaultYes ? QMessageBox::Yes : QMessageBox::No);
  // Escape or closing the box counts as No, the only button Qt can take as the escape button here.
  return Box.exec() == QMessageBox::Yes;
}

void TQtUiShell::ShowError(QWidget* AParent, const QString& AText) {
  QMessageBox Box(QMessageBox::Critical, QStringLiteral("Fehler"), QtLineBreaks(AText), QMessageBox::Ok, AParent);
  Box.setTextFormat(Qt::PlainText);  // paths and messages may hold "<"
  Box.exec();
}

void TQtUiShell::ShowMessage(QWidget* AParent, const QString& ACaption, const QString& AText) {
  QMessageBox Box(QMessageBox::NoIcon, ACaption, QtLineBreaks(AText), QMessageBox::Ok, AParent);
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

void TQtUiShell::ShowInformation(QWidget* AParent, const QString& AText) {
  QMessageBox Box(QMessageBox::Information, ProgramDisplayName(), QtLineBreaks(AText), QMessageBox::Ok, AParent);
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

void TQtUiShell::ShowRequestDetails(QWidget* AParent, const QString& ATitle, const TRequestDetails& ADetails) {
  // The dialog lives on the stack and owns the widgets created below, which go with it when the
  // method returns.
  QDialog Dialog(AParent);
  Dialog.setWindowTitle(ATitle);
  auto* Column = new QVBoxLayout(&Dialog);
  Column->addWidget(NewDetailsFacts(ADetails, &Dialog));
  // The stretch factor gives the table the extra height when the dialog grows.
  Column->addWidget(NewDetailsTable(ADetails, &Dialog), 1);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, &Dialog);
  // The Close button has the reject role, so it arrives as rejected.
  QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
  Column->addWidget(Buttons);

  QSize Size(DetailsWidth, DetailsHeight);
  // Width and height are limited separately: a free area of 800 x 500 allows 720 x 450, so both
  // shrink, while 1920 x 1040 leaves 760 x 520. Without a parent there is no screen to measure,
  // and the full size is used.
  if (const QScreen* Screen = AParent != nullptr ? AParent->screen() : nullptr)
    Size = Size.boundedTo(Screen->availableSize() * DetailsScreenShare);
  Dialog.resize(Size);
  Dialog.exec();
}

bool TQtUiShell::OpenUrl(const QUrl& AUrl) { return QDesktopServices::openUrl(AUrl); }

}  // namespace eeb
