/*
 * Turns a line edit into a date field that lets everything be typed and judges the whole text
 * after each change. ParseGermanDate alone decides what is a date, for the validator, Date() and
 * the arrow keys alike. Each textChanged renews the marking and the proposal flag. Keys and mouse
 * work on parts of the text, computed anew from the current text whenever they are needed, since
 * typing shifts them. The calendar popup hands its date back through SetDate, as the arrow keys
 * do.
 */
#include "app/uDateField.h"

#include <optional>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCalendarWidget>
#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include "eeb/uDateTime.h"

namespace eeb {

namespace {

const QString DateFormat = QStringLiteral("dd.MM.yyyy");
constexpr QChar Separator = u'.';
// A day or a month is complete with two digits.
constexpr int SectionDigits = 2;
constexpr int DaySection = 0, MonthSection = 1;
// Digits typed without dots: day and month take two each, the year the rest.
constexpr int DigitsDayEnd = SectionDigits, DigitsMonthEnd = 2 * SectionDigits;

// A text that is no date: a pale red field with dark red text.
const QColor InvalidBase(255, 228, 228);
const QColor InvalidText(160, 0, 0);

constexpr int ButtonIconSize = 16;

std::optional<TDateTime> DateOfText(const QString& AText) { return ParseGermanDate(AText.toStdString()); }

// Every text may be typed; only a whole date is acceptable.
class TDateValidator : public QValidator {
public:
  using QValidator::QValidator;
  // Never returns Invalid: QLineEdit would refuse such a keystroke, and a half-typed date could
  // not be mended in place. Intermediate lets the text stand but makes hasAcceptableInput() false,
  // which is what ShowValidity tests.
  State validate(QString& AInput, int& /*APos*/) const override {
    return DateOfText(AInput) ? Acceptable : Intermediate;
  }
};

// The style's drop-down arrow, as on a combo box or Qt's own date field.
QIcon DropDownIcon(const QWidget& AWidget) {
  QPixmap Pixmap(ButtonIconSize, ButtonIconSize);
  Pixmap.fill(Qt::transparent);
  QPainter Painter(&Pixmap);
  QStyleOption Option;
  Option.initFrom(&AWidget);
  Option.rect = Pixmap.rect();
  AWidget.style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &Option, &Painter, &AWidget);
  return QIcon(Pixmap);
}

// What a screen reader learns of the field: Qt's line edit as a text to read and edit, and besides that the
// text is no whole date: as the state "invalid" and, since Qt's Linux bridge passes that state on to no
// screen reader, at the head of the description.
class TDateFieldAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface {
public:
  explicit TDateFieldAccessible(TDateField* AField) : QAccessibleWidget(AField, QAccessible::EditableText) {}

