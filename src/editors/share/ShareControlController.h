#pragma once

#include "sharing/ButtonModel.h"
#include "widgets/ButtonPanelController.h"
#include "widgets/TooltipBarView.h"
#include "widgets/VeskButton.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace vesk {

class ButtonConfigManager;
class ProfileManager;
class ShareControlDelegate;
struct Notification;

// The row of share buttons under an editor ("ShareControl"): one button for each configured share
// button whose destination takes the editor's kind of capture, then cancel and customise. It
// follows the sharing setup's button changes while it is open, resizing itself and its editor, and
// shows the hovered button's name in a tooltip bar of its own. Its window takes the keyboard focus
// (Tab from the editor), its buttons in the row's order. GUI thread only.
class ShareControlController : public ButtonPanelController {
  Q_OBJECT
 public:
  static constexpr int kButtonWidth = 40;
  static constexpr int kButtonHeight = 22;
  static constexpr int kButtonStep = 45;

  // One configured button (hidden when the editor does not take its kind), or the closing cancel
  // entry (no model).
  struct ButtonEntry {
    QString name;
    QPointer<VeskButton> button;
    bool isVisible = false;
    std::optional<ButtonModel> model;
  };

  // Opens the sharing setup window; installed by the application at start-up. Without one the
  // customise button is not shown.
  static void setShowSharingSetup(std::function<void()> show);

  ShareControlController(ShareControlDelegate &delegate, ProfileManager &profileManager,
                         ButtonConfigManager &buttons);
  ShareControlController(ShareControlDelegate &delegate, ProfileManager &profileManager);
  ~ShareControlController() override;

  const QList<ButtonEntry> &buttonDictionaryArray() const { return mButtonDictionaryArray; }
  // Visible entries, the cancel entry included.
  int visibleButtonCount() const;
  // The destination takes the editor's kind of capture; a button without a profile is never shown.
  bool shouldIncludeButton(const ButtonModel &model) const;
  // The share button of a model (first equal one), or nullptr.
  VeskButton *buttonForModel(const ButtonModel &model) const;

  void reenableTooltips();
  void setHiddenTooltips(bool hidden);
  double windowWidth() const;

  VeskButton *cancelButton() const { return mCancelButton; }
  QWidget *dynamicButtonView() const { return mDynamicButtonView; }
  TooltipBarView *tooltipBar() const { return mTooltipBarView; }

  // The button notifications of the sharing setup (public so tests can drive them directly).
  void addButton(const Notification &note);
  void deleteButtonNotificationReceiver(const Notification &note);
  void updateButton(const Notification &note);
  void moveButton(const Notification &note);

 private:
  void buildPanel();
  void buildClosingButtons();
  void generateAndAddButtons();
  VeskButton *generateButtonAtIndex(int index, const ButtonModel &model);
  ButtonEntry entryFor(const ButtonModel &model, int visibleIndex);
  qsizetype entryIndexForModel(const ButtonModel &model) const;
  void recreateButtonFrames();
  void orderTabStops();
  void refreshSizes();
  void layoutPanel();
  void handleButtonClick(VeskButton *button);

  ShareControlDelegate &mDelegate;
  ProfileManager &mProfileManager;
  ButtonConfigManager &mButtons;
  QList<ButtonEntry> mButtonDictionaryArray;
  QPointer<QWidget> mDynamicButtonView;
  QPointer<TooltipBarView> mTooltipBarView;
  QPointer<VeskButton> mCancelButton;
  QPointer<VeskButton> mConfigButton;
};

}  // namespace vesk
