#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QVariantMap>

namespace vesk::test {

// The contents of every file below `folder`, hidden ones included, one after another: to look for
// what must never be written (a password, an auth code) anywhere a program under test wrote.
QByteArray everyFileIn(const QString &folder);

// The bytes of the file at `path`; empty when it cannot be read.
QByteArray fileContents(const QString &path);

// The check that no secret (a password, a token, an auth code) was written or logged: fails naming
// each of `secrets` found in `text`, and for an empty secret, which every text holds.
::testing::AssertionResult holdsNoSecret(const QByteArray &text, const QByteArrayList &secrets);
// The same over settings (a profile's dictionary, a capture's share info): every key and value,
// nested ones too.
::testing::AssertionResult holdsNoSecret(const QVariantMap &settings,
                                         const QByteArrayList &secrets);
// The same over every file below `folder` (logs, preferences, profiles, the history), naming the
// file that holds a secret.
::testing::AssertionResult noFileHoldsASecret(const QString &folder, const QByteArrayList &secrets);

}  // namespace vesk::test
