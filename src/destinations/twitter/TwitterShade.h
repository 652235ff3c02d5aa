#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace vesk {

// The tweet sheet's error overlay: a shade over the whole sheet that swallows keys and clicks,
// holding a white rounded alert with the error's title and explanation and a Retry button. GUI
// thread.
class TwitterShade : public QWidget {
  Q_OBJECT
 public:
  explicit TwitterShade(QWidget *parent);

  void showError(const QString &title, const QString &details);
  QString title() const;
  QString details() const;

 Q_SIGNALS:
  void retryClicked();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QWidget *mAlert;
  QLabel *mTitle;
  QLabel *mDetails;
  QPushButton *mRetry;
};

// The alert in the shade: a white rounded rectangle stroked black.
class TwitterShadeAlert : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent *event) override;
};

}  // namespace vesk
