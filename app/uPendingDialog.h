#pragma once

#include <vector>

#include <QDialog>

#include "eeb/uDateTime.h"
#include "eeb/uPendingRequests.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace eeb {

class TUiShell;

// „Datei > Offene Anforderungen …“: every court's request in a folder and its subfolders (the mailbox's ZIP
// exports too) that has no answer in the register; the one chosen is answered next.
class TPendingDialog : public QDialog {
  Q_OBJECT

public:
  // AFolder: the folder searched last time, searched at once when it is still there.
  TPendingDialog(TRegister& ARegister, TUiShell& AShell, const QString& AFolder, TDateTime AToday, QWidget* AParent);

  QString Folder() const;  // as searched last
  QString ChosenFile() const { return FChosen; }

  QLineEdit* FolderEdit = nullptr;
  QTableWidget* RequestsTable = nullptr;
  QPushButton* SearchButton = nullptr;
  QPushButton* AnswerButton = nullptr;

private:
  void Search();
  void Answer();

  TRegister& FRegister;
  TUiShell& FShell;
  TDateTime FToday;
  QString FSearched, FChosen;
  std::vector<TPendingRequest> FOpen;
};

}  // namespace eeb
