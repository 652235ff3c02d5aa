#pragma once

#include "sharing/ButtonModel.h"
#include "sharing/SettingsFileError.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <expected>
#include <optional>

namespace vesk {

class ProfileManager;
struct Notification;

// The ordered list of share buttons, kept in "ButtonConfig.plist" (a keyed archive, XML, root key
// "ButtonConfiguration") in the Profiles folder and rewritten after every change. The sharing setup
// changes it only by posting PrefsAddButton, PrefsDeleteButton, PrefsUpdateButton and
// PrefsMoveButton. GUI thread only.
class ButtonConfigManager {
 public:
  // User-info keys of the four notifications. "button", "oldButton" and "newButton" hold a
  // QVariant of ButtonModel. kButtonIndex (delete, update) and kOriginIndex (move) give the position
  // of the button the user chose; without a valid one the first matching button is taken.
  static inline const QString kButton = QStringLiteral("button");
  static inline const QString kOldButton = QStringLiteral("oldButton");
  static inline const QString kNewButton = QStringLiteral("newButton");
  static inline const QString kButtonIndex = QStringLiteral("buttonIndex");
  static inline const QString kOriginIndex = QStringLiteral("originIndex");
  static inline const QString kDestinationIndex = QStringLiteral("destinationIndex");
  // Root key of the archive (OvlUDButtonConfig).
  static inline const QString kButtonConfiguration = QStringLiteral("ButtonConfiguration");
  // The list's file in the profile folder.
  static inline const QString kFileName = QStringLiteral("ButtonConfig.plist");

  // The program's one list.
  static ButtonConfigManager &sharedButtonConfigManager();

  // An empty list observing the four notifications (tests make their own).
  ButtonConfigManager();
  ~ButtonConfigManager();
  ButtonConfigManager(const ButtonConfigManager &) = delete;
  ButtonConfigManager &operator=(const ButtonConfigManager &) = delete;

  // Appends the archived buttons not already in the list; when none was appended, writes the list.
  // Buttons whose fields have the wrong types are skipped. A file that does not parse, or whose
  // buttons are all unusable, is kept aside as "ButtonConfig.plist.corrupt" and the default
  // buttons are installed instead. A file that cannot be read, or cannot be kept aside, is never
  // written over: the list holds the default buttons and stays unwritten for this run.
  void readPreferences(ProfileManager &profileManager);

  // The default buttons the store's profile loader lists (registerBuiltinDestinations adds the
  // hosting, "Save" and "Copy" buttons), each pointing to its profile registered in the store (or
  // to an equal profile already registered there).
  static QList<ButtonModel> defaultButtons(ProfileManager &profileManager);
  // setButtons(defaultButtons(profileManager)).
  void installDefaultButtons(ProfileManager &profileManager);

  void setButtons(const QList<ButtonModel> &buttons);
  QList<ButtonModel> buttons() const { return mButtons; }

  // "<Profiles folder>/ButtonConfig.plist"; the folder is created when missing.
  static QString pathToButtonConfigPersistenceFile();
  // Writes the list; an error once the file was found unreadable and left as it is.
  std::expected<void, SettingsFileError> persistPreferences();

  // The notification handlers (public so the setup can call them directly too).
  void addButton(const QVariantMap &userInfo);
  void deleteButton(const QVariantMap &userInfo);
  void updateButton(const QVariantMap &userInfo);
  void moveButton(const QVariantMap &userInfo);

 private:
  void setupNotificationReceivers();
  // The buttons of a keyed archive, skipping unusable ones; an error when it does not parse or
  // when none of a non-empty list is usable.
  static std::expected<QList<ButtonModel>, SettingsFileError> buttonsFromArchive(
      const QByteArray &data);
  // Leaves the file as it is for the rest of the run.
  void refuseWrites(const QString &why);
  // Index of the chosen button: `index` when the button there matches, else the first match; -1
  // when the list has none.
  qsizetype chosenIndex(const ButtonModel &button, const QVariant &index) const;
  void changed();

  QList<ButtonModel> mButtons;
  QString mWritesRefused;   // why the file is not written; empty while it is
  // The file's path and bytes as last read or written: an unchanged list is not written again.
  QString mStoredPath;
  QByteArray mStoredBytes;
};

}  // namespace vesk
