/*
 * Tests CaptureInfo records. The derived answers (video, image, MP4, item type) come from the file
 * path's last extension. copy() carries some fields and resets others, and a static thumbnail
 * provider is asked only when a video copy has no thumbnail. asNewCapture keeps only the capture's
 * own fields. The record must give whole values when several threads read, write and copy it at
 * once.
 */
#include "core/CaptureInfo.h"

#include <QColor>
#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "support/TableRows.h"

namespace vesk {
namespace {

// One expected set of derived answers for one path.
struct DerivedCase {
  const char *path;   // nullptr: never set
  bool isVideo;
  bool isMP4;
  CaptureInfo::ItemType itemType;
};

class DerivedAnswers : public ::testing::TestWithParam<DerivedCase> {};

// Matching is case sensitive and looks only at the final suffix. "archive.mp4.png" is PNG, while a
// directory named "dir.mp4" and "a.MP4" both give Other.
TEST_P(DerivedAnswers, ComeFromTheExactExtension) {
  const DerivedCase &c = GetParam();
  const CaptureInfo::Ptr info = CaptureInfo::create();
  // A null path means setFilePath is never called, so this tests a fresh record, which is a
  // separate case from setting an empty string.
  if (c.path != nullptr) {
    info->setFilePath(QString::fromUtf8(c.path));
  }
  EXPECT_EQ(info->isVideo(), c.isVideo);
  // In every row isImage is the negation of isVideo, even for Other and unset paths.
  EXPECT_EQ(info->isImage(), !c.isVideo);
  EXPECT_EQ(info->isMP4(), c.isMP4);
  EXPECT_EQ(info->itemType(), c.itemType);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, DerivedAnswers,
    ::testing::Values(DerivedCase{nullptr, false, false, CaptureInfo::ItemType::Other},
                      DerivedCase{"", false, false, CaptureInfo::ItemType::Other},
                      DerivedCase{"/tmp/New Captures/a.png", false, false, CaptureInfo::ItemType::PNG},
                      DerivedCase{"/tmp/a.mp4", true, true, CaptureInfo::ItemType::MP4},
                      DerivedCase{"/tmp/a.mov", true, false, CaptureInfo::ItemType::MOV},
                      DerivedCase{"/tmp/a.swf", true, false, CaptureInfo::ItemType::SWF},
                      DerivedCase{"/tmp/a.MP4", false, false, CaptureInfo::ItemType::Other},
                      DerivedCase{"/tmp/a.Mov", false, false, CaptureInfo::ItemType::Other},
                      DerivedCase{"/tmp/a.PNG", false, false, CaptureInfo::ItemType::Other},
                      DerivedCase{"/tmp/a.jpg", false, false, CaptureInfo::ItemType::Other},
                      DerivedCase{"/tmp/archive.mp4.png", false, false, CaptureInfo::ItemType::PNG},
                      DerivedCase{"/tmp/dir.mp4/capture", false, false, CaptureInfo::ItemType::Other},
                      DerivedCase{"/tmp/noextension", false, false, CaptureInfo::ItemType::Other}));

// A small single-colour image, so reading pixel (0,0) is enough to tell which image a record
// holds.
QImage filledImage(QColor color) {
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(color);
  return image;
}

// Every field gets a value unlike the default so tests can see which ones copy and asNewCapture
// keep. fileType stays "png" even for movie paths, so the video tests show that the derived
// answers follow the path, not fileType.
CaptureInfo::Ptr fullRecord(const QString &path) {
  const CaptureInfo::Ptr info = CaptureInfo::create();
  info->setSize(QSizeF(640, 480));
  info->setUrl(QStringLiteral("https://host/v/1"));
  info->setFilePath(path);
  info->setTitle(QStringLiteral("Title"));
  info->setShareLocation(QStringLiteral("Hostora"));
  info->setFileType(QStringLiteral("png"));
  info->setIsAlreadyShared(true);
  info->setIsSharedToInternet(true);
  info->setProfileSpecificInfo({{QStringLiteral("id"), 42}});
  info->setProfileGUID(QStringLiteral("GUID-1"));
  info->setLastModified(QDateTime::fromSecsSinceEpoch(1000));
  info->setCreateDate(QDateTime::fromSecsSinceEpoch(900));
  info->setIsDirty(true);
  info->setVersion(7);
  info->setProfileDictionary({{QStringLiteral("name"), QStringLiteral("p")}});
  info->setUploadId(5);
  return info;
}

// Installs a provider for one test and removes it afterwards.
class ThumbnailProviderTest : public ::testing::Test {
 protected:
  // The provider is set through a static call, so each test installs its own. This one records
  // every path it is asked for and answers with a blue image.
  void SetUp() override {
    CaptureInfo::setThumbnailProvider([this](const QString &path) {
      mAskedFor.append(path);
      return filledImage(Qt::blue);
    });
  }
  // Clearing the provider keeps a later plain TEST free of it and stops the lambda, which captures
  // this, from outliving the fixture.
  void TearDown() override { CaptureInfo::setThumbnailProvider({}); }
  QStringList mAskedFor;
};

// The source has version 7 set, yet the copy must report 2.
TEST_F(ThumbnailProviderTest, ACopyTakesTheSharedFieldsButNotPlaceDatesDirtOrVersion) {
  const CaptureInfo::Ptr source = fullRecord(QStringLiteral("/h/a.png"));
  const CaptureInfo::Ptr copy = source->copy();
  ASSERT_NE(copy, source);
  EXPECT_EQ(copy->size(), QSizeF(640, 480));
  EXPECT_EQ(copy->url(), u"https://host/v/1");
  EXPECT_EQ(copy->filePath(), u"/h/a.png");
  EXPECT_EQ(copy->title(), u"Title");
  EXPECT_EQ(copy->fileType(), u"png");
  EXPECT_TRUE(copy->isAlreadyShared());
  EXPECT_TRUE(copy->isSharedToInternet());
  EXPECT_EQ(copy->profileSpecificInfo().value(QStringLiteral("id")).toInt(), 42);
  EXPECT_EQ(copy->profileGUID(), u"GUID-1");
  EXPECT_EQ(copy->profileDictionary().value(QStringLiteral("name")).toString(), u"p");
  EXPECT_EQ(copy->uploadId(), std::optional<qint64>(5));

  // shareLocation must be null, not just empty.
  EXPECT_TRUE(copy->shareLocation().isNull());
  EXPECT_FALSE(copy->lastModified().isValid());
  EXPECT_FALSE(copy->createDate().isValid());
  EXPECT_FALSE(copy->isDirty());
  EXPECT_EQ(copy->version(), 2);
}

// The provider is installed, but an image copy still gets no thumbnail and never asks for one.
TEST_F(ThumbnailProviderTest, AnImageCopyHasNoThumbnailEvenWhenTheSourceHadOne) {
  const CaptureInfo::Ptr source = fullRecord(QStringLiteral("/h/a.png"));
  source->setThumbNail(filledImage(Qt::red));
  EXPECT_TRUE(source->copy()->thumbNail().isNull());
  EXPECT_TRUE(mAskedFor.isEmpty());
}

// The provider is asked once, with the source path. Its image goes only to the copy, and the
// source stays without a thumbnail.
TEST_F(ThumbnailProviderTest, AVideoCopyWithoutThumbnailAsksTheProviderForOne) {
  const CaptureInfo::Ptr source = fullRecord(QStringLiteral("/h/movie.mov"));
  const CaptureInfo::Ptr copy = source->copy();
  EXPECT_EQ(mAskedFor, QStringList{QStringLiteral("/h/movie.mov")});
  EXPECT_EQ(copy->thumbNail().pixelColor(0, 0), QColor(Qt::blue));
  EXPECT_TRUE(source->thumbNail().isNull());
}

// A source thumbnail is reused as is, so the provider is not asked and the copy shows red.
TEST_F(ThumbnailProviderTest, AVideoCopyKeepsTheSourceThumbnail) {
  const CaptureInfo::Ptr source = fullRecord(QStringLiteral("/h/movie.mp4"));
  source->setThumbNail(filledImage(Qt::red));
  const CaptureInfo::Ptr copy = source->copy();
  EXPECT_TRUE(mAskedFor.isEmpty());
  EXPECT_EQ(copy->thumbNail().pixelColor(0, 0), QColor(Qt::red));
}

// Uses a plain TEST, so no provider is installed, and a video copy without a thumbnail stays null.
TEST(CaptureInfo, AVideoCopyWithoutProviderHasNoThumbnail) {
  const CaptureInfo::Ptr source = fullRecord(QStringLiteral("/h/movie.swf"));
  EXPECT_TRUE(source->copy()->thumbNail().isNull());
}

// A capture shared again as a new history item starts from its own fields alone: nothing a share
// wrote (link, a destination's keys, flags, button, profile, upload) comes along.
TEST(CaptureInfo, ANewCaptureRecordTakesOnlyTheCapturesOwnFields) {
  const struct {
    const char *name;     // the capture's path
    bool keepsThumbnail;  // a movie's first picture; an image's may predate its annotations
  } rows[] = {{"/h/a.png", false}, {"/h/movie.mp4", true}};
  test::forEachRow(rows, [](const auto &row) {
    const CaptureInfo::Ptr source = fullRecord(QString::fromUtf8(row.name));
    source->setThumbNail(filledImage(Qt::red));
    const CaptureInfo::Ptr fresh = source->asNewCapture();
    ASSERT_NE(fresh, source);
    EXPECT_EQ(fresh->size(), QSizeF(640, 480));
    EXPECT_EQ(fresh->filePath(), QString::fromUtf8(row.name));
    EXPECT_EQ(fresh->title(), u"Title");
    EXPECT_EQ(fresh->fileType(), u"png");
    // The image loses its thumbnail; the movie keeps it.
    EXPECT_EQ(fresh->thumbNail().isNull(), !row.keepsThumbnail);

    // Expected values come from a default-built record rather than literals, so this test follows
    // the defaults if they change.
    const CaptureInfo blank;
    EXPECT_EQ(fresh->url(), blank.url());
    EXPECT_EQ(fresh->shareLocation(), blank.shareLocation());
    EXPECT_EQ(fresh->isAlreadyShared(), blank.isAlreadyShared());
    EXPECT_EQ(fresh->isSharedToInternet(), blank.isSharedToInternet());
    EXPECT_EQ(fresh->profileSpecificInfo(), blank.profileSpecificInfo());
    EXPECT_EQ(fresh->profileGUID(), blank.profileGUID());
    EXPECT_EQ(fresh->lastModified(), blank.lastModified());
    EXPECT_EQ(fresh->createDate(), blank.createDate());
    EXPECT_EQ(fresh->isDirty(), blank.isDirty());
    EXPECT_EQ(fresh->version(), blank.version());
    EXPECT_EQ(fresh->profileDictionary(), blank.profileDictionary());
    EXPECT_EQ(fresh->uploadId(), blank.uploadId());
  });
}

// A share thread writes the link and flags while the GUI thread reads and copies the record.
TEST(CaptureInfo, ConcurrentReadsWritesAndCopiesSeeWholeValues) {
  const CaptureInfo::Ptr info = fullRecord(QStringLiteral("/h/a.png"));
  // Atomic because both reader threads may set it.
  std::atomic<bool> torn = false;
  {
    // jthread joins when destroyed, so every thread has finished when the inner block ends and
    // before torn is read.
    std::vector<std::jthread> threads;
    for (int w = 0; w < 2; ++w) {
      // Each writer uses its own number range (w * 100000 + i). It alternates the flag and
      // switches the path between png and mov, so a whole path always gives PNG or MOV.
      threads.emplace_back([info, w] {
        for (int i = 0; i < 2000; ++i) {
          const QString n = QString::number(w * 100000 + i);
          info->setUrl(QStringLiteral("https://host/") + n);
          info->setProfileSpecificInfo({{QStringLiteral("id"), n}});
          info->setIsAlreadyShared(i % 2 == 0);
          info->setFilePath(i % 2 == 0 ? QStringLiteral("/h/a.png") : QStringLiteral("/h/a.mov"));
          info->setUploadId(i);
        }
      });
    }
    for (int r = 0; r < 2; ++r) {
      // A torn url, a half-built map, or a path read mid-write would fail one of these checks and
      // set torn.
      threads.emplace_back([info, &torn] {
        for (int i = 0; i < 2000; ++i) {
          const CaptureInfo::Ptr copy = info->copy();
          if (!copy->url().startsWith(u"https://host/") ||
              copy->profileSpecificInfo().size() != 1 || info->itemType() == CaptureInfo::ItemType::Other) {
            torn = true;
          }
        }
      });
    }
  }
  EXPECT_FALSE(torn.load());
}

}  // namespace
}  // namespace vesk
