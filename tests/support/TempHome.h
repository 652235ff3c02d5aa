#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vesk::test {

// Points HOME and the XDG folders at a fresh temporary directory for the life of the object, so a
// test never touches the user's files; restores the previous values afterwards.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome &) = delete;
  TempHome &operator=(const TempHome &) = delete;

  QString path() const { return mDir.path(); }
  QString file(const QString &relative) const { return mDir.filePath(relative); }

 private:
  QTemporaryDir mDir;
  QList<QPair<QByteArray, QByteArray>> mSaved;
};

}  // namespace vesk::test
