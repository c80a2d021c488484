#pragma once

#include <QLabel>
#include <QStringList>

namespace eeb {

// A plain-text label that never wraps: each line of its text that is wider than the label is shown
// shortened with "…" (in the middle for paths, so folder and file name stay readable). text() keeps
// the whole text; the window puts it into the tooltip as well.
class TElidingLabel : public QLabel {
  Q_OBJECT

public:
  TElidingLabel(Qt::TextElideMode AMode, QWidget* AParent);

  // The lines as painted.
  QStringList ShownLines() const;

protected:
  void paintEvent(QPaintEvent* AEvent) override;

private:
  Qt::TextElideMode FMode;
};

}  // namespace eeb
