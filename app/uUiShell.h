#pragma once

#include <utility>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace eeb {

struct TWindowSettings;

// One entry of a file dialog's filter list: what the user reads and the file-name pattern.
struct TFileFilter {
  QString Name;
  QString Pattern;
};

// What the details dialog lists: labelled facts, then a table with one row per document.
struct TRequestDetails {
  QList<std::pair<QString, QString>> Facts;  // label, value
  QStringList Columns;
  QList<QStringList> Rows;
};

// Everything the window asks of the user or of the desktop besides its own controls.
// The window talks only to this, so tests can answer in place of a person.
class TUiShell {
public:
  virtual ~TUiShell() = default;

  // Full path of the confirmed file; empty when the user cancels.
  virtual QString ChooseOpenFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters) = 0;
  // Opens in the folder of AProposedFile with its name filled in; the folder, when it does not exist yet, is
  // made for the dialog and removed again unless the file chosen lies in it. Never warns about an existing
  // file: the window asks that itself.
  virtual QString ChooseSaveFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters,
                                 const QString& AProposedFile) = 0;
  // Question box captioned "Bitte bestätigen", Yes or No the default; true only for Yes.
  virtual bool AskYesNo(QWidget* AParent, const QString& AText, bool ADefaultYes = true) = 0;
  // Error box captioned "Fehler" with one OK button; the text is shown as given.
  virtual void ShowError(QWidget* AParent, const QString& AText) = 0;
  // Information box captioned with the program's name after an answer was made: "Ordner öffnen" and
  // "Schließen", the default (Enter and Escape close it). True only for "Ordner öffnen".
  virtual bool ShowCreated(QWidget* AParent, const QString& AText) = 0;
  // The settings dialog, filled from ASettings; true and ASettings changed when the user confirms.
  virtual bool EditSettings(QWidget* AParent, TWindowSettings& ASettings) = 0;
  // Plain box without icon and with one OK button.
  virtual void ShowMessage(QWidget* AParent, const QString& ACaption, const QString& AText) = 0;
  // Information box captioned with the program's name, with one OK button: news, not a fault.
  virtual void ShowInformation(QWidget* AParent, const QString& AText) = 0;
  // Read-only dialog that scrolls through any number of rows; returns when closed.
  virtual void ShowRequestDetails(QWidget* AParent, const QString& ATitle, const TRequestDetails& ADetails) = 0;
  // The desktop's "open": a web address goes to the browser, a local folder to the file manager.
  // False when no program could be started for it (e.g. xdg-open is missing).
  virtual bool OpenUrl(const QUrl& AUrl) = 0;
};

// The real dialogs and message boxes of Qt and QDesktopServices. The open dialog starts in the folder last
// chosen in it, remembered in the application's QSettings, and on first use in the user's Downloads folder.
// No dialog is larger than the free area of its screen.
class TQtUiShell : public TUiShell {
public:
  // Tests switch native dialogs off so they can find and drive Qt's own widgets.
  explicit TQtUiShell(bool AUseNativeDialogs = true) : FUseNativeDialogs(AUseNativeDialogs) {}

  QString ChooseOpenFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters) override;
  QString ChooseSaveFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters,
                         const QString& AProposedFile) override;
  bool AskYesNo(QWidget* AParent, const QString& AText, bool ADefaultYes = true) override;
  void ShowError(QWidget* AParent, const QString& AText) override;
  bool ShowCreated(QWidget* AParent, const QString& AText) override;
  bool EditSettings(QWidget* AParent, TWindowSettings& ASettings) override;
  void ShowMessage(QWidget* AParent, const QString& ACaption, const QString& AText) override;
  void ShowInformation(QWidget* AParent, const QString& AText) override;
  void ShowRequestDetails(QWidget* AParent, const QString& ATitle, const TRequestDetails& ADetails) override;
  bool OpenUrl(const QUrl& AUrl) override;

private:
  bool FUseNativeDialogs = true;
};

// Qt's name-filter form of a filter, e.g. "XML-Dateien (*.xml)".
QString QtNameFilter(const TFileFilter& AFilter);
// Our texts use CR LF or a lone CR for line breaks; Qt's widgets break lines only at LF.
QString QtLineBreaks(const QString& AText);

}  // namespace eeb
