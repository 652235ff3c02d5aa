/*
 * Gathers file contents or flattens a settings map into text, then searches it for given byte
 * strings and builds gtest assertion results. Every check first runs secretsAreNamed(), which
 * fails on an empty list or an empty secret, because an empty string is contained in any text. In
 * each check, the first match turns success into a failure and every further match only appends a
 * line, so one message names each secret that was found.
 */
#include "FolderContents.h"

#include <QDirIterator>
#include <QFile>

namespace vesk::test {

namespace {

// Each file below `folder` with its contents.
template <typename Visit>
void forEveryFileIn(const QString &folder, Visit visit) {
  // Hidden includes dot files and Subdirectories descends the whole tree. A file that cannot be
  // opened is skipped without a word.
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) visit(path, file.readAll());
  }
}

// The failure for an empty secret, or success.
::testing::AssertionResult secretsAreNamed(const QByteArrayList &secrets) {
  if (secrets.isEmpty()) return ::testing::AssertionFailure() << "no secret to look for";
  for (const QByteArray &secret : secrets)
    if (secret.isEmpty()) return ::testing::AssertionFailure() << "an empty secret proves nothing";
  return ::testing::AssertionSuccess();
}

// Every key and value of `value` as text, one after another.
void appendText(const QVariant &value, QByteArray &text) {
  // Recurses through the map: each key, then its value. For lists, each item; bytes are taken as
  // they are; anything else goes through toString(). For example, {"a": {"b": "x"}} becomes
  // "a\nb\nx\n", with a newline closing each piece.
  if (value.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = value.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      text += it.key().toUtf8() + '\n';
      appendText(it.value(), text);
    }
  } else if (value.typeId() == QMetaType::QVariantList ||
             value.typeId() == QMetaType::QStringList) {
    for (const QVariant &item : value.toList()) appendText(item, text);
  } else if (value.typeId() == QMetaType::QByteArray) {
    text += value.toByteArray() + '\n';
  } else {
    text += value.toString().toUtf8() + '\n';
  }
}

}  // namespace

QByteArray everyFileIn(const QString &folder) {
  QByteArray all;
  // The files are joined with no separator, in the iterator's order.
  forEveryFileIn(folder, [&](const QString &, const QByteArray &contents) { all += contents; });
  return all;
}

QByteArray fileContents(const QString &path) {
  QFile file(path);
  // A missing or unreadable file gives an empty array, the same as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

::testing::AssertionResult holdsNoSecret(const QByteArray &text, const QByteArrayList &secrets) {
  ::testing::AssertionResult result = secretsAreNamed(secrets);
  if (!result) return result;
  for (const QByteArray &secret : secrets) {
    if (!text.contains(secret)) continue;
    // Only the first match replaces the success, so later matches add to the same failure.
    if (result) result = ::testing::AssertionFailure();
    result << "holds the secret \"" << secret.constData() << "\"\n";
  }
  return result;
}

::testing::AssertionResult holdsNoSecret(const QVariantMap &settings,
                                         const QByteArrayList &secrets) {
  QByteArray text;
  // Flattened first so the byte-array check can search keys and values at any depth.
  appendText(settings, text);
  return holdsNoSecret(text, secrets);
}

::testing::AssertionResult noFileHoldsASecret(const QString &folder,
                                              const QByteArrayList &secrets) {
  ::testing::AssertionResult result = secretsAreNamed(secrets);
  if (!result) return result;
  // Two files holding the same secret give two lines, each naming its own path.
  forEveryFileIn(folder, [&](const QString &path, const QByteArray &contents) {
    for (const QByteArray &secret : secrets) {
      if (!contents.contains(secret)) continue;
      if (result) result = ::testing::AssertionFailure();
      result << qPrintable(path) << " holds the secret \"" << secret.constData() << "\"\n";
    }
  });
  return result;
}

}  // namespace vesk::test
