/*
 * Lists the unanswered requests of a folder and hands the file of the chosen one to the caller.
 * Search fills FOpen and then the table in the same order, so a row number is also the index into
 * FOpen; sorting or removing rows in the table alone would make Answer pick the wrong file. After
 * the dialog is accepted, ChosenFile() holds the path.
 */
#include "app/uPendingDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/uAnswersDialog.h"
#include "app/uUiShell.h"
#include "eeb/uEEBMessage.h"
#include "eeb/uCodeList.h"

namespace eeb {

namespace {

constexpr int DialogWidth = 1040, DialogHeight = 480;

QString FromStd(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

// The register and the shell are kept as references, so both must outlive the dialog.
TPendingDialog::TPendingDialog(TRegister& ARegister, TUiShell& AShell, const QString& AFolder, TDateTime AToday,
                               QWidget* AParent)
    : QDialog(AParent), FRegister(ARegister), FShell(AShell), FToday(AToday) {
  setWindowTitle(QStringLiteral("Offene Anforderungen"));
  auto* Column = new QVBoxLayout(this);
  auto* Row = new QHBoxLayout;
  auto* Label = new QLabel(QStringLiteral("&Ordner:"), this);
  FolderEdit = new QLineEdit(QDir::toNativeSeparators(AFolder), this);
  FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
  FolderEdit->setAccessibleName(QStringLiteral("Ordner mit den Nachrichten des Gerichts"));
  Label->setBuddy(FolderEdit);
  auto* Browse = new QPushButton(QStringLiteral("&Durchsuchen …"), this);
  SearchButton = new QPushButton(QStringLiteral("&Suchen"), this);
  SearchButton->setObjectName(QStringLiteral("SearchButton"));
  Row->addWidget(Label);
  Row->addWidget(FolderEdit, 1);
  Row->addWidget(Browse);
  Row->addWidget(SearchButton);
  Column->addLayout(Row);

  RequestsTable = NewRowTable(
      this,
      {QStringLiteral("Gericht"), QStringLiteral("Aktenzeichen des Gerichts"), QStringLiteral("Unser Aktenzeichen"),
       QStringLiteral("Erstellt am"), QStringLiteral("Tage offen"), QStringLiteral("Datei")},
      {210, 190, 140, 100, 80});
  RequestsTable->setObjectName(QStringLiteral("RequestsTable"));
  RequestsTable->setAccessibleName(QStringLiteral("Anforderungen ohne Antwort"));
  Column->addWidget(RequestsTable, 1);

  auto* Buttons = new QDialogButtonBox(this);
  // The role only places the button: the box's accepted signal is not connected, so the dialog is
  // accepted through Answer, after its row check.
  AnswerButton = Buttons->addButton(QStringLiteral("&Beantworten"), QDialogButtonBox::AcceptRole);
  AnswerButton->setObjectName(QStringLiteral("AnswerButton"));
  Buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
  Column->addWidget(Buttons);

  connect(SearchButton, &QPushButton::clicked, this, &TPendingDialog::Search);
  connect(FolderEdit, &QLineEdit::returnPressed, this, &TPendingDialog::Search);
  connect(Browse, &QPushButton::clicked, this, [this] {
    const QString Chosen =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner auswählen"), FolderEdit->text());
    // An empty path means the choice was cancelled; the old folder and its list stay.
    if (Chosen.isEmpty()) return;
    FolderEdit->setText(QDir::toNativeSeparators(Chosen));
    Search();
  });
  connect(AnswerButton, &QPushButton::clicked, this, &TPendingDialog::Answer);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(RequestsTable, &QTableWidget::cellDoubleClicked, this, &TPendingDialog::Answer);
  AnswerButton->setEnabled(false);
  resize(DialogWidth, DialogHeight);
  // Comes last, as Search uses the widgets made above. A remembered folder that is gone is skipped
  // here without the error Search would show.
  if (!AFolder.isEmpty() && QFileInfo(AFolder).isDir()) Search();
}

// Stays empty until a search has run; a folder merely typed does not count.
QString TPendingDialog::Folder() const { return FSearched; }

void TPendingDialog::Search() {
  const QString Folder = FolderEdit->text().trimmed();
  // Leaves before anything is changed, so the table and Folder() still belong to the previous
  // search.
  if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
    return FShell.ShowError(this, QStringLiteral("Den Ordner „") + Folder + QStringLiteral("“ gibt es nicht."));
  try {
    FOpen = PendingRequests({QDir::cleanPath(Folder).toStdString()}, FRegister).Open;
  } catch (const Exception& E) {
    // The failed call assigned nothing, so FOpen would still hold the requests of the previous
    // search. Emptied, it lets the code below clear the table and disable the button.
    FOpen.clear();
    FShell.ShowError(this, QString::fromUtf8(E.what()));
  }
  FSearched = QDir::cleanPath(Folder);
  RequestsTable->setRowCount(static_cast<int>(FOpen.size()));
  for (int R = 0; R < static_cast<int>(FOpen.size()); ++R) {
    const TPendingRequest& P = FOpen[static_cast<std::size_t>(R)];
    const TEEBRequestData& D = P.Request.Data;
    const long long Days = DaysOpen(P.Request, FToday);
    SetTableRow(RequestsTable, R,
                {FromStd(PartnerToText(D.AbsenderHin, P.Request.AbsenderHinName)), FromStd(D.AktenzeichenAbsenderHin),
                 FromStd(D.AktenzeichenEmpfaengerHin), FromStd(IsoDateToGermanDate(D.ErstellungszeitpunktHin)),
                 Days >= 0 ? QString::number(Days) : QString(), QDir::toNativeSeparators(FromStd(P.File))});
  }
  // Gives Answer a current row, so the first request can be answered without a click.
  if (!FOpen.empty()) RequestsTable->selectRow(0);
  AnswerButton->setEnabled(!FOpen.empty());
}

void TPendingDialog::Answer() {
  const int R = RequestsTable->currentRow();
  // Guards the index into FOpen: without a current row, currentRow() is -1.
  if (R < 0 || R >= static_cast<int>(FOpen.size())) return;
  // Taken from FOpen, not from the cell, whose path has been rewritten with native separators.
  FChosen = FromStd(FOpen[static_cast<std::size_t>(R)].File);
  accept();
}

}  // namespace eeb
