/*
 * Keeps the share-button list in memory and mirrors it to a keyed-archive file in the profile
 * folder. Four notification observers, registered in the constructor and removed in the
 * destructor, call the edit handlers, and each successful edit ends in changed(), which writes
 * through persistPreferences. readPreferences merges the stored file into the list, keeping a
 * damaged file aside and falling back to default buttons. Once refuseWrites has run, every later
 * persistPreferences call returns an error without writing. The remembered path and bytes of the
 * last read or write let persistPreferences skip rewriting an unchanged list.
 */
#include "sharing/ButtonConfigManager.h"

#include "core/Localization.h"
#include "core/NotificationNames.h"
#include "log/HVLog.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFileRead.h"
#include "platform/KeyedArchive.h"
#include "platform/NotificationCenter.h"
#include "platform/PropertyList.h"
#include "sharing/ProfileLoader.h"
#include "sharing/ProfileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace vesk {

namespace {

std::optional<ButtonModel> buttonFrom(const QVariant &value) {
  // The exact type id is required, so a QVariant holding some other type that merely converts to
  // ButtonModel is rejected and the notification is ignored.
  if (value.canConvert<ButtonModel>() && value.typeId() == qMetaTypeId<ButtonModel>())
    return value.value<ButtonModel>();
  return std::nullopt;
}

std::optional<qsizetype> indexFrom(const QVariant &value) {
  bool isNumber = false;
  const qlonglong index = value.toLongLong(&isNumber);
  // An absent value, or one that does not convert to an integer, gives nullopt; chosenIndex then
  // falls back to the first matching button.
  if (!value.isValid() || !isNumber) return std::nullopt;
  return static_cast<qsizetype>(index);
}

}  // namespace

// A function-local static, so it is built on first use and its destructor removes the observers at
// program exit.
ButtonConfigManager &ButtonConfigManager::sharedButtonConfigManager() {
  static ButtonConfigManager manager;
  return manager;
}

ButtonConfigManager::ButtonConfigManager() { setupNotificationReceivers(); }

// Removing by owner drops all four observers at once; without it a later notification would call
// into a destroyed object.
ButtonConfigManager::~ButtonConfigManager() { NotificationCenter::defaultCenter().removeOwner(this); }

void ButtonConfigManager::setupNotificationReceivers() {
  auto &center = NotificationCenter::defaultCenter();
  center.addObserver(PrefsAddButton, [this](const Notification &n) { addButton(n.userInfo); },
                     nullptr, this);
  center.addObserver(PrefsDeleteButton, [this](const Notification &n) { deleteButton(n.userInfo); },
                     nullptr, this);
  center.addObserver(PrefsUpdateButton, [this](const Notification &n) { updateButton(n.userInfo); },
                     nullptr, this);
  center.addObserver(PrefsMoveButton, [this](const Notification &n) { moveButton(n.userInfo); },
                     nullptr, this);
}

void ButtonConfigManager::readPreferences(ProfileManager &profileManager) {
  const QString path = pathToButtonConfigPersistenceFile();
  // Whatever is there now (or is kept aside below) is what the next write compares with.
  mStoredPath.clear();
  // lstat: a dangling link is something in the file's place, not a missing file.
  if (struct stat info {}; ::lstat(QFile::encodeName(path).constData(), &info) != 0 && errno == ENOENT) {
    persistPreferences();
    return;
  }
  // Never blocking (a FIFO in its place) and never more than a list file may be (a link to
  // /dev/zero).
  const auto data = GuardedFileRead::read(path, PropertyList::kMaxFileBytes);
  // Any other kind of read failure falls through to the next step, where it is treated like a file
  // that does not parse: kept aside and replaced by the defaults.
  if (!data && data.error().kind == GuardedFileRead::Error::Kind::Unreadable) {
    // Not damaged, only unreadable now (permissions, a failing disk, not a file): it is neither
    // kept aside nor written over, and this run makes do with the default buttons.
    refuseWrites(QStringLiteral("it could not be read (%1)").arg(data.error().text));
    mButtons = defaultButtons(profileManager);
    return;
  }
  const auto archived = data ? buttonsFromArchive(*data)
                             : std::unexpected(SettingsFileError{
                                   SettingsFileError::Kind::Unreadable, data.error().text});
  if (!archived) {
    // Only once the old file is safely renamed can the defaults be written in its place.
    const auto kept = AtomicFile::keepAside(path);
    if (!kept) {
      // Writing the defaults now would destroy the only copy of the user's buttons.
      refuseWrites(QStringLiteral("it is unreadable (%1) and could not be kept aside (%2)")
                       .arg(archived.error().text, kept.error()));
      mButtons = defaultButtons(profileManager);
      return;
    }
    HVLogWithPrefix(
        LogCategory::Pref | LogCategory::Error,
        "Unreadable button configuration kept as %s (%s); installing the default buttons",
        qPrintable(*kept), qPrintable(archived.error().text));
    // This writes the defaults to the path right away, through setButtons and changed; the cleared
    // stored path keeps the unchanged-bytes check from skipping that write.
    installDefaultButtons(profileManager);
    return;
  }
  // Remembering the bytes just read lets a later write of the same list be skipped.
  mStoredPath = path;
  mStoredBytes = *data;
  // Compared with the list as it was before the merge only, so that equal buttons the user
  // made on purpose survive a restart.
  const QList<ButtonModel> before = mButtons;
  bool appended = false;
  // Example: with the list holding [A] and the archive holding [A, B, B], A is skipped and both
  // copies of B are appended, giving [A, B, B], because each archived button is checked only
  // against the earlier list.
  for (const ButtonModel &button : *archived) {
    const bool present = std::any_of(before.cbegin(), before.cend(),
                                     [&](const ButtonModel &b) { return b.matches(button); });
    if (present) continue;
    mButtons.append(button);
    appended = true;
  }
  // Only when nothing was appended is the list written, and persistPreferences then skips the
  // write if the re-encoded list equals the bytes just read.
  if (!appended) persistPreferences();
}

