#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QWidget;

namespace eeb {

// One entry of a file dialog's filter list: what the user reads and the file-name pattern.
struct TFileFilter {
  QString Name;
  QString Pattern;
};

// Everything the window asks of the user or of the desktop besides its own controls.
// The window talks only to this, so tests can answer in place of a person.
class TUiShell {
public:
  virtual ~TUiShell() = default;

  // Full path of the confirmed file; empty when the user cancels.
  virtual QString ChooseOpenFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters) = 0;
  // Never warns about an existing file: the window asks that itself.
  virtual QString ChooseSaveFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters,
                                 const QString& ADefaultName) = 0;
  // Question box captioned "Confirm", Yes the default; true only for Yes.
  virtual bool AskYesNo(QWidget* AParent, const QString& AText) = 0;
  // Error box captioned "Error" with one OK button; the text is shown as given.
  virtual void ShowError(QWidget* AParent, const QString& AText) = 0;
  // Plain box without icon and with one OK button.
  virtual void ShowMessage(QWidget* AParent, const QString& ACaption, const QString& AText) = 0;
  // The desktop's "open": a web address goes to the browser, a local folder to the file manager.
  // False when no program could be started for it (e.g. xdg-open is missing).
  virtual bool OpenUrl(const QUrl& AUrl) = 0;
};

// The real dialogs and message boxes of Qt and QDesktopServices.
class TQtUiShell : public TUiShell {
public:
  // Tests switch native dialogs off so they can find and drive Qt's own widgets.
  explicit TQtUiShell(bool AUseNativeDialogs = true) : FUseNativeDialogs(AUseNativeDialogs) {}

  QString ChooseOpenFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters) override;
  QString ChooseSaveFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters,
                         const QString& ADefaultName) override;
  bool AskYesNo(QWidget* AParent, const QString& AText) override;
  void ShowError(QWidget* AParent, const QString& AText) override;
  void ShowMessage(QWidget* AParent, const QString& ACaption, const QString& AText) override;
  bool OpenUrl(const QUrl& AUrl) override;

private:
  bool FUseNativeDialogs;
};

// Qt's name-filter form of a filter, e.g. "XML-Dateien (*.xml)".
QString QtNameFilter(const TFileFilter& AFilter);
// Our texts use CR LF or a lone CR for line breaks; Qt's widgets break lines only at LF.
QString QtLineBreaks(const QString& AText);

}  // namespace eeb
