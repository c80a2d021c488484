#pragma once

#include <QMainWindow>
#include <QString>

#include "eeb/uEEBRecords.h"

class QAction;
class QCheckBox;
class QComboBox;
class QCoreApplication;
class QDateEdit;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace eeb {

class TUiShell;

// The one window: choose the court's file, decide, choose the output file, which creates the answer.
class TMainForm : public QMainWindow {
  Q_OBJECT
  friend class TMainFormTest;

public:
  // AShell answers the dialogs and opens folders and web addresses; it must outlive the window.
  explicit TMainForm(TUiShell& AShell, QWidget* AParent = nullptr);

  // Controls, public like a form designer's fields: positions and texts are the layout.
  QMenuBar* MainMenu1;
  QMenu* MenuItem1;
  QAction* MenuItem4;
  QMenu* MenuItem3;
  QAction* MenuItem5;
  QAction* MenuItem6;

  QLabel* Label2;
  QLabel* Label1;
  QPushButton* SelectInputFileButton;
  QLabel* Label3;
  QLabel* InputPathLabel;
  QLabel* Label5;
  QPlainTextEdit* ReasonMemo;
  QLabel* Label6;
  QRadioButton* ConfirmRadioButton;
  QRadioButton* RejectRadioButton;
  QCheckBox* DeviatingRecipientCheckBox;
  QCheckBox* CreatePdfCheckBox;
  QLabel* Label10;
  QComboBox* ReasonComboBox;
  QLabel* Label4;
  QDateEdit* DateEdit1;
  QLabel* Label7;
  QLabel* Label8;
  QPushButton* SelectOutputFileButton;
  QLabel* Label9;
  QLabel* OutputPathLabel;

  QString InputFile() const { return FInputFile; }
  // Takes APath as the court's file, as the input button does with the file chosen in its dialog.
  void ChooseInputFile(const QString& APath);
  QString OutputXmlFile() const { return FOutputXmlFile; }

  // Event handlers. They may throw; the signal connections run them through RunHandler,
  // which shows any error in the error box.
  void FormCreate();
  void SelectInputFileButtonClick();
  void ConfirmRadioButtonChange();
  void RejectRadioButtonChange();
  void SelectOutputFileButtonClick();
  void MenuItem4Click();
  void MenuItem5Click();
  void MenuItem6Click();

  void OpenWebsite(const QString& AUrl);
  void OpenFolderInFileManager(const QString& AFolder);

private:
  TUiShell& FShell;
  QString FInputFile;
  QString FOutputXmlFile;

  void BuildLayout();
  void WireEvents();
  void UpdateDecisionControls();
  TEEBCreateOptions BuildOptionsFromUi() const;
  // Runs one handler; no error leaves it into Qt's event loop.
  void RunHandler(void (TMainForm::*AHandler)());
  void ShowErrorMessage(const QString& AMessage);
};

// The window of the running program, set by the program start.
extern TMainForm* MainForm;

// The report's path: the extension of the file name part becomes "pdf", or ".pdf" is appended.
QString DerivePdfFileName(const QString& AXmlFile);
// Everything up to and including the last "/" or "\"; empty without one.
QString FolderPartOf(const QString& AFileName);
// The error box adds a full stop unless the message ends in a character up to "." (code 46).
QString ErrorDisplayText(const QString& AMessage);
// Qt's own German texts ("Ja", "Nein", "Abbrechen", the file dialogs); false when not installed.
bool InstallGermanTranslation(QCoreApplication& AApp);

}  // namespace eeb
