#pragma once

#include <QImage>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "widgets/HVNMenuTabView.h"

namespace vesk {

class HVNMenuTabButton;

// The small arrow button at the top right of a menu tab button; a press opens the menu and a drag
// into it selects. Its accessible name is "Show Menu". GUI thread.
class HVNMenuTabButtonSubButton : public QPushButton {
  Q_OBJECT
 public:
  HVNMenuTabButtonSubButton(HVNMenuTabButton &owner, QWidget *parent);
  void setImages(const QImage &image, const QImage &alternateImage);
  void restoreImage();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  HVNMenuTabButton &mOwner;
  QImage mImage;
  QImage mAlternateImage;
  bool mShowingAlternate = false;
};

// The pop-up window that holds the list; it closes when it loses the keyboard focus.
class HVNMenuTabWindow : public QWidget {
  Q_OBJECT
 public:
  HVNMenuTabWindow(HVNMenuTabButton &owner, HVNMenuTabView &view);

 protected:
  void changeEvent(QEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  HVNMenuTabButton &mOwner;
};

// A button that opens a small menu-like list in a pop-up window from its sub-button; choosing an
// item runs its action with the button. GUI thread.
class HVNMenuTabButton : public QPushButton {
  Q_OBJECT
 public:
  explicit HVNMenuTabButton(const QString &title = {}, QWidget *parent = nullptr);
  ~HVNMenuTabButton() override;

  void addItem(const QString &title, HVNMenuTabView::Action action) {
    mView->addItem(title, std::move(action));
  }
  void setBackgroundColor(const QColor &colour) { mView->setBackgroundColor(colour); }
  void setSelectionColor(const QColor &colour) { mView->setSelectionColor(colour); }
  void setSubButtonImage(const QImage &image) { mSubButton->setImages(image, image); }
  void setSubButtonImage(const QImage &image, const QImage &alternateImage) {
    mSubButton->setImages(image, alternateImage);
  }

  // Opens the list beside the button (both buttons switch on).
  void showMenuTab();
  // The list's answer: closes it and runs the selected item's action.
  void madeSelection();
  // Losing the focus closes the list without a choice.
  void closeMenuTab();

  HVNMenuTabView &view() { return *mView; }
  HVNMenuTabButtonSubButton &subButton() { return *mSubButton; }
  HVNMenuTabWindow *menuWindow() const { return mTab.get(); }
  bool isMenuShown() const;

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  void placeSubButton();

  HVNMenuTabView *mView;  // owned by mTab once shown, else by mViewHolder
  std::unique_ptr<HVNMenuTabView> mViewHolder;
  std::unique_ptr<HVNMenuTabWindow> mTab;
  HVNMenuTabButtonSubButton *mSubButton;  // a child in the top-right corner
};

}  // namespace vesk