std::expected<QList<ButtonModel>, SettingsFileError> ButtonConfigManager::buttonsFromArchive(
    const QByteArray &data) {
  using Kind = SettingsFileError::Kind;
  const auto root = KeyedArchive::fromData(data, kButtonConfiguration);
  if (!root) return std::unexpected(SettingsFileError{Kind::Unreadable, root.error()});
  // A root that parses but is not a list, such as a single dictionary, counts as damage like an
  // archive that does not parse.
  if (root->typeId() != QMetaType::QVariantList)
    return std::unexpected(SettingsFileError{
        Kind::Unreadable, QStringLiteral("the archive holds no list of buttons")});
  const QVariantList archived = root->toList();
  QList<ButtonModel> buttons;
  for (const QVariant &entry : archived) {
    if (const std::optional<ButtonModel> button = ButtonModel::decode(entry))
      buttons.append(*button);
  }
  // Example: 5 archived entries of which 2 decode gives the log "3 of 5 buttons unusable" and a
  // list of 2.
  if (buttons.size() != archived.size()) {
    HVLogWithPrefix(LogCategory::Pref | LogCategory::Error,
                    "Button configuration: %lld of %lld buttons unusable and skipped",
                    static_cast<long long>(archived.size() - buttons.size()),
                    static_cast<long long>(archived.size()));
  }
  // An empty list is the user's choice; a list of which nothing is usable is damage.
  if (buttons.isEmpty() && !archived.isEmpty())
    return std::unexpected(
        SettingsFileError{Kind::Unreadable, QStringLiteral("the archive holds no usable button")});
  return buttons;
}

void ButtonConfigManager::refuseWrites(const QString &why) {
  // A non-empty text here is what persistPreferences checks; readPreferences never clears it, so a
  // second read in the same run still leaves the file unwritten.
  mWritesRefused = QStringLiteral("\"ButtonConfig.plist\" is left as it is: %1").arg(why);
  HVLogWithPrefix(LogCategory::Pref | LogCategory::Error, "%s; showing the default buttons",
                  qPrintable(mWritesRefused));
}

QList<ButtonModel> ButtonConfigManager::defaultButtons(ProfileManager &profileManager) {
  const ProfileLoader &loader = profileManager.loader();
  QList<ButtonModel> buttons;
  for (const DefaultButton &wanted : loader.defaultButtons()) {
    // A default with its own factory builds its profile directly; otherwise the loader supplies
    // the registered default profile for its serialization key.
    auto profile = wanted.makeProfile ? std::expected<Profile::Ptr, RegistryError>(
                                            wanted.makeProfile())
                                      : loader.defaultProfile(wanted.serializationKey);
    // Both a lookup error and a null profile drop just this button; the log names the key in the
    // null case and the error text otherwise.
    if (!profile || !*profile) {
      HVLogWithPrefix(LogCategory::Sharing | LogCategory::Error, "Default button left out: %s",
                      qPrintable(profile ? wanted.serializationKey : profile.error().describe()));
      continue;
    }
    // The button is built from what registerShareProfile returns, so it points to the profile as
    // the store holds it.
    ButtonModel button(profileManager.registerShareProfile(*profile));
    button.setName(wanted.nameText ? localizedString(wanted.nameText, wanted.nameTable)
                                   : (*profile)->profileName());
    button.setIconPath((*profile)->defaultButtonIconPath());
    buttons.append(button);
  }
  return buttons;
}

void ButtonConfigManager::installDefaultButtons(ProfileManager &profileManager) {
  setButtons(defaultButtons(profileManager));
}

void ButtonConfigManager::setButtons(const QList<ButtonModel> &buttons) {
  mButtons = buttons;
  changed();
}

QString ButtonConfigManager::pathToButtonConfigPersistenceFile() {
  return QDir(ProfileManager::pathToProfileFolder()).filePath(ButtonConfigManager::kFileName);
}

