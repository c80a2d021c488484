#pragma once

#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <QHash>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>

#include "eeb/uDateTime.h"
#include "eeb/uEEBErrors.h"
#include "eeb/uEEBRecords.h"
#include "eeb/uEEBAnswer.h"

class QAction;
class QCheckBox;
class QComboBox;
class QCoreApplication;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;

namespace eeb {

class TDateField;
class TUiShell;

// The one window: choose the court's file, decide, choose the output file, which creates the answer.
class TMainForm : public QMainWindow {
  Q_OBJECT
  friend class TMainFormTest;

public:
  // AShell answers the dialogs and opens folders and web addresses; it must outlive the window.
  explicit TMainForm(TUiShell& AShell, QWidget* AParent = nullptr);
  // Waits for the warm-up begun at construction, if it still runs.
  ~TMainForm() override;

  // Controls, public like a form designer's fields: positions and texts are the layout.
  // The controls sit at fixed places on ClientPanel; the scroll area around it keeps every one of
  // them reachable when the window is smaller than the panel.
  QScrollArea* ClientScrollArea = nullptr;
  QWidget* ClientPanel = nullptr;

  QMenuBar* MainMenu1 = nullptr;
  QMenu* MenuItem1 = nullptr;
  QAction* MenuItem9 = nullptr;   // Datei > Gegebene Antworten …
  QAction* MenuItem10 = nullptr;  // Datei > Offene Anforderungen …
  QAction* MenuItem7 = nullptr;   // Datei > Einstellungen …
  QAction* MenuItem4 = nullptr;
  QMenu* MenuItem3 = nullptr;
  QAction* MenuItem8 = nullptr;  // Hilfe > Anleitung (F1)
  QAction* MenuItem5 = nullptr;
  QAction* MenuItem6 = nullptr;

  QLabel* Label2 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* SelectInputFileButton = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* InputPathLabel = nullptr;
  QLabel* RequestSummaryLabel = nullptr;
  QPushButton* RequestDetailsButton = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label11 = nullptr;  // names the text box
  QPlainTextEdit* ReasonMemo = nullptr;
  QLabel* Label6 = nullptr;
  QRadioButton* ConfirmRadioButton = nullptr;
  QRadioButton* RejectRadioButton = nullptr;
  QCheckBox* DeviatingRecipientCheckBox = nullptr;
  QCheckBox* CreatePdfCheckBox = nullptr;
  QLabel* Label10 = nullptr;
  QComboBox* ReasonComboBox = nullptr;
  QLabel* Label4 = nullptr;
  TDateField* DateEdit1 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QPushButton* SelectOutputFileButton = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* OutputPathLabel = nullptr;

  QString InputFile() const { return FInputFile; }
  QString OutputXmlFile() const { return FOutputXmlFile; }

  // Reads APath as the court's request at once. On success it becomes the input and its summary is
  // shown; on failure the error box explains it (a court's message that asks for no eEB gets an
  // information box) and the previous input stays. Never throws. Paths are kept, shown and handed to
  // the core with the system's separators (Qt's dialogs give "/" on Windows too), so every text the user
  // reads names them one way; the same holds for the output file.
  void ChooseInputFile(const QString& APath);
  // Shows the window and chooses APath once events run, so any box about the file appears over it.
  void ShowAndChooseInputFile(const QString& APath);

  // Event handlers. They may throw; the signal connections run them through RunHandler,
  // which shows any error in the error box.
  void FormCreate();
  void SelectInputFileButtonClick();
  void RequestDetailsButtonClick();
  void ConfirmRadioButtonChange();
  void RejectRadioButtonChange();
  void SelectOutputFileButtonClick();
  void MenuItem4Click();
  void MenuItem5Click();
  void MenuItem6Click();
  void MenuItem7Click();
  void MenuItem9Click();
  void MenuItem10Click();
  void MenuItem8Click();

