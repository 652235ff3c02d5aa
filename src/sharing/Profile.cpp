#include "sharing/Profile.h"

#include "core/CaptureInfo.h"
#include "sharing/ResultTypeBase.h"

#include <typeinfo>

namespace vesk {

namespace {
const QString kIsEmbed = QStringLiteral("isEmbed");
}  // namespace

Profile::Profile(const QVariantMap &dictionary) : mIsEmbed(dictionary.value(kIsEmbed).toBool()) {}

bool Profile::supportsCapture(const CaptureInfo &capture) const {
  switch (capture.itemType()) {
    case 1: return supportsFileTypes() & FileTypes::Image;
    case 3: return supportsFileTypes() & FileTypes::SWF;
    case 4:
    case 5: return supportsFileTypes() & FileTypes::MPEG4;
    default: return false;
  }
}

QVariantMap Profile::generateResultTypeDictionary(const CaptureInfo &capture) const {
  switch (resultType()) {
    case ResultTypeKind::ClipboardString: return {{ResultTypeBase::kClipboardContents, capture.url()}};
    case ResultTypeKind::ClipboardImage: return {{ResultTypeBase::kClipboardContents, capture.filePath()}};
    case ResultTypeKind::None: break;
  }
  return {};
}

QVariantMap Profile::serializeToDictionary() const {
  std::lock_guard lock(mMutex);
  return {{kIsEmbed, mIsEmbed}};
}

bool Profile::isEqual(const Profile &other) const {
  if (this == &other) return true;
  return typeid(*this) == typeid(other) && isEmbed() == other.isEmbed();
}

bool Profile::isEmbed() const {
  std::lock_guard lock(mMutex);
  return mIsEmbed;
}

void Profile::setIsEmbed(bool isEmbed) {
  std::lock_guard lock(mMutex);
  mIsEmbed = isEmbed;
}

void Profile::setUpdateHandlerDelegate(std::weak_ptr<ProfileUpdateHandlerProtocol> handler) {
  std::lock_guard lock(mMutex);
  mUpdateHandler = std::move(handler);
}

void Profile::profileUpdated() {
  std::shared_ptr<ProfileUpdateHandlerProtocol> handler;
  {
    std::lock_guard lock(mMutex);
    handler = mUpdateHandler.lock();
  }
  if (handler) handler->handleUpdatedProfile(*this);
}

}  // namespace vesk
