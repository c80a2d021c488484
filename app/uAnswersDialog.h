#pragma once

#include <initializer_list>
#include <vector>

#include <QDialog>
#include <QStringList>

#include "eeb/uRegister.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace eeb {

class TUiShell;

// A table of rows to read and choose one of, a whole row at a time, not to edit: AColumns its headers,
// AWidths those of all columns but the last, which takes the rest.
QTableWidget* NewRowTable(QWidget* AParent, const QStringList& AColumns, std::initializer_list<int> AWidths);
// Puts ACells into row ARow, each with itself as tool tip, so that a long path or name can be read whole.
void SetTableRow(QTableWidget* ATable, int ARow, std::initializer_list<QString> ACells);

// „Datei > Gegebene Antworten …“: the register's answers, newest first, narrowed as one types; the answer's
// folder and its report opened, the rows shown exported as CSV for a spreadsheet.
class TAnswersDialog : public QDialog {
  Q_OBJECT

public:
  TAnswersDialog(TRegister& ARegister, TUiShell& AShell, QWidget* AParent);

  QLineEdit* SearchEdit = nullptr;
  QTableWidget* AnswersTable = nullptr;
  QPushButton* OpenFolderButton = nullptr;
  QPushButton* OpenReportButton = nullptr;
  QPushButton* ExportButton = nullptr;
  QLineEdit* DeleteBeforeEdit = nullptr;  // a day: the entries before it go
  QPushButton* DeleteButton = nullptr;

private:
  void ShowRows(const QString& ASearch);
  const TRegisterRow* Current() const;
  void OpenFolder();
  void OpenReport();
  void Export();
  void DeleteOlder();
  void UpdateButtons();

  TRegister& FRegister;
  TUiShell& FShell;
  std::vector<TRegisterRow> FRows;  // as shown, newest first
};

}  // namespace eeb
