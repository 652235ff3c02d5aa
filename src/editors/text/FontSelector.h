#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;

namespace vesk {

class HVNDropDownColorWell;
class HVNEditorGraphicText;
class HVNSlider;
class ResizeableBorderlessWindow;

// The small floating panel shared by all editors, shown beside the text being edited: a font
// menu, a size slider, the text colour, the box colour and its switch. Its choices go to the text
// it targets and are remembered in the user defaults ("fontFamilyName", "fontSize",
// "fontBackgroundColor"; text colours under "colorSettings"). Created on first use; lives for the
// process. GUI thread only.
class FontSelector : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMinimumSize = 8;
  static constexpr int kMaximumSize = 72;
  static constexpr int kDefaultSize = 18;
  // The panel's size.
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 132;

  static FontSelector &sharedFontSelector();
  // Orders the shared panel out when it exists.
  static void orderOutShared();
  static bool exists();

  // The menu: the favourites of the fixed list that are installed, in its order, then every other
  // installed family, each once.
  static QStringList menuFamilies(const QStringList &installed);
  // A family's name without the foundry the toolkit tags it with ("C059 [urw]" is "C059").
  static QString plainFamilyName(const QString &family);
  // The family the desktop draws its sans-serif text with: the font a new text starts in.
  static QString desktopSansSerifFamily();
  // The families the menu offers.
  QStringList offeredFamilies() const;

  // Forgets the target and hides the panel.
  void orderOut();
  void setTarget(const std::shared_ptr<HVNEditorGraphicText> &text);
  std::shared_ptr<HVNEditorGraphicText> target() const { return mTarget.lock(); }

  QFont currentFont() const { return mCurrentFont; }
  void setCurrentFont(const QFont &font);
  // Shows a font: slider at its whole-number size, its family selected (added when missing).
  void setFont(const QFont &font);
  void setTextColor(const QColor &color);
  void setBackgroundColor(const std::optional<QColor> &color);
  // The box colour a new text takes; none when the switch is off.
  std::optional<QColor> backgroundColor() const;
  bool drawsBackground() const;
  void setDrawsBackground(bool draws);
  void setColor(const QColor &color) { setTextColor(color); }

  // Places the panel beside a text whose screen rectangle is `textFrame` (y-up global coordinates).
  void positionForTextFrame(const QRectF &textFrame);
  void show();
  ResizeableBorderlessWindow *window() const { return mWindow; }
  bool isVisible() const;

  HVNSlider *sizeSlider() const { return mFontSizeSlider; }

 public Q_SLOTS:
  void changeFont();
  void changeFontSize();
  void changeColor();
  void changeBackgroundColor();
  void toggleBackground();
  void closeWindow();

 private:
  FontSelector();
  void buildWindow();
  void loadDefaults();
  void updateSample();

  QPointer<ResizeableBorderlessWindow> mWindow;
  QComboBox *mFontMenuButton = nullptr;
  HVNSlider *mFontSizeSlider = nullptr;
  HVNDropDownColorWell *mForegroundColorWell = nullptr;
  HVNDropDownColorWell *mBackgroundColorWell = nullptr;
  QCheckBox *mBackgroundButton = nullptr;
  QLabel *mSampleText = nullptr;
  QFont mCurrentFont;
  std::weak_ptr<HVNEditorGraphicText> mTarget;
};

}  // namespace vesk