  void OpenWebsite(const QString& AUrl);
  void OpenFolderInFileManager(const QString& AFolder);

protected:
  // A single local file dropped onto the window is chosen as the input.
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;
  // Coming back to the window brings an unchanged receipt date up to today.
  void changeEvent(QEvent* AEvent) override;
  // A button's mnemonic clicks it at once.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
  TUiShell& FShell;
  QString FInputFile;
  QString FOutputXmlFile;
  std::optional<TEEBRequest> FRequest;                      // as read when FInputFile was chosen
  std::function<TDateTime()> FTodayLocal = TodayInGermany;  // the day in Germany; tests set another
  QTimer* FDayTimer = nullptr;                              // for the receipt date proposed as today
  bool FCreating = false;                                   // an answer is being made: its date stays
  QHash<QWidget*, QRect> FBelowSummary;                     // steps 2 and 3 as placed for a summary of usual size
  std::jthread FWarmUp;                                     // loads what the first answer needs; joined on destruction

  void BuildLayout();
  void NameControls();
  void DescribeControls();
  void SetTabOrder();
  void WireEvents();
  void UpdateDecisionControls();
  void StartAnswer();
  void ProposeToday();
  void FollowCalendarDay();
  void ArmDayTimer();
  void ShowRequestSummary(const QStringList& ALines);
  // Moves steps 2 and 3 down as far as the summary needs beyond its usual room.
  void LayOutBelowSummary();
  // The first control of step 2: the decision's radio button that is selected.
  QWidget* FirstControlOfStep2() const;
  // After a dialog the window has the keyboard again, on AFocus when nothing in the window has it.
  void TakeBackFocus(QWidget* AFocus);
  // Where the save dialog opens: a folder of its own for the chosen message.
  QString ProposedOutputFile() const;
  // The output file chosen, as an absolute path without "." or ".."; empty when the user declined to
  // have a folder made that is not there and was not proposed.
  QString ResolvedOutputFile(const QString& AChosen, const QString& AProposed);
  void ShowOutputFile(const QString& AXmlFile);
  void ShowReadingError(const QString& APath, TEEBErrorKind AKind, const QString& AMessage);
  // The request chosen, or null.
  const TEEBRequest* Request() const;

  // The steps of creating an answer, in their order. First the decision as the controls show it, and
  // the core's check of what can be known before the save dialog (throws its first error).
  TEEBCreateOptions CheckedOptions() const;
  TEEBCreateOptions BuildOptionsFromUi() const;
  static void ThrowFirstError(const TEEBCheck& ACheck);
  // Then the save dialog, opened on AProposed; empty when cancelled.
  QString AskOutputFile(const QString& AProposed);
  // Then the core's questions in its order; false at the first the user answers No.
  bool Confirmed(const std::vector<TEEBQuestion>& AQuestions);

  // Runs one handler; no error leaves it into Qt's event loop.
  void RunHandler(void (TMainForm::*AHandler)());
  void ShowErrorMessage(const QString& AMessage, const QStringList& APaths = {});
};

// The window of the running program, set by the program start.
extern TMainForm* MainForm;

// Where the user guide is looked for, in this order, beside an executable in AExeFolder.
QStringList GuideCandidates(const QString& AExeFolder);
// The folder of AFileName, up to and including its last separator; empty without one.
QString FolderPartOf(const QString& AFileName);
// The error box adds a full stop unless the message ends in a character up to "." (code 46), in ":"
// or in one of APaths, where a full stop would read as part of the path.
QString ErrorDisplayText(const QString& AMessage, const QStringList& APaths = {});
// A reading error of the court's file as the user sees it: what to do first, chosen by the error's
// kind, the original message below as the technical cause.
QString ReadingErrorText(TEEBErrorKind AKind, const QString& AMessage);
// Shrinks the window to the free area of its screen; the scroll area keeps every control reachable.
void FitWindowToScreen(QWidget& AWindow);
// Qt's own German texts ("Ja", "Nein", "Abbrechen", the file dialogs); false when not installed.
bool InstallGermanTranslation(QCoreApplication& AApp);

}  // namespace eeb
