#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "core/NotificationNames.h"
#include "destinations/copy/CopyProfile.h"
#include "destinations/copy/CopyShareHandler2.h"
#include "support/ShareNotificationRecorder.h"

namespace vesk {
namespace {

using test::ShareNotificationRecorder;

const QStringList kOutcomes = {SHShareCompletedSuccessfully, SHShareFailed,
                               SHDeleteCompletedSuccessfully, SHDeleteFailed};

QByteArray readAll(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(data);
}

class CopyShareHandler2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(sourcePng()));
    writeFile(sourceMp4(), QByteArray("\0\0\0\x18"
                                      "ftypmp42",
                                      12));
  }

  QString sourcePng() const { return dir.filePath("source.png"); }
  QString sourceMp4() const { return dir.filePath("source.mp4"); }

  CaptureInfo::Ptr capture(const QString &title, const QString &source) {
    auto record = CaptureInfo::create();
    record->setTitle(title);
    record->setFilePath(source);
    record->setSize(QSizeF(640, 480));
    return record;
  }

  Notification share(ShareHandlerBase &handler, const CaptureInfo::Ptr &record,
                     const Profile::Ptr &profile) {
    ShareNotificationRecorder recorder(kOutcomes);
    handler.beginShare(record, profile);
    EXPECT_EQ(recorder.count(), 1u);
    return recorder.count() ? recorder.notifications()[0] : Notification{};
  }

  Notification remove(ShareHandlerBase &handler, const CaptureInfo::Ptr &record,
                      const Profile::Ptr &profile) {
    ShareNotificationRecorder recorder(kOutcomes);
    handler.runDelete(record, profile);
    EXPECT_EQ(recorder.count(), 1u);
    return recorder.count() ? recorder.notifications()[0] : Notification{};
  }

  QTemporaryDir dir;
};

TEST_F(CopyShareHandler2Test, CopyPutsTheImageOnTheClipboardAndRefusesWhatIsNoImage) {
  CopyShareHandler2 handler;
  const auto profile = std::make_shared<CopyProfile>();
  const auto image = capture("copied", sourcePng());
  QGuiApplication::clipboard()->setText("before");
  ASSERT_EQ(share(handler, image, profile).name, QString(SHShareCompletedSuccessfully));
  EXPECT_TRUE(image->url().isEmpty());
  EXPECT_TRUE(image->isAlreadyShared());
  EXPECT_FALSE(image->isSharedToInternet());
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            QImage(sourcePng()).convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(remove(handler, image, profile).name, QString(SHDeleteCompletedSuccessfully));

  const auto video = capture("movie", sourceMp4());
  const Notification refused = share(handler, video, profile);
  ASSERT_EQ(refused.name, QString(SHShareFailed));
  EXPECT_FALSE(video->isAlreadyShared());

  // A damaged image whose header is intact fails as well, and the clipboard keeps what it had.
  writeFile(dir.filePath("damaged.png"), readAll(sourcePng()).left(64));
  QGuiApplication::clipboard()->setText("before");
  const auto damaged = capture("damaged", dir.filePath("damaged.png"));
  ASSERT_EQ(share(handler, damaged, profile).name, QString(SHShareFailed));
  EXPECT_FALSE(damaged->isAlreadyShared());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

}  // namespace
}  // namespace vesk
