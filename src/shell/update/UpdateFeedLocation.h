#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace vesk {

class UserDefaults;

// Where the updater reads its feed. An administrator (or a test) can name another feed in a file
// "VeskUpdate.txt": the one in the system preferences folder (/etc/vesk) wins; the user's
// ($XDG_CONFIG_HOME/vesk) is read only when the system's is missing or unreadable (a FIFO or a
// device in its place counts as unreadable and is never waited on). The file's whole content, ASCII
// and 10 to 255 characters long with nothing trimmed, is the address; anything else is ignored (and
// an unusable system file, a longer one included, still hides the user's). Without a usable file,
// the "UpdateFeedURL" user default, whose built-in value is our own feed. Only HTTPS addresses are
// used. Any thread.
namespace UpdateFeedLocation {

inline const QString kFeedURLKey = QStringLiteral("UpdateFeedURL");
inline const QString kDefaultFeedURL = QStringLiteral("https://updates.vesk.app/appcast.xml");
inline const QString kFileName = QStringLiteral("VeskUpdate.txt");

// The override from the two folders, if one is usable.
std::optional<QUrl> overrideUpdateFeedURL(const QString &systemFolder, const QString &userFolder);
// The address of one file's content; none when unusable.
std::optional<QUrl> feedURLFromFileContents(const QByteArray &contents);

// The feed to check: the override, else the user default. None when no HTTPS address results.
std::optional<QUrl> feedURL(UserDefaults &defaults, const QString &systemFolder,
                            const QString &userFolder);

}  // namespace UpdateFeedLocation
}  // namespace vesk
