#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include "app/uUiShell.h"

namespace eeb {

// Answers in place of the user and records what the window asked.
class TFakeUiShell : public TUiShell {
public:
  struct TFileDialogCall {
    QString Title;
    QList<TFileFilter> Filters;
    QString DefaultName;
  };

  // Answers, used in order; an empty path cancels the dialog. A question without a
  // prepared answer is recorded in Unexpected and answered No.
  QStringList OpenAnswers, SaveAnswers;
  QList<bool> YesNoAnswers;

  struct TDetailsCall {
    QString Title;
    TRequestDetails Details;
  };

  QList<TFileDialogCall> OpenDialogs, SaveDialogs;
  QStringList Questions, Errors, Informations, Unexpected;
  QList<bool> QuestionDefaultsYes;  // per question: whether Yes was the default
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
                         const QString& ADefaultName) override {
    Note(AParent);
    SaveDialogs.append({ATitle, AFilters, ADefaultName});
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
