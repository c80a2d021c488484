/*
 * Paints every line of the label's text shortened to the width the label has at that moment. The
 * text itself stays untouched, so a wider label shows more of it at the next repaint.
 */
#include "app/uElidingLabel.h"

#include <QPainter>
#include <QStyle>

namespace eeb {

TElidingLabel::TElidingLabel(Qt::TextElideMode AMode, QWidget* AParent) : QLabel(AParent), FMode(AMode) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QStringList TElidingLabel::ShownLines() const {
  QStringList Lines = text().split(u'\n');
  // Splitting an empty text yields one empty line, but an empty label reports no lines.
  if (text().isEmpty()) Lines.clear();
  const int Width = contentsRect().width();
  for (QString& Line : Lines) Line = fontMetrics().elidedText(Line, FMode, Width);
  return Lines;
}

void TElidingLabel::paintEvent(QPaintEvent* /*AEvent*/) {
  QPainter Painter(this);
  QRect Line = contentsRect();
  Line.setHeight(fontMetrics().lineSpacing());
  for (const QString& Shown : ShownLines()) {
    style()->drawItemText(&Painter, Line, static_cast<int>(alignment()), palette(), isEnabled(), Shown,
                          foregroundRole());
    Line.translate(0, fontMetrics().lineSpacing());
  }
}

}  // namespace eeb
