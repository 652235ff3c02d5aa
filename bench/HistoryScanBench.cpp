// The history's start-up scan: how soon a large history is ready, and what each item costs in
// memory while the program runs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <malloc.h>

#include "HistoryBenchData.h"
#include "history/Bin.h"
#include "history/BinFileHelper.h"
#include "history/BinInfoDictionary.h"
#include "history/BinItem.h"
#include "history/BinPaths.h"
#include "platform/PropertyList.h"

namespace {

using namespace vesk;

// Bytes the program holds on the heap right now (not what the allocator keeps for reuse).
long heapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return long(info.uordblks + info.hblkhd);
}

void writeFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// A history of `count` items as the program leaves them after sharing: a 1440 x 900 capture, its
// metadata with a profile snapshot and the destination's details, and both thumbnails. Made once
// per size; the files of the first item are copied for speed.
class History {
 public:
  History(int count, bool thumbnails) : mThumbnails(thumbnails) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.filePath("cache")));
    const QString root = BinPaths::binRootPath();
    QDir().mkpath(root + "/00000001");
    QImage capture(1440, 900, QImage::Format_RGB32);
    capture.fill(qRgb(40, 90, 160));
    const QString firstMedia = root + "/00000001/00000001.png";
    capture.save(firstMedia);
    auto record = CaptureInfo::create();
    record->setFilePath(firstMedia);
    record->setSize(QSizeF(1440, 900));
    record->setTitle("Screenshot of the build page");
    record->setUrl("https://hostora.example/v/abcdef123456");
    record->setShareLocation("Hostora");
    record->setProfileGUID("6B1D2F4A-0000-4000-8000-000000000001");
    record->setProfileSpecificInfo({{"mediaSetId", "1234567"}});
    record->setProfileDictionary({{"serializationKey", "hostoraProfile"},
                                  {"profileName", "Hostora"},
                                  {"userName", "someone@example.com"},
                                  {"folderName", "Vesk"},
                                  {"isEmbed", false}});
    record->setIsAlreadyShared(true);
    record->setIsSharedToInternet(true);
    const BinItem::MediaDates dates = BinItem::getMediaDates(firstMedia);
    record->setCreateDate(dates.created);
    record->setLastModified(dates.modified);
    BinItem::binItemWithCaptureInfo(record);
    const QByteArray media = readAll(firstMedia);
    const QByteArray thumbnail = readAll(BinPaths::replacingExtension(firstMedia, "tmb"));
    const QByteArray small = readAll(BinPaths::replacingExtension(firstMedia, "stm"));
    for (int n = 2; n <= count; ++n) {
      const QString name = BinPaths::itemFolderName(n);
      const QString base = root + "/" + name + "/" + name;
      QDir().mkdir(root + "/" + name);
      writeFile(base + ".png", media);
      if (thumbnails) {
        writeFile(base + ".tmb", thumbnail);
        writeFile(base + ".stm", small);
      }
      record->setTitle(QString("Capture %1").arg(n));
      writeFile(base + ".info2", *PropertyList::toData(BinInfoDictionary::fromCaptureInfo(*record), PlistFormat::Binary));
    }
  }
  void activate() const {
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(mDir.filePath("cache")));
    if (!mThumbnails) {
      // Those the previous run made in the background are gone again.
      const QString root = BinPaths::binRootPath();
      for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile::remove(root + "/" + name + "/" + name + ".tmb");
        QFile::remove(root + "/" + name + "/" + name + ".stm");
      }
    }
  }

 private:
  static QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QTemporaryDir mDir;
  bool mThumbnails = true;
};

const History &historyOf(int count, bool thumbnails = true) {
  static std::map<std::pair<int, bool>, std::unique_ptr<History>> histories;
  auto &history = histories[{count, thumbnails}];
  if (!history) history = std::make_unique<History>(count, thumbnails);
  return *history;
}

// From creating the store to the moment its items are in hand (what a user waits for when the
// first capture is shared straight after start). Reported: time per scan, and the memory the
// loaded history holds per item.
void BM_HistoryStartUpScan(benchmark::State &state) {
  const int count = int(state.range(0));
  const bool thumbnails = state.range(1) != 0;
  const History &history = historyOf(count, thumbnails);
  history.activate();
  double bytesPerItem = 0;
  for (auto _ : state) {
    state.PauseTiming();
    history.activate();
    state.ResumeTiming();
    const long before = heapBytesInUse();
    auto bin = std::make_unique<Bin>();
    while (!bin->isHistoryReady()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    state.PauseTiming();
    if (bin->binItems().size() != std::size_t(count)) {
      state.SkipWithError("items missing");
    }
    bytesPerItem = double(heapBytesInUse() - before) / count;
    bin.reset();
    state.ResumeTiming();
  }
  state.counters["items"] = count;
  state.counters["bytes_per_item"] = bytesPerItem;
  state.counters["items_per_s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}
// The second argument is 0 for a history whose thumbnails are all missing (made after the start).
BENCHMARK(BM_HistoryStartUpScan)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->ArgNames({"items", "thumbnails"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
