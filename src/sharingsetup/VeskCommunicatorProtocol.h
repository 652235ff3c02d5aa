#pragma once

#include "sharing/ButtonModel.h"
#include "sharing/Profile.h"

#include <QString>

namespace vesk {

// How the sharing setup window and its button editor talk back: the window to the setup model
// (SharingSetup), the editor to the window. Every change is announced at once; there is no Save
// for the window as a whole. GUI thread.
class VeskCommunicatorProtocol {
 public:
  virtual ~VeskCommunicatorProtocol() = default;

  // A new button, appended to the list.
  virtual void add(const ButtonModel &button) = 0;
  // The button at `index` of the list (-1: the first matching one) is removed.
  virtual void deleteButton(const ButtonModel &button, int index) = 0;
  // The button at `index` (-1: the first matching `oldButton`) is replaced.
  virtual void update(const ButtonModel &oldButton, const ButtonModel &newButton, int index) = 0;
  // The button at `fromIndex` moves to `toIndex`.
  virtual void move(const ButtonModel &button, int fromIndex, int toIndex) = 0;

  // The registered profile of a GUID, or null.
  virtual Profile::Ptr profileForGuid(const QString &guid) const = 0;
  // The GUID of a registered profile equal to `profile`; empty when there is none.
  virtual QString guidForProfile(const Profile &profile) const = 0;
  // Registers the profile and answers its new GUID.
  virtual QString registerProfile(const Profile::Ptr &profile) = 0;
  // The window is closing.
  virtual void preferencesAreClosing() = 0;
};

}  // namespace vesk
