#pragma once

#include "core/UndoManaging.h"
#include "widgets/ResizeableBorderlessWindow.h"

#include <functional>

namespace vesk {

class StretchedImageView;

// The editor window: borderless, moved by its background, drawn by a nine-slice frame image
// ("ImageEditorBackground": insets top 26, left 308, bottom 86, right 20). Its undo manager is the
// editor's, so the application's Command-Z reaches the open capture. GUI thread only.
class PreviewWindow : public ResizeableBorderlessWindow, public HasUndoManager {
  Q_OBJECT
 public:
  explicit PreviewWindow(const QString &windowName);

  StretchedImageView *frameView() const { return mFrameView; }
  void setUndoManager(UndoManaging *undoManager) { mUndoManager = undoManager; }
  UndoManaging *undoManager() override { return mUndoManager; }
  // Called when the window becomes or stops being the active one.
  void setActivationHandler(std::function<void(bool active)> handler) { mActivation = std::move(handler); }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  StretchedImageView *mFrameView = nullptr;
  UndoManaging *mUndoManager = nullptr;
  std::function<void(bool)> mActivation;
};

}  // namespace vesk
