#include "app/uAnswersDialog.h"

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
#include "service/uAnswerRecord.h"

namespace eeb {

namespace {

constexpr int DialogWidth = 1040, DialogHeight = 480;
// Wide enough for the header and the usual values; the answer file takes the rest.
constexpr int ColumnWidths[] = {140, 160, 170, 130, 230};

QString FromStd(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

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
  SearchLabel->setBuddy(SearchEdit);
  SearchRow->addWidget(SearchLabel);
  SearchRow->addWidget(SearchEdit, 1);
  Column->addLayout(SearchRow);

  AnswersTable = new QTableWidget(0, 6, this);
  AnswersTable->setObjectName(QStringLiteral("AnswersTable"));
  AnswersTable->setAccessibleName(QStringLiteral("Gegebene Antworten, die neueste zuerst"));
  AnswersTable->setHorizontalHeaderLabels(
      {QStringLiteral("Beantwortet am"), QStringLiteral("Gericht"), QStringLiteral("Aktenzeichen des Gerichts"),
       QStringLiteral("Unser Aktenzeichen"), QStringLiteral("Entscheidung"), QStringLiteral("Antwortdatei")});
  AnswersTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  AnswersTable->setSelectionMode(QAbstractItemView::SingleSelection);
  AnswersTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AnswersTable->verticalHeader()->hide();
  AnswersTable->horizontalHeader()->setStretchLastSection(true);
  AnswersTable->setWordWrap(false);
  for (int C = 0; C < static_cast<int>(std::size(ColumnWidths)); ++C) AnswersTable->setColumnWidth(C, ColumnWidths[C]);
  Column->addWidget(AnswersTable, 1);

  auto* Buttons = new QDialogButtonBox(this);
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
  resize(DialogWidth, DialogHeight);
  ShowRows(QString());
}

void TAnswersDialog::ShowRows(const QString& ASearch) {
  TRegisterFilter Filter;
  Filter.SearchText = ASearch.trimmed().toStdString();
  try {
    FRows = FRegister.List(Filter);
  } catch (const Exception& E) {
    FRows.clear();
    FShell.ShowError(this, QString::fromUtf8(E.what()));
  }
  AnswersTable->setRowCount(static_cast<int>(FRows.size()));
  for (int R = 0; R < static_cast<int>(FRows.size()); ++R) {
    const TRegisterRow& Row = FRows[static_cast<std::size_t>(R)];
    const QString Court = Row.CourtName.empty() ? FromStd(Row.CourtCode) : FromStd(Row.CourtName);
    const QString Decision = FromStd(DecisionText(Row)) +
                             (Row.State == TRegisterState::rsReplaced ? QStringLiteral(" (ersetzt)") : QString());
    const QString Cells[] = {FromStd(IsoDateTimeToGermanDateTime(Row.CreatedAtLocal)),
                             Court,
                             FromStd(Row.CourtFileNumber),
                             FromStd(Row.OwnFileNumber),
                             Decision,
                             QDir::toNativeSeparators(FromStd(Row.XmlFile))};
    for (int C = 0; C < static_cast<int>(std::size(Cells)); ++C) {
      auto* Item = new QTableWidgetItem(Cells[C]);
      Item->setToolTip(Cells[C]);  // a long path or court name in full
      AnswersTable->setItem(R, C, Item);
    }
  }
  if (!FRows.empty()) AnswersTable->selectRow(0);
  UpdateButtons();
}

const TRegisterRow* TAnswersDialog::Current() const {
  const int R = AnswersTable->currentRow();
  return R >= 0 && R < static_cast<int>(FRows.size()) ? &FRows[static_cast<std::size_t>(R)] : nullptr;
}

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
  if (!QFileInfo::exists(FromStd(Row->PdfFile)))
    return FShell.ShowError(
        this, QStringLiteral("Der Bericht ") + FromStd(Row->PdfFile) + QStringLiteral(" ist nicht mehr da."));
  FShell.OpenUrl(QUrl::fromLocalFile(FromStd(Row->PdfFile)));
}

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

}  // namespace eeb
