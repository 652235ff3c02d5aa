/*
 * Builds what a fake update service hands out: ustar entries are packed into 512-byte blocks and
 * gzip-compressed in one deflate pass, a throwaway Ed25519 key signs the resulting bytes, and an
 * RSS feed names each package with its URL, length, version and base64 signature. standInEntries
 * supplies the usual entries, makeTarGz turns entries into a package, Ed25519Signer signs that
 * package, and feedXml announces it, so the package bytes must be final before they are signed.
 */
#include "UpdatePackageMaker.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstring>

namespace vesk::test {

namespace {

// Writes value as zero-padded octal in width-1 characters followed by a NUL; width 8 and mode 0755
// give "0000755" and a NUL.
void putOctal(char *field, int width, qint64 value) {
  const QByteArray text = QByteArray::number(value, 8).rightJustified(width - 1, '0');
  std::memcpy(field, text.constData(), static_cast<size_t>(width - 1));
  field[width - 1] = '\0';
}

QByteArray header(const TarEntry &entry) {
  QByteArray block(512, '\0');
  char *h = block.data();
  // Names longer than 100 bytes are cut to 100.
  std::memcpy(h, entry.name.constData(),
              static_cast<size_t>(std::min<qsizetype>(entry.name.size(), 100)));
  putOctal(h + 100, 8, entry.mode);
  putOctal(h + 108, 8, 0);
  putOctal(h + 116, 8, 0);
  // Only regular files carry a size; folders and links record 0 and get no data blocks in
  // makeTarGz.
  putOctal(h + 124, 12, entry.type == '0' ? entry.data.size() : 0);
  putOctal(h + 136, 12, 0);
  // The checksum is summed with its own field counted as eight spaces, so the field is filled with
  // spaces before the sum.
  std::memset(h + 148, ' ', 8);
  h[156] = entry.type;
  std::memcpy(h + 157, entry.linkTarget.constData(),
              static_cast<size_t>(std::min<qsizetype>(entry.linkTarget.size(), 100)));
  std::memcpy(h + 257,
              "ustar\0"
              "00",
              8);
  unsigned sum = 0;
  for (int i = 0; i < 512; ++i) sum += static_cast<unsigned char>(h[i]);
  // Stores the sum as six octal digits and a NUL at offset 154, then a space at 155.
  putOctal(h + 148, 7, sum);
  h[155] = ' ';
  return block;
}

}  // namespace

QByteArray makeTarGz(const std::vector<TarEntry> &entries) {
  QByteArray tar;
  for (const TarEntry &entry : entries) {
    tar += header(entry);
    if (entry.type == '0') {
      tar += entry.data;
      // Pads the data to the next 512-byte boundary: 700 bytes get 324 zeros, and 512 bytes get
      // none because of the outer modulo.
      tar += QByteArray((512 - entry.data.size() % 512) % 512, '\0');
    }
  }
  // Two zero blocks mark the end of the archive.
  tar += QByteArray(1024, '\0');

  z_stream stream{};
  // Window bits 15+16 select a gzip wrapper instead of a zlib one.
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // Sizing the output with deflateBound lets a single Z_FINISH call compress everything, so no
  // output loop is needed.
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(tar.size()))),
                 '\0');
  stream.next_in = reinterpret_cast<Bytef *>(tar.data());
  stream.avail_in = static_cast<uInt>(tar.size());
  stream.next_out = reinterpret_cast<Bytef *>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Cuts the buffer down to the bytes deflate wrote.
  out.truncate(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return out;
}

std::vector<TarEntry> standInEntries(const QString &version, const QString &markerFile) {
  const QByteArray top = "vesk-" + version.toUtf8();
  // The script writes the path it was started by ($0) into markerFile, so a test can tell which
  // copy ran.
  QByteArray script = "#!/bin/sh\necho \"$0\" > '" + markerFile.toUtf8() + "'\n";
  // Folders come before their contents; the folders and the program get mode 0755.
  return {{top + "/", {}, '5', 0755},
          {top + "/bin/", {}, '5', 0755},
          {top + "/bin/vesk", script, '0', 0755},
          {top + "/share/vesk/README", "Vesk " + version.toUtf8() + "\n", '0', 0644}};
}

Ed25519Signer::Ed25519Signer() {
  EVP_PKEY *key = nullptr;
  EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  EVP_PKEY_keygen_init(context);
  EVP_PKEY_keygen(context, &key);
  EVP_PKEY_CTX_free(context);
  // The header holds the key as void, so the deleter casts it back and frees it with
  // EVP_PKEY_free.
  mKey.reset(key, [](void *k) { EVP_PKEY_free(static_cast<EVP_PKEY *>(k)); });
}

Ed25519Signer::~Ed25519Signer() = default;

QString Ed25519Signer::publicKeyBase64() const {
  unsigned char raw[32];
  size_t length = sizeof raw;
  // An Ed25519 public key is 32 raw bytes; length comes back as the count written.
  EVP_PKEY_get_raw_public_key(static_cast<EVP_PKEY *>(mKey.get()), raw, &length);
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char *>(raw), static_cast<qsizetype>(length)).toBase64());
}

QByteArray Ed25519Signer::sign(const QByteArray &message) const {
  EVP_MD_CTX *context = EVP_MD_CTX_new();
  // Ed25519 takes no separate digest, so the digest type is null and the message is signed whole
  // in one EVP_DigestSign call.
  EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY *>(mKey.get()));
  QByteArray signature(64, '\0');
  size_t length = 64;
  EVP_DigestSign(context, reinterpret_cast<unsigned char *>(signature.data()), &length,
                 reinterpret_cast<const unsigned char *>(message.constData()),
                 static_cast<size_t>(message.size()));
  EVP_MD_CTX_free(context);
  return signature;
}

QByteArray feedXml(const std::vector<FeedItem> &items) {
  QByteArray xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<rss version=\"2.0\" "
      "xmlns:vesk=\"https://vesk.app/xml/appcast\"><channel><title>Vesk</title>\n";
  for (const FeedItem &item : items) {
    xml += "<item><title>Vesk " + item.version.toUtf8() +
           "</title><pubDate>Sat, 12 Dec 2026 10:00:00 +0000</pubDate>";
    // The element depends on withGracePeriod alone, so the flag set with an empty gracePeriod
    // still writes an empty element.
    if (item.withGracePeriod)
      xml += "<vesk:gracePeriod>" + item.gracePeriod.toUtf8() + "</vesk:gracePeriod>";
    xml += "<enclosure url=\"" + item.url.toUtf8() + "\" length=\"" +
           QByteArray::number(item.length) + "\" type=\"application/gzip\" vesk:version=\"" +
           item.version.toUtf8() + "\" vesk:edSignature=\"" + item.signature.toBase64() +
           "\"/></item>\n";
  }
  xml += "</channel></rss>\n";
  return xml;
}

}  // namespace vesk::test
