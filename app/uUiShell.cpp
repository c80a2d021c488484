#include "app/uUiShell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace eeb {

QString QtNameFilter(const TFileFilter& AFilter) {
  return AFilter.Name + QStringLiteral(" (") + AFilter.Pattern + u')';
}

QString QtLineBreaks(const QString& AText) {
  QString R = AText;
  R.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  R.replace(u'\r', u'\n');
  return R;
}

namespace {

QStringList NameFilters(const QList<TFileFilter>& AFilters) {
  QStringList R;
  for (const TFileFilter& F : AFilters) R << QtNameFilter(F);
  return R;
}

QString RunFileDialog(QFileDialog& ADialog, bool AUseNativeDialogs, const QList<TFileFilter>& AFilters) {
  ADialog.setOption(QFileDialog::DontUseNativeDialog, !AUseNativeDialogs);
  const QStringList Filters = NameFilters(AFilters);
  ADialog.setNameFilters(Filters);
  if (!Filters.isEmpty()) ADialog.selectNameFilter(Filters.first());
  if (ADialog.exec() != QDialog::Accepted) return {};
  const QStringList Files = ADialog.selectedFiles();
  return Files.isEmpty() ? QString() : Files.first();
}

}  // namespace

QString TQtUiShell::ChooseOpenFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters) {
  QFileDialog Dialog(AParent, ATitle);
  Dialog.setAcceptMode(QFileDialog::AcceptOpen);
  Dialog.setFileMode(QFileDialog::ExistingFile);
  return RunFileDialog(Dialog, FUseNativeDialogs, AFilters);
}

QString TQtUiShell::ChooseSaveFile(QWidget* AParent, const QString& ATitle, const QList<TFileFilter>& AFilters,
                                   const QString& ADefaultName) {
  QFileDialog Dialog(AParent, ATitle);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  Dialog.setFileMode(QFileDialog::AnyFile);
  Dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  Dialog.selectFile(ADefaultName);
  return RunFileDialog(Dialog, FUseNativeDialogs, AFilters);
}

bool TQtUiShell::AskYesNo(QWidget* AParent, const QString& AText) {
  QMessageBox Box(QMessageBox::Question, QStringLiteral("Confirm"), QtLineBreaks(AText),
                  QMessageBox::Yes | QMessageBox::No, AParent);
  Box.setTextFormat(Qt::PlainText);
  Box.setDefaultButton(QMessageBox::Yes);
  return Box.exec() == QMessageBox::Yes;
}

void TQtUiShell::ShowError(QWidget* AParent, const QString& AText) {
  QMessageBox Box(QMessageBox::Critical, QStringLiteral("Error"), QtLineBreaks(AText), QMessageBox::Ok, AParent);
  Box.setTextFormat(Qt::PlainText);  // paths and messages may hold "<"
  Box.exec();
}

void TQtUiShell::ShowMessage(QWidget* AParent, const QString& ACaption, const QString& AText) {
  QMessageBox Box(QMessageBox::NoIcon, ACaption, QtLineBreaks(AText), QMessageBox::Ok, AParent);
  Box.setTextFormat(Qt::PlainText);
  Box.exec();
}

bool TQtUiShell::OpenUrl(const QUrl& AUrl) { return QDesktopServices::openUrl(AUrl); }

}  // namespace eeb