  // Each interface is a base object of its own, so the pointer is cast to that base before it
  // becomes void*; a plain this could point at the wrong part.
  void* interface_cast(QAccessible::InterfaceType AType) override {
    if (AType == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (AType == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(AType);
  }
  QString text(QAccessible::Text AText) const override {
    if (AText == QAccessible::Value) return Field()->text();
    if (AText == QAccessible::Description && Field()->IsMarkedInvalid())
      return QStringLiteral("Ungültiges Datum. ") + Field()->toolTip();
    return QAccessibleWidget::text(AText);
  }
  void setText(QAccessible::Text AText, const QString& AValue) override {
    if (AText == QAccessible::Value)
      Field()->setText(AValue);
    else
      QAccessibleWidget::setText(AText, AValue);
  }
  QAccessible::State state() const override {
    QAccessible::State S = QAccessibleWidget::state();
    S.editable = true;
    S.selectableText = true;
    S.invalid = Field()->IsMarkedInvalid();
    return S;
  }

  // The text.
  void selection(int AIndex, int* AStart, int* AEnd) const override {
    *AStart = *AEnd = 0;
    // A line edit has at most one selection, so only index 0 can name it; in all other cases the
    // range stays 0 to 0.
    if (AIndex != 0 || !Field()->hasSelectedText()) return;
    *AStart = Field()->selectionStart();
    *AEnd = Field()->selectionEnd();
  }
  int selectionCount() const override { return Field()->hasSelectedText() ? 1 : 0; }
  void addSelection(int AStart, int AEnd) override { setSelection(0, AStart, AEnd); }
  void removeSelection(int /*AIndex*/) override { Field()->deselect(); }
  // The interface gives an end, QLineEdit wants a length: 3 to 5 becomes two characters from 3.
  void setSelection(int /*AIndex*/, int AStart, int AEnd) override { Field()->setSelection(AStart, AEnd - AStart); }
  int cursorPosition() const override { return Field()->cursorPosition(); }
  void setCursorPosition(int APosition) override { Field()->setCursorPosition(APosition); }
  QString text(int AStart, int AEnd) const override { return Field()->text().mid(AStart, AEnd - AStart); }
  int characterCount() const override { return int(Field()->text().size()); }
  // Works in screen coordinates, from the width of the text before the character; an offset
  // outside the text gives an empty rectangle.
  QRect characterRect(int AOffset) const override {
    const QString T = Field()->text();
    if (AOffset < 0 || AOffset >= T.size()) return {};
    const QFontMetrics Metrics = Field()->fontMetrics();
    const int X = Metrics.horizontalAdvance(T.left(AOffset)) + Field()->textMargins().left();
    const int Y = (Field()->height() - Metrics.height()) / 2;
    return {Field()->mapToGlobal(QPoint(X, Y)), QSize(Metrics.horizontalAdvance(T.at(AOffset)), Metrics.height())};
  }
  int offsetAtPoint(const QPoint& APoint) const override {
    return Field()->cursorPositionAt(Field()->mapFromGlobal(APoint));
  }
  void scrollToSubstring(int /*AStart*/, int /*AEnd*/) override {}
  QString attributes(int AOffset, int* AStart, int* AEnd) const override {
    *AStart = *AEnd = AOffset;
    return {};
  }

  // Editing.
  void deleteText(int AStart, int AEnd) override { replaceText(AStart, AEnd, QString()); }
  void insertText(int AOffset, const QString& AText) override { replaceText(AOffset, AOffset, AText); }
  // Deleting and inserting come here too, with an empty text or an empty range. Replacing 3 to 5
  // of "24.12.2025" by "11" gives "24.11.2025". As setText emits textChanged, marking and proposal
  // flag follow an edit made through a screen reader.
  void replaceText(int AStart, int AEnd, const QString& AText) override {
    QString T = Field()->text();
    Field()->setText(T.replace(AStart, AEnd - AStart, AText));
  }

private:
  TDateField* Field() const { return static_cast<TDateField*>(widget()); }
};

// Null tells Qt that this factory does not serve the object, so that it goes on to others.
QAccessibleInterface* DateFieldAccessibleFactory(const QString& AClassName, QObject* AObject) {
  if (AClassName != QLatin1String(TDateField::staticMetaObject.className())) return nullptr;
  auto* Field = qobject_cast<TDateField*>(AObject);
  return Field != nullptr ? new TDateFieldAccessible(Field) : nullptr;
}

}  // namespace

TDateField::TDateField(QWidget* AParent) : QLineEdit(AParent) {
  // The initialiser of a static runs once, so the first field installs the factory for all later
  // ones.
  static const bool AccessibleInstalled = [] {
    QAccessible::installFactory(DateFieldAccessibleFactory);
    return true;
  }();
  (void)AccessibleInstalled;
  setValidator(new TDateValidator(this));
  QAction* OpenCalendar = addAction(DropDownIcon(*this), QLineEdit::TrailingPosition);
  OpenCalendar->setText(QStringLiteral("Kalender öffnen"));
  OpenCalendar->setToolTip(QStringLiteral("Kalender öffnen (F4)"));
  // The tool button exists only once addAction has made it, and it shows just an icon, so it needs
  // a name to be read out.
  for (QToolButton* Button : findChildren<QToolButton*>()) Button->setAccessibleName(OpenCalendar->text());
  connect(OpenCalendar, &QAction::triggered, this, &TDateField::ShowCalendar);
  connect(this, &QLineEdit::textChanged, this, &TDateField::ShowValidity);
  // A change outside ProposeDate finds FProposing false and so ends the proposal.
  connect(this, &QLineEdit::textChanged, this, [this] { FProposal = FProposing; });
  // A date typed short is shown in full once the user goes on.
  connect(this, &QLineEdit::editingFinished, this, [this] {
    if (const QDate D = Date(); D.isValid()) SetDate(D);
  });
  // No textChanged has come yet, so the initial text is judged here.
  ShowValidity();
}

QDate TDateField::Date() const {
  const std::optional<TDateTime> Value = DateOfText(text());
  if (!Value) return {};
  const TDateTimeParts P = DecodeDateTime(*Value);
  return {P.Year, P.Month, P.Day};
}

// An invalid ADate formats to an empty text and so clears the field.
void TDateField::SetDate(const QDate& ADate) {
  const QString Text = ADate.toString(DateFormat);
  // Setting an equal text again would still move the cursor and drop the selection.
  if (Text != text()) setText(Text);
}

// textChanged runs inside SetDate and copies FProposing into FProposal, so the flag must be up
// before the call. The last line is needed for a date already shown: the text then stays the same,
// no signal comes, and FProposal would keep its old value.
void TDateField::ProposeDate(const QDate& ADate) {
  FProposing = true;
  SetDate(ADate);
  FProposing = false;
  FProposal = true;
}

// Calls ShowValidity so that a field already marked gets the new tooltip at once.
void TDateField::SetInvalidHint(const QString& AHint) {
  FInvalidHint = AHint;
  ShowValidity();
}

// FPopup and FCalendar are made together, so a calendar that exists implies its popup; code that
// uses FPopup must have come through here first. Both belong to the field through their parents.
QCalendarWidget* TDateField::CalendarWidget() {
  if (FCalendar != nullptr) return FCalendar;
  FPopup = new QFrame(this, Qt::Popup);
  FPopup->setFrameShape(QFrame::StyledPanel);
  auto* Layout = new QVBoxLayout(FPopup);
  Layout->setContentsMargins(0, 0, 0, 0);
  FCalendar = new QCalendarWidget(FPopup);
  FCalendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
  Layout->addWidget(FCalendar);
  // A click and the Enter key each take the date; moving through the days with the arrow keys
  // emits neither signal, so the popup stays open meanwhile.
  connect(FCalendar, &QCalendarWidget::clicked, this, &TDateField::TakeCalendarDate);
  connect(FCalendar, &QCalendarWidget::activated, this, &TDateField::TakeCalendarDate);
  return FCalendar;
}

void TDateField::ShowCalendar() {
  if (!isEnabled()) return;
  QCalendarWidget* Calendar = CalendarWidget();
  const QDate Shown = Date();
  Calendar->setSelectedDate(Shown.isValid() ? Shown : QDate::currentDate());
  // The popup needs its final size before its height decides whether it fits below the field.
  FPopup->adjustSize();
  QPoint At = mapToGlobal(QPoint(0, height()));
  // Above the field when there is no room below it.
  if (screen() != nullptr && At.y() + FPopup->height() > screen()->availableGeometry().bottom())
    At = mapToGlobal(QPoint(0, -FPopup->height()));
  FPopup->move(At);
  FPopup->show();
  Calendar->setFocus(Qt::PopupFocusReason);
}

// Taking the day already shown changes no text, so a proposal then remains one.
void TDateField::TakeCalendarDate(const QDate& ADate) {
  SetDate(ADate);
  FPopup->hide();
  setFocus(Qt::PopupFocusReason);
}

void TDateField::keyPressEvent(QKeyEvent* AEvent) {
  // Arrow keys on the keypad carry KeypadModifier; without masking it they would not count as
  // unmodified.
  const Qt::KeyboardModifiers Modifiers = AEvent->modifiers() & ~Qt::KeypadModifier;
  const int Key = AEvent->key();
  if ((Key == Qt::Key_Down && Modifiers == Qt::AltModifier) || (Key == Qt::Key_F4 && Modifiers == Qt::NoModifier)) {
    ShowCalendar();
    return;
  }
  // Both keys end here even when the text is no date; StepSection then does nothing.
  if (Modifiers == Qt::NoModifier && (Key == Qt::Key_Up || Key == Qt::Key_Down)) {
    StepSection(Key == Qt::Key_Up ? 1 : -1);
    return;
  }
  if (Modifiers == Qt::NoModifier && Key == Qt::Key_Home && Date().isValid()) {
    SelectSection(DaySection);
    return;
  }
  if (AEvent->text() == Separator && TypedSeparator()) return;
  QLineEdit::keyPressEvent(AEvent);
  // Runs after the base class has inserted the digit, as it looks at the new text and cursor.
  if (AEvent->text().size() == 1 && AEvent->text().front().isDigit()) AdvanceWhenSectionFull();
}

void TDateField::mouseReleaseEvent(QMouseEvent* AEvent) {
  // The base class goes first, so that the selection tells a drag from a click.
  QLineEdit::mouseReleaseEvent(AEvent);
  // A click, not a drag: the part under it, ready to be typed over.
  if (AEvent->button() == Qt::LeftButton && !hasSelectedText()) SelectSectionUnder(AEvent->position().toPoint());
}

void TDateField::mouseDoubleClickEvent(QMouseEvent* AEvent) {
  if (AEvent->button() != Qt::LeftButton || !SelectSectionUnder(AEvent->position().toPoint()))
    QLineEdit::mouseDoubleClickEvent(AEvent);
}

// A disabled field is never marked, so switching it on or off has to renew the marking.
void TDateField::changeEvent(QEvent* AEvent) {
  QLineEdit::changeEvent(AEvent);
  if (AEvent->type() == QEvent::EnabledChange) ShowValidity();
}

// Start is included, End is not: "24.12.2025" gives 0-2, 3-5 and 6-10, the undotted "24122025"
// gives 0-2, 2-4 and 4-8. Undotted text that is no date is one single part, and unfinished dotted
// text may have fewer or more than three.
QList<TDateField::TSection> TDateField::Sections() const {
  const QString T = text();
  QList<TSection> R;
  if (!T.contains(Separator)) {
    if (DateOfText(T)) return {{0, DigitsDayEnd}, {DigitsDayEnd, DigitsMonthEnd}, {DigitsMonthEnd, int(T.size())}};
    return {{0, int(T.size())}};
  }
  int Start = 0;
  for (int I = 0; I <= T.size(); ++I)
    if (I == T.size() || T[I] == Separator) {
      R.append({Start, I});
      Start = I + 1;
    }
  return R;
}

// A position right behind a part still belongs to it: in "24.12.2025" position 2 is the day and 3
// the month. Positions beyond the last part count as the last one.
int TDateField::SectionAt(int APosition) const {
  const QList<TSection> All = Sections();
  for (int I = 0; I < All.size(); ++I)
    if (APosition <= All[I].End) return I;
  return int(All.size()) - 1;
}

void TDateField::SelectSection(int AIndex) {
  // A date typed short is shown in full first, so the parts sit where they always do.
  if (const QDate D = Date(); D.isValid()) SetDate(D);
  // Read only after SetDate, which may have shifted the parts.
  const QList<TSection> All = Sections();
  if (AIndex < 0 || AIndex >= All.size()) return;
  setSelection(All[AIndex].Start, All[AIndex].End - All[AIndex].Start);
}

bool TDateField::SelectSectionUnder(const QPoint& APoint) {
  if (!Date().isValid()) return false;  // a text being mended keeps its cursor
  // The click is turned into an index before SelectSection may rewrite the text; the index still
  // fits afterwards, a position might not.
  SelectSection(SectionAt(cursorPositionAt(APoint)));
  return true;
}

void TDateField::StepSection(int ADelta) {
  const QDate D = Date();
  if (!D.isValid()) return;
  // With a selection its start decides, so a fully selected date steps the day.
  const int Index = SectionAt(hasSelectedText() ? selectionStart() : cursorPosition());
  // QDate carries days over and shortens to the month's end: a month after 31.01.2025 is
  // 28.02.2025, a year after 29.02.2024 is 28.02.2025.
  const QDate Next = Index == DaySection     ? D.addDays(ADelta)
                     : Index == MonthSection ? D.addMonths(ADelta)
                                             : D.addYears(ADelta);
  if (!DateOfText(Next.toString(DateFormat))) return;  // beyond the dates an answer can carry
  SetDate(Next);
  // Selects the same part again, so that the next key press steps it too.
  SelectSection(Index);
}

// A "." right before the next part moves there instead of being typed; after a part that was left
// for the next one, it is already there.
bool TDateField::TypedSeparator() {
  const QString T = text();
  // After "24" the month at 3 to 5 is selected and a dot stands at 2: the typed dot is swallowed,
  // or it would replace the month. A selection from 0 has no dot before it, so there the dot is
  // typed.
  if (hasSelectedText()) {
    const int Start = selectionStart();
    return Start > 0 && T[Start - 1] == Separator;
  }
  const int Cursor = cursorPosition();
  if (Cursor >= T.size() || T[Cursor] != Separator) return false;
  SelectSection(SectionAt(Cursor + 1));
  return true;
}

// Typing "24" over the day of "01.12.2025" first gives "2.12.2025", one digit, and nothing moves;
// then "24.12.2025" with the cursor at 2, so the month is selected. The year has no dot behind it
// and never moves on.
void TDateField::AdvanceWhenSectionFull() {
  const QString T = text();
  const int Cursor = cursorPosition();
  // Cursor 0 must leave here: lastIndexOf below would get -1 and search from the end of the text.
  if (hasSelectedText() || Cursor == 0 || Cursor >= T.size() || T[Cursor] != Separator) return;
  const int Start = int(T.lastIndexOf(Separator, Cursor - 1)) + 1;
  if (Cursor - Start == SectionDigits) SelectSection(SectionAt(Cursor + 1));
}

// Palette and tooltip are set on every call, as the hint may have changed, but screen readers are
// told only when the marking flips. FMarked and the tooltip are set before the events, because
// state and description are read from them.
void TDateField::ShowValidity() {
  const bool Marked = isEnabled() && !hasAcceptableInput();
  QPalette Colours;  // empty: every colour from the window
  if (Marked) {
    Colours.setColor(QPalette::Base, InvalidBase);
    Colours.setColor(QPalette::Text, InvalidText);
  }
  setPalette(Colours);
  setToolTip(Marked ? FInvalidHint : QString());
  if (Marked == FMarked) return;
  FMarked = Marked;
  QAccessible::State Changed;
  // Names the state that changed, not its new value, so it is true when the marking goes away as
  // well.
  Changed.invalid = true;
  QAccessibleStateChangeEvent Event(this, Changed);
  QAccessible::updateAccessibility(&Event);
  QAccessibleEvent Described(this, QAccessible::DescriptionChanged);
  QAccessible::updateAccessibility(&Described);
}

}  // namespace eeb