std::expected<void, SettingsFileError> ButtonConfigManager::persistPreferences() {
  using Kind = SettingsFileError::Kind;
  // Checked before encoding, so a refused file is never touched, and each edit after the refusal
  // returns this same error.
  if (!mWritesRefused.isEmpty())
    return std::unexpected(SettingsFileError{Kind::LeftAsItIs, mWritesRefused});
  QVariantList archived;
  for (const ButtonModel &button : std::as_const(mButtons)) archived << button.encode();
  const auto data = KeyedArchive::toData(archived, PlistFormat::Xml, kButtonConfiguration);
  const QString path = pathToButtonConfigPersistenceFile();
  // The file must still exist for the skip, so a list file deleted during the run is written again
  // even when the list is unchanged.
  if (data && path == mStoredPath && *data == mStoredBytes && QFileInfo::exists(path)) return {};
  std::expected<void, SettingsFileError> written;
  if (!data) {
    written = std::unexpected(SettingsFileError{Kind::WriteFailed, data.error()});
  } else if (auto readable = PropertyList::checkWritable(*data); !readable) {
    // Never written larger than it can be read back.
    written = std::unexpected(SettingsFileError{Kind::WouldNotReadBack, readable.error()});
  } else if (auto stored = AtomicFile::write(path, *data, 0600, AtomicFile::Flush::InBackground);
             !stored) {
    written = std::unexpected(SettingsFileError{Kind::WriteFailed, stored.error()});
  } else {
    // Updated only on success, so after a failed write the next change tries again instead of
    // being skipped as unchanged.
    mStoredPath = path;
    mStoredBytes = *data;
  }
  // The error is logged here because changed() drops the returned value.
  if (!written) {
    HVLogWithPrefix(LogCategory::Pref | LogCategory::Error,
                    "Could not save button configuration: %s", qPrintable(written.error().text));
  }
  return written;
}

void ButtonConfigManager::changed() { persistPreferences(); }

qsizetype ButtonConfigManager::chosenIndex(const ButtonModel &button, const QVariant &index) const {
  // Example: with [A, B, A], button A at index 2 gives 2; button B with index 2 does not match
  // there and gives the first B, 1; button A with no index gives 0.
  if (const std::optional<qsizetype> chosen = indexFrom(index);
      chosen && *chosen >= 0 && *chosen < mButtons.size() && mButtons.at(*chosen).matches(button)) {
    return *chosen;
  }
  for (qsizetype i = 0; i < mButtons.size(); ++i) {
    if (mButtons.at(i).matches(button)) return i;
  }
  return -1;
}

void ButtonConfigManager::addButton(const QVariantMap &userInfo) {
  const std::optional<ButtonModel> button = buttonFrom(userInfo.value(kButton));
  if (!button) return;
  // No duplicate check: adding a button equal to one already listed gives two entries.
  mButtons.append(*button);
  changed();
}

void ButtonConfigManager::deleteButton(const QVariantMap &userInfo) {
  const std::optional<ButtonModel> button = buttonFrom(userInfo.value(kButton));
  if (!button) return;
  const qsizetype index = chosenIndex(*button, userInfo.value(kButtonIndex));
  // A button not in the list is ignored without a log, unlike a failed update.
  if (index < 0) return;
  mButtons.removeAt(index);
  changed();
}

void ButtonConfigManager::updateButton(const QVariantMap &userInfo) {
  const std::optional<ButtonModel> oldButton = buttonFrom(userInfo.value(kOldButton));
  const std::optional<ButtonModel> newButton = buttonFrom(userInfo.value(kNewButton));
  if (!oldButton || !newButton) return;
  const qsizetype index = chosenIndex(*oldButton, userInfo.value(kButtonIndex));
  if (index < 0) {
    HVLogWithPrefix(LogCategory::Pref, "Button to update not found: %s",
                    qPrintable(oldButton->description()));
    return;
  }
  // The new button replaces the old at its position, so the order of the list is kept.
  mButtons[index] = *newButton;
  changed();
}

void ButtonConfigManager::moveButton(const QVariantMap &userInfo) {
  const std::optional<ButtonModel> button = buttonFrom(userInfo.value(kButton));
  const std::optional<qsizetype> destination = indexFrom(userInfo.value(kDestinationIndex));
  if (!button || !destination) return;
  const qsizetype origin = chosenIndex(*button, userInfo.value(kOriginIndex));
  if (origin < 0) return;
  const ButtonModel moved = mButtons.takeAt(origin);
  // The destination counts positions after the button was taken out and is clamped to that shorter
  // list: with 3 buttons, origin 0 and destination 5, the list has 2 left and the button goes to
  // the end; a negative destination puts it first.
  mButtons.insert(std::clamp<qsizetype>(*destination, 0, mButtons.size()), moved);
  changed();
}

}  // namespace vesk
