// Flickr's replies: any bytes are read as the REST layer reads a reply, and every reader of the
// destination (photo page, photo sets, sizes, auth) takes what comes out without failing.
#include "FuzzTarget.h"

#include "destinations/flickr/FlickrRESTProxy.h"
#include "net/HVNRESTXML.h"
#include "net/HVNRESTResponse.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  HVNRESTResponse response;
  response.initWithData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  FUZZ_CHECK(response.error() == !response.errorDictionary().isEmpty());
  const QVariantMap photo = response.valueForTag(QStringLiteral("photo")).toMap();
  const auto page = FlickrRESTProxy::photoPageURLFromPhotoInfo(photo);
  FUZZ_CHECK(!page || !page->isEmpty());
  for (const char *element : {"photosets", "sizes", "auth"}) {
    const QString name = QString::fromLatin1(element);
    const QVariantMap children = HVNRESTXML::childrenOf(response.valueForTag(name), name);
    for (const QVariant &entry : HVNRESTXML::elements(children.value(QStringLiteral("photoset"))))
      FUZZ_CHECK(entry.typeId() == QMetaType::QVariantMap);
    for (const QVariant &entry : HVNRESTXML::elements(children.value(QStringLiteral("size"))))
      FUZZ_CHECK(entry.typeId() == QMetaType::QVariantMap);
  }
  return 0;
}
