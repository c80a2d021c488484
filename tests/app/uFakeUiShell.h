#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "app/uSettings.h"
#include "app/uUiShell.h"

namespace eeb {

// Answers in place of the user and records what the window asked.
class TFakeUiShell : public TUiShell {
public:
  struct TFileDialogCall {
    QString Title;
    QList<TFileFilter> Filters;
    QString ProposedFile;
  };

  // Answers, used in order; an empty path cancels the dialog. A question without a
  // prepared answer is recorded in Unexpected and answered No. The box after success takes its answer
  // from YesNoAnswers too (true: "Ordner öffnen") and is recorded among the questions.
  QStringList OpenAnswers, SaveAnswers;
  QList<bool> YesNoAnswers;
  // The settings dialog: the settings it returns, or none to cancel it.
  QList<std::optional<TWindowSettings>> SettingsAnswers;

  struct TDetailsCall {
    QString Title;
    TRequestDetails Details;
  };

  QList<TFileDialogCall> OpenDialogs, SaveDialogs;
  QStringList Questions, Errors, Informations, Unexpected;
  QList<bool> QuestionDefaultsYes;  // per question: whether Yes was the default
  QList<int> SuccessBoxes;          // which of the questions were the box after success
  QList<TWindowSettings> SettingsShown;
  QList<TDetailsCall> DetailDialogs;
  QList<QPair<QString, QString>> Messages;  // caption, text
  QList<QUrl> OpenedUrls;
  bool OpenUrlResult = true;                  // what every OpenUrl reports
  std::function<void()> WhileSaveDialogOpen;  // runs as if the user did something else meanwhile
  int DialogsWithoutParent = 0;
  int DialogsOverHiddenWindow = 0;  // asked while the window they belong to was not shown

  QString ChooseOpenFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters) override {
    Note(AParent);
    OpenDialogs.append({ATitle, AFilters, {}});
    return Take(OpenAnswers, "open dialog");
  }
  QString ChooseSaveFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters,
                         const QString& AProposedFile) override {
    Note(AParent);
    SaveDialogs.append({ATitle, AFilters, AProposedFile});
    if (WhileSaveDialogOpen) WhileSaveDialogOpen();
    return Take(SaveAnswers, "save dialog");
  }
  bool AskYesNo(QWidget* AParent, const QString& AText, bool ADefaultYes = true) override {
    Note(AParent);
    Questions.append(AText);
    QuestionDefaultsYes.append(ADefaultYes);
    if (YesNoAnswers.isEmpty()) {
      Unexpected.append(QStringLiteral("question: ") + AText);
      return false;
    }
    return YesNoAnswers.takeFirst();
  }
  bool ShowCreated(QWidget* AParent, const QString& AText) override {
    SuccessBoxes.append(int(Questions.size()));
    return AskYesNo(AParent, AText, false);
  }
  bool EditSettings(QWidget* AParent, TWindowSettings& ASettings) override {
    Note(AParent);
    SettingsShown.append(ASettings);
    if (SettingsAnswers.isEmpty()) {
      Unexpected.append(QStringLiteral("settings dialog"));
      return false;
    }
    const std::optional<TWindowSettings> Answer = SettingsAnswers.takeFirst();
    if (Answer) ASettings = *Answer;
    return Answer.has_value();
  }
  void ShowError(QWidget* AParent, const QString& AText) override {
    Note(AParent);
    Errors.append(AText);
  }
  void ShowMessage(QWidget* AParent, const QString& ACaption, const QString& AText) override {
    Note(AParent);
    Messages.append({ACaption, AText});
  }
  void ShowInformation(QWidget* AParent, const QString& AText) override {
    Note(AParent);
    Informations.append(AText);
  }
  void ShowRequestDetails(QWidget* AParent, const QString& ATitle, const TRequestDetails& ADetails) override {
    Note(AParent);
    DetailDialogs.append({ATitle, ADetails});
  }
  bool OpenUrl(const QUrl& AUrl) override {
    OpenedUrls.append(AUrl);
    return OpenUrlResult;
  }

private:
  void Note(QWidget* AParent) {
    DialogsWithoutParent += AParent == nullptr;
    DialogsOverHiddenWindow += AParent != nullptr && !AParent->window()->isVisible();
  }
  QString Take(QStringList& AAnswers, const char* AWhat) {
    if (AAnswers.isEmpty()) {
      Unexpected.append(QString::fromLatin1(AWhat));
      return {};
    }
    return AAnswers.takeFirst();
  }
};

}  // namespace eeb
