#pragma once

#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QString>

class QCalendarWidget;
class QFrame;

namespace eeb {

// A date field that takes what people type (ParseGermanDate) and shows what it holds: a text that is
// no whole date is marked at once, and Date() is then invalid; nothing is ever put in its place.
// A click selects the day, month or year under it, so typing replaces that part; Home selects the day;
// a typed "." goes on to the next part, and so does a day or month once it has two digits. Up and
// Down step the part at the cursor. The button at its right, F4 or Alt+Down open a calendar.
// One Tab stop: the button takes no focus. A screen reader hears that the text is no date.
class TDateField : public QLineEdit {
  Q_OBJECT

public:
  explicit TDateField(QWidget* AParent = nullptr);

  // The date the text names; invalid when it names none.
  QDate Date() const;
  // Shows ADate as dd.MM.yyyy.
  void SetDate(const QDate& ADate);
  // Shows ADate as the program's proposal: it stays one until the text changes in any other way
  // (typed, taken from the calendar, stepped with the arrow keys), so that it may follow the calendar day.
  void ProposeDate(const QDate& ADate);
  bool IsProposal() const { return FProposal; }
  // Shown as the tooltip while the text is no date.
  void SetInvalidHint(const QString& AHint);
  // The text is no date and the field is on: shown pale red, told to screen readers.
  bool IsMarkedInvalid() const { return FMarked; }

  // The calendar of the popup, made on first use.
  QCalendarWidget* CalendarWidget();
  // Opens the calendar on the field's date (today when it has none).
  void ShowCalendar();

protected:
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;

private:
  // A part of the text: day, month or year, from Start up to End.
  struct TSection {
    int Start = 0, End = 0;
  };

  QFrame* FPopup = nullptr;
  QCalendarWidget* FCalendar = nullptr;
  QString FInvalidHint;
  bool FMarked = false;  // shown as no date
  bool FProposal = false;
  bool FProposing = false;

  QList<TSection> Sections() const;
  int SectionAt(int APosition) const;
  void SelectSection(int AIndex);
  bool SelectSectionUnder(const QPoint& APoint);
  void StepSection(int ADelta);
  bool TypedSeparator();
  void AdvanceWhenSectionFull();
  void ShowValidity();
  void TakeCalendarDate(const QDate& ADate);
};

}  // namespace eeb
