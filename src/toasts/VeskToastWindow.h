#pragma once

#include <QImage>
#include <QString>

#include "widgets/BorderlessWindow.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vesk {

class HyperlinkTextField;

// The toast's window: a rounded, see-through panel with a title, a description, an optional action
// link, an optional marketing picture at the left, the auto-hide check box and an OK button. It
// fits its height to its text (its top edge stays where it is) and is 74 points wider while a
// marketing picture shows. Its window title is the toast's title, which a window list and a screen
// reader show (not the same words for every toast); Escape in it does what OK does. It only binds and draws;
// VeskToast decides. GUI thread.
class VeskToastWindow : public BorderlessWindow {
  Q_OBJECT
 public:
  static constexpr int kWidth = 320;
  static constexpr int kMarketingWidth = 74;

  explicit VeskToastWindow(QWidget *parent = nullptr);

  QString title() const;
  void setTitle(const QString &title);
  QString description() const;
  void setDescription(const QString &description);
  QString actionText() const;
  // Shows the action section when the text is not empty, hides it otherwise.
  void setActionText(const QString &text);
  QImage marketingImage() const { return mMarketingImage; }
  // The marketing section shows exactly while a picture is set.
  void setMarketingImage(const QImage &image);
  QString marketingURL() const { return mMarketingURL; }
  void setMarketingURL(const QString &url) { mMarketingURL = url; }
  bool showAutoHideControl() const;
  void setShowAutoHideControl(bool show);
  bool showingAction() const;
  void setShowingAction(bool show);
  void setAutoHideChecked(bool checked);

  // Height for the text and sections shown; the top edge stays.
  void fitWindowToDescriptionText();
  void fitWindowToMarketing();

 Q_SIGNALS:
  void actionTextWasClicked();
  void marketingURLWasClicked();
  void okClicked();
  void autoHideToggled(bool autoHide);
  void pointerEntered();
  void pointerLeft();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QLabel *mTitleField = nullptr;
  QLabel *mDescriptionField = nullptr;
  QWidget *mActionSection = nullptr;
  HyperlinkTextField *mActionHyperlink = nullptr;
  QWidget *mMarketingSection = nullptr;
  QLabel *mMarketingImageView = nullptr;
  QCheckBox *mAutoHideCheckbox = nullptr;
  QPushButton *mOkButton = nullptr;
  QImage mMarketingImage;
  QString mMarketingURL;
};

}  // namespace vesk
