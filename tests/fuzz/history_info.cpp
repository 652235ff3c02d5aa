// History items' ".info2" files, read as the start-up scan reads them (from the item's folder,
// through the guarded reader). Besides "never crashes": what an item reads it writes back in a form
// that reads again to the same record.
#include "FuzzTarget.h"

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include "core/CaptureInfo.h"
#include "history/BinFileHelper.h"
#include "history/BinInfoDictionary.h"
#include "platform/PropertyList.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static QTemporaryDir folder;
  static const int folderFd =
      ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FUZZ_CHECK(folderFd >= 0);
  {
    QFile file(folder.filePath("00000001.info2"));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
  }
  const auto info = BinFileHelper::infoDictionaryAt(folderFd, "00000001.info2");
  if (!info) {
    return 0;
  }
  auto capture = CaptureInfo::create();
  BinInfoDictionary::applyToCaptureInfo(*info, *capture);
  const QVariantMap stored = BinInfoDictionary::fromCaptureInfo(*capture);
  const auto written = PropertyList::toData(stored, PlistFormat::Binary);
  FUZZ_CHECK(written.has_value());
  if (!PropertyList::checkWritable(*written)) {
    return 0;  // refused before it reaches the disk
  }
  const auto again = PropertyList::fromFileData(*written);
  FUZZ_CHECK(again.has_value() && again->typeId() == QMetaType::QVariantMap);
  auto reread = CaptureInfo::create();
  BinInfoDictionary::applyToCaptureInfo(again->toMap(), *reread);
  FUZZ_CHECK(BinInfoDictionary::fromCaptureInfo(*reread) == stored);
  return 0;
}
