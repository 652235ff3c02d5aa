#pragma once

#include <QString>

namespace vesk {

// What the share control under an editor asks of the editor.
class ShareControlDelegate {
 public:
  virtual ~ShareControlDelegate() = default;
  // A share button was pressed.
  virtual void shareClickedWithProfileGUID(const QString &profileGUID, const QString &buttonName) = 0;
  // The cancel button: close the editor without sharing.
  virtual void cancelShareClicked() = 0;
  // The capture kinds the editor holds (FileTypes bits): buttons of other kinds stay hidden.
  virtual unsigned kindsEditorSupports() const = 0;
  // The button row grew or shrank by `delta` points: the editor window follows.
  virtual void adjustViewAfterResizingShareControl(double delta) = 0;
};

}  // namespace vesk
