/*
 * Shows the answers kept in the register in a searchable table and lets the user open an answer's
 * folder or report, export the rows and delete old entries. ShowRows reads the matching rows into
 * FRows and fills the table in the same order, so a table row number is also an index into FRows.
 * The button handlers rely on that through Current. The search box and the deletion both lead back
 * to ShowRows, and errors the register throws there are shown through the shell.
 */
#include "app/uAnswersDialog.h"

#include <optional>

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/uUiShell.h"
#include "eeb/uDateTime.h"
#include "eeb/uFileOutput.h"
#include "eeb/uAnswerRecord.h"

namespace eeb {

namespace {

// The first five columns take 140 + 160 + 170 + 130 + 230 = 830 pixels, which leaves a little
// under 210 of the 1040 for the answer file.
constexpr int DialogWidth = 1040, DialogHeight = 480;
// The newest this many are shown at once, so that a register of years opens at once; the search finds any.
constexpr std::size_t ShownRows = 1000;

// Both directions between std::string and QString use UTF-8, so umlauts in names and paths
// survive.
QString FromStd(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

// AWidths may be shorter than AColumns: the widths go to the columns from the left, and the last
// column stretches over what remains. Cells are read-only and one whole row is selected at a time.
QTableWidget* NewRowTable(QWidget* AParent, const QStringList& AColumns, std::initializer_list<int> AWidths) {
  auto* Table = new QTableWidget(0, static_cast<int>(AColumns.size()), AParent);
  Table->setHorizontalHeaderLabels(AColumns);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setWordWrap(false);
  Table->verticalHeader()->hide();
  Table->horizontalHeader()->setStretchLastSection(true);
  int C = 0;
  for (const int W : AWidths) Table->setColumnWidth(C++, W);
  return Table;
}

// ARow must already exist in the table, so the caller sets the row count first. The table takes
// ownership of the items. The tooltip repeats the text because a narrow column cuts it off.
void SetTableRow(QTableWidget* ATable, int ARow, std::initializer_list<QString> ACells) {
  int C = 0;
  for (const QString& Cell : ACells) {
    auto* Item = new QTableWidgetItem(Cell);
    Item->setToolTip(Cell);
    ATable->setItem(ARow, C++, Item);
  }
}

TAnswersDialog::TAnswersDialog(TRegister& ARegister, TUiShell& AShell, QWidget* AParent)
    : QDialog(AParent), FRegister(ARegister), FShell(AShell) {
  setWindowTitle(QStringLiteral("Gegebene Antworten"));
  auto* Column = new QVBoxLayout(this);
  auto* SearchRow = new QHBoxLayout;
  auto* SearchLabel = new QLabel(QStringLiteral("&Suchen:"), this);
  SearchEdit = new QLineEdit(this);
  SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  SearchEdit->setAccessibleName(QStringLiteral("Suchen"));
  SearchEdit->setAccessibleDescription(QStringLiteral("Zeigt nur Antworten, in denen der Text vorkommt"));
  SearchEdit->setClearButtonEnabled(true);
  // The buddy makes the label's mnemonic work: Alt+S puts the cursor into the search box.
  SearchLabel->setBuddy(SearchEdit);
  SearchRow->addWidget(SearchLabel);
  SearchRow->addWidget(SearchEdit, 1);
  Column->addLayout(SearchRow);

  // Wide enough for the headers and the usual values; the answer file takes the rest.
  AnswersTable = NewRowTable(
      this,
      {QStringLiteral("Beantwortet am"), QStringLiteral("Gericht"), QStringLiteral("Aktenzeichen des Gerichts"),
       QStringLiteral("Unser Aktenzeichen"), QStringLiteral("Entscheidung"), QStringLiteral("Antwortdatei")},
      {140, 160, 170, 130, 230});
  AnswersTable->setObjectName(QStringLiteral("AnswersTable"));
  AnswersTable->setAccessibleName(QStringLiteral("Gegebene Antworten, die neueste zuerst"));
  Column->addWidget(AnswersTable, 1);

  auto* DeleteRow = new QHBoxLayout;
  auto* DeleteLabel = new QLabel(QStringLiteral("Einträge vor dem &Tag:"), this);
  DeleteBeforeEdit = new QLineEdit(this);
  DeleteBeforeEdit->setObjectName(QStringLiteral("DeleteBeforeEdit"));
  DeleteBeforeEdit->setAccessibleName(QStringLiteral("Einträge vor diesem Tag löschen"));
  DeleteBeforeEdit->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
  DeleteLabel->setBuddy(DeleteBeforeEdit);
  DeleteButton = new QPushButton(QStringLiteral("Einträge &löschen …"), this);
  DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
  DeleteRow->addWidget(DeleteLabel);
  DeleteRow->addWidget(DeleteBeforeEdit);
  DeleteRow->addWidget(DeleteButton);
  DeleteRow->addStretch(1);
  Column->addLayout(DeleteRow);

  auto* Buttons = new QDialogButtonBox(this);
  // The reject role closes the dialog through the rejected signal below; the buttons with the
  // action role leave it open.
  Buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
  OpenFolderButton = Buttons->addButton(QStringLiteral("&Ordner öffnen"), QDialogButtonBox::ActionRole);
  OpenReportButton = Buttons->addButton(QStringLiteral("&Bericht öffnen"), QDialogButtonBox::ActionRole);
  ExportButton = Buttons->addButton(QStringLiteral("Als &CSV exportieren …"), QDialogButtonBox::ActionRole);
  OpenFolderButton->setObjectName(QStringLiteral("OpenFolderButton"));
  OpenReportButton->setObjectName(QStringLiteral("OpenReportButton"));
  ExportButton->setObjectName(QStringLiteral("ExportButton"));
  Column->addWidget(Buttons);

  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(SearchEdit, &QLineEdit::textChanged, this, &TAnswersDialog::ShowRows);
  connect(AnswersTable, &QTableWidget::itemSelectionChanged, this, &TAnswersDialog::UpdateButtons);
  connect(OpenFolderButton, &QPushButton::clicked, this, &TAnswersDialog::OpenFolder);
  connect(OpenReportButton, &QPushButton::clicked, this, &TAnswersDialog::OpenReport);
  connect(ExportButton, &QPushButton::clicked, this, &TAnswersDialog::Export);
  connect(DeleteButton, &QPushButton::clicked, this, &TAnswersDialog::DeleteOlder);
  resize(DialogWidth, DialogHeight);
  // Comes last because ShowRows needs the table and the buttons created above.
  ShowRows(QString());
}

// Runs at every change of the search text. Spaces around the text are dropped, so " Kiel "
// searches for "Kiel".
void TAnswersDialog::ShowRows(const QString& ASearch) {
  TRegisterFilter Filter;
  Filter.SearchText = ASearch.trimmed().toStdString();
  Filter.Limit = ShownRows;
  try {
    FRows = FRegister.List(Filter);
  } catch (const Exception& E) {
    // Emptied before the error is shown, so Current returns null even while the table still holds
    // the earlier rows.
    FRows.clear();
    FShell.ShowError(this, QString::fromUtf8(E.what()));
  }
  // FRows is already the new list here, since changing the row count can change the selection and
  // so call UpdateButtons.
  AnswersTable->setRowCount(static_cast<int>(FRows.size()));
  for (int R = 0; R < static_cast<int>(FRows.size()); ++R) {
    const TRegisterRow& Row = FRows[static_cast<std::size_t>(R)];
    // The court's code stands in where no name is recorded.
    const QString Court = Row.CourtName.empty() ? FromStd(Row.CourtCode) : FromStd(Row.CourtName);
    const QString Decision = FromStd(DecisionText(Row)) +
                             (Row.State == TRegisterState::rsReplaced ? QStringLiteral(" (ersetzt)") : QString());
    SetTableRow(AnswersTable, R,
                {FromStd(IsoDateTimeToGermanDateTime(Row.CreatedAtLocal)), Court, FromStd(Row.CourtFileNumber),
                 FromStd(Row.OwnFileNumber), Decision, QDir::toNativeSeparators(FromStd(Row.XmlFile))});
  }
  if (!FRows.empty()) AnswersTable->selectRow(0);
  // Called directly because the selection signal may not come: row 0 can stay selected while
  // another answer, perhaps without a report, now stands in it.
  UpdateButtons();
}

// The pointer leads into FRows and holds only until ShowRows next replaces the list. Without a
// current row the table gives -1, and the result is null.
const TRegisterRow* TAnswersDialog::Current() const {
  const int R = AnswersTable->currentRow();
  return R >= 0 && R < static_cast<int>(FRows.size()) ? &FRows[static_cast<std::size_t>(R)] : nullptr;
}

// The folder needs a current row and the report a recorded PDF path as well; the export depends
// only on there being rows, not on the selection.
void TAnswersDialog::UpdateButtons() {
  const TRegisterRow* Row = Current();
  OpenFolderButton->setEnabled(Row != nullptr);
  OpenReportButton->setEnabled(Row && !Row->PdfFile.empty());
  ExportButton->setEnabled(!FRows.empty());
}

void TAnswersDialog::OpenFolder() {
  if (const TRegisterRow* Row = Current())
    FShell.OpenUrl(QUrl::fromLocalFile(QFileInfo(FromStd(Row->XmlFile)).absolutePath()));
}

void TAnswersDialog::OpenReport() {
  const TRegisterRow* Row = Current();
  if (!Row || Row->PdfFile.empty()) return;
  // The button's state rests on the recorded path alone, so whether the file still exists is
  // checked only at the click.
  if (!QFileInfo::exists(FromStd(Row->PdfFile)))
    return FShell.ShowError(
        this, QStringLiteral("Der Bericht ") + FromStd(Row->PdfFile) + QStringLiteral(" ist nicht mehr da."));
  FShell.OpenUrl(QUrl::fromLocalFile(FromStd(Row->PdfFile)));
}

// Exports what FRows holds: the rows matching the current search, at most 1000. An empty file name
// means the user cancelled.
void TAnswersDialog::Export() {
  const QString File = FShell.ChooseSaveFile(this, QStringLiteral("Antworten als CSV exportieren"),
                                             {{QStringLiteral("CSV-Dateien"), QStringLiteral("*.csv")}},
                                             QDir(QDir::homePath()).filePath(QStringLiteral("antworten.csv")));
  if (File.isEmpty()) return;
  try {
    WriteFileReplacing(File.toStdString(), RegisterCsv(FRows));
  } catch (const Exception& E) {
    FShell.ShowError(this, QString::fromUtf8(E.what()));
  }
}

// Only the register's rows go, never an answer's files; asked first, „Nein“ the default.
void TAnswersDialog::DeleteOlder() {
  const std::optional<TDateTime> Day = ParseGermanDate(DeleteBeforeEdit->text().toStdString());
  if (!Day)
    return FShell.ShowError(this, QStringLiteral("Bitte geben Sie den Tag als Tag.Monat.Jahr ein, zum Beispiel "
                                                 "01.01.2026."));
  // The question shows the day as it was understood, not as typed, and the deletion uses the same
  // value.
  const QString Shown = FromStd(FormatGermanDate(*Day));
  if (!FShell.AskYesNo(this,
                       QStringLiteral("Alle Einträge des Antwortregisters vor dem ") + Shown +
                           QStringLiteral(" löschen? Die Antworten und Berichte selbst bleiben, wo sie sind."),
                       false))
    return;
  try {
    FRegister.DeleteBefore(FormatIsoDate(*Day));
  } catch (const Exception& E) {
    FShell.ShowError(this, QString::fromUtf8(E.what()));
  }
  // Reads the register again with the search text still in the box, after a failed deletion too,
  // so the table follows what is stored.
  ShowRows(SearchEdit->text());
}

}  // namespace eeb
