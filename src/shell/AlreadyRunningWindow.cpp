/*
 * Builds the small dialog shown when Vesk is opened while it already runs. `Kind` picks both its
 * window name and its hint text, and OK or Escape only hides it.
 */
#include "shell/AlreadyRunningWindow.h"

#include "core/Localization.h"
#include "widgets/WindowTitles.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vesk {

AlreadyRunningWindow::AlreadyRunningWindow(Kind kind, QWidget *parent)
    : QWidget(parent, Qt::Dialog), mKind(kind) {
  // Any kind other than `Sun` gets the status-menu name and text.
  const bool sun = kind == Kind::Sun;
  WindowTitles::name(*this, sun ? QStringLiteral("AlreadyRunningSun") : QStringLiteral("AlreadyRunningStatMenu"));
  // A close then leaves the widget alive, so the same window can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto *title = new QLabel(localizedString("Vesk is already running", "Vesk"));
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPixelSize(14);
  title->setFont(bold);
  auto *text = new QLabel(
      sun ? localizedString("Click the Vesk sun at the edge of your screen to start a capture, or "
                            "press the capture hot key.",
                            "Vesk")
          : localizedString("Choose a capture from the Vesk menu in the status bar, or press the "
                            "capture hot key.",
                            "Vesk"));
  text->setWordWrap(true);
  auto *ok = new QPushButton(localizedString("OK", "Vesk"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QWidget::hide);
  // Its one answer is OK; Escape gives it as on any dialog.
  connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::hide);

  // Given `this`, the layout becomes the window's own and reparents the labels and button, which
  // are then deleted with the window.
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 18, 20, 14);
  layout->setSpacing(10);
  layout->addWidget(title);
  layout->addWidget(text);
  layout->addWidget(ok, 0, Qt::AlignRight);
  // The width is fixed while the text wraps, so the height follows the number of wrapped lines.
  setFixedWidth(360);
}

}  // namespace vesk
