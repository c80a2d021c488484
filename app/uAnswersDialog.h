#pragma once

#include <vector>

#include <QDialog>

#include "service/uRegister.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace eeb {

class TUiShell;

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

private:
  void ShowRows(const QString& ASearch);
  const TRegisterRow* Current() const;
  void OpenFolder();
  void OpenReport();
  void Export();
  void UpdateButtons();

  TRegister& FRegister;
  TUiShell& FShell;
  std::vector<TRegisterRow> FRows;  // as shown, newest first
};

}  // namespace eeb
