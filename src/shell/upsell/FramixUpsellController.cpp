/*
 * Shows the upsell window for a parsed UpsellContent. The static entry point checks that the
 * content is complete and that its picture loads, then runs the window modally on the stack. The
 * constructor lays out the picture button above a row of cancel, other and primary buttons. The
 * picture, primary and other buttons all end in openAndClose, which opens their target and closes
 * the window; cancel rejects without opening anything.
 */
#include "shell/upsell/FramixUpsellController.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "log/HVLog.h"
#include "core/Localization.h"
#include "widgets/DesktopLinks.h"

namespace vesk {

namespace {

// The picture lives in the program's resources or a local file; nothing is fetched.
QImage loadDialogImage(const QUrl &url) {
  // A qrc URL becomes a Qt resource path by prefixing a colon, so qrc:/upsell/a.png loads from
  // :/upsell/a.png; any other non-local scheme gives a null image.
  if (url.scheme() == QLatin1String("qrc")) return QImage(QLatin1Char(':') + url.path());
  if (url.isLocalFile()) return QImage(url.toLocalFile());
  return {};
}

// Makes a button whose accessible name and tool tip repeat its label.
QPushButton *labelled(const QString &text, QWidget *parent) {
  auto *button = new QPushButton(text, parent);
  button->setAccessibleName(text);
  button->setToolTip(text);
  return button;
}

}  // namespace

bool FramixUpsellController::runModalWindowWithUpsellContent(const UpsellContent &content) {
  if (!content.isComplete()) {
    HVLogWithPrefix(LogCategory::UI, "Upsell content incomplete; no window");
    return false;
  }
  const QImage image = loadDialogImage(content.imageURL);
  if (image.isNull()) {
    HVLogWithPrefix(LogCategory::UI, "Upsell picture %s not loaded; no window",
                    qPrintable(content.imageURL.toString()));
    return false;
  }
  // The window lives on the stack and exec blocks until it closes; true is returned whether the
  // user followed a link or cancelled.
  FramixUpsellController window(content, image);
  window.exec();
  return true;
}

FramixUpsellController::FramixUpsellController(const UpsellContent &content,
                                               const QImage &dialogImage)
    : mContent(content) {
  setObjectName(QStringLiteral("FramixUpsellWindow"));
  setWindowTitle(content.dialogTitle);
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 20, 20, 16);
  layout->setSpacing(16);

  mImageButton = new QPushButton(this);
  const QString learnMore = localizedString("Learn more", "Vesk");
  mImageButton->setAccessibleName(learnMore);
  mImageButton->setToolTip(learnMore);
  mImageButton->setFlat(true);
  mImageButton->setCursor(Qt::PointingHandCursor);
  mImageButton->setIcon(QPixmap::fromImage(dialogImage));
  // The icon and the button both take the picture's own size, so it shows unscaled.
  mImageButton->setIconSize(dialogImage.size());
  mImageButton->setFixedSize(dialogImage.size());
  mImageButton->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
  layout->addWidget(mImageButton, 0, Qt::AlignHCenter);

  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  mCancelButton = labelled(content.cancelButtonLabel, this);
  buttons->addWidget(mCancelButton);
  buttons->addStretch(1);
  buttons->addSpacing(16);
  mOtherButton = labelled(content.otherButtonLabel, this);
  // Hidden unless both its label and its target are present.
  mOtherButton->setVisible(content.hasOtherButton());
  buttons->addWidget(mOtherButton);
  mPrimaryButton = labelled(content.primaryButtonLabel, this);
  mPrimaryButton->setDefault(true);
  buttons->addWidget(mPrimaryButton);
  layout->addLayout(buttons);
  // SetFixedSize holds the window at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(mImageButton, &QPushButton::clicked, this,
          [this] { openAndClose(mContent.imageTarget); });
  connect(mPrimaryButton, &QPushButton::clicked, this,
          [this] { openAndClose(mContent.primaryButtonTarget); });
  connect(mOtherButton, &QPushButton::clicked, this,
          [this] { openAndClose(mContent.otherButtonTarget); });
  connect(mCancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void FramixUpsellController::openAndClose(const QUrl &target) {
  // Hidden before the browser is asked to open the page; an invalid target only closes the window.
  hide();
  if (target.isValid()) {
    DesktopLinks::openWebPage(target);
  }
  accept();
}

}  // namespace vesk
