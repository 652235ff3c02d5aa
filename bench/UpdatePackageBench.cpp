// Checking and unpacking an update package of about 50 MB: the Ed25519 check over the mapped file,
// then the streamed gzip and tar unpacking into a fresh folder.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "shell/update/PackageSignature.h"
#include "shell/update/PackageUnpacker.h"

namespace {

constexpr int kFiles = 50;
constexpr int kFileBytes = 1 << 20;

// Writes value in octal as width-1 digits, zero-padded on the left, and leaves the field's last
// byte as the NUL the block started with. Mode 0755 in an 8-byte field gives "0000755"; a size of
// 1 MiB in 12 bytes gives "00004000000".
void putOctal(char *field, int width, qint64 value) {
  const QByteArray text = QByteArray::number(value, 8).rightJustified(width - 1, '0');
  std::memcpy(field, text.constData(), size_t(width - 1));
}

QByteArray tarHeader(const QByteArray &name, qint64 size, char type, int mode) {
  QByteArray block(512, '\0');
  char *h = block.data();
  std::memcpy(h, name.constData(), size_t(name.size()));
  putOctal(h + 100, 8, mode);
  putOctal(h + 124, 12, size);
  // The checksum field counts as eight spaces while the sum is taken, as the tar format requires.
  std::memset(h + 148, ' ', 8);
  h[156] = type;
  // The ustar magic with its NUL, followed by the version "00" at offset 257.
  std::memcpy(h + 257,
              "ustar\0"
              "00",
              8);
  unsigned sum = 0;
  for (int i = 0; i < 512; ++i) sum += static_cast<unsigned char>(h[i]);
  // The sum is written as six octal digits, and the field's last two bytes stay spaces.
  putOctal(h + 148, 7, sum);
  return block;
}

// About 50 MB of files, half noise and half text, as a compiled program and its data would be.
struct Package {
  QTemporaryDir dir;
  QString path;
  QByteArray signature;
  QByteArray publicKey;
  qint64 length = 0;

  Package() {
    // The archive starts with a directory entry (type '5'), followed by 50 regular files (type
    // '0') under it.
    QByteArray tar = tarHeader("vesk-9.9/", 0, '5', 0755);
    // A fixed seed of 7 makes the noise files the same on every run.
    QRandomGenerator random(7);
    for (int i = 0; i < kFiles; ++i) {
      QByteArray data(kFileBytes, '\0');
      if (i % 2 == 0) {
        random.fillRange(reinterpret_cast<quint32 *>(data.data()), kFileBytes / 4);
      } else {
        // Odd-numbered files get a letter pattern that deflate compresses well; even-numbered ones
        // get random noise it cannot compress.
        for (int j = 0; j < kFileBytes; ++j) data[j] = char('a' + (j * 7 + j / 61) % 26);
      }
      tar += tarHeader("vesk-9.9/share/data" + QByteArray::number(i), data.size(), '0', 0644);
      tar += data;
    }
    tar +=
        tarHeader("vesk-9.9/bin/vesk", 3, '0', 0755) + QByteArray("#!\n") + QByteArray(509, '\0');
    // Two zero blocks end the archive.
    tar += QByteArray(1024, '\0');
    // compressBound plus 64 bytes leaves room for the gzip header and trailer, so one deflate call
    // with Z_FINISH can complete.
    QByteArray gz(qsizetype(compressBound(uLong(tar.size())) + 64), '\0');
    z_stream stream{};
    // Window bits of 15 + 16 make zlib write a gzip wrapper instead of a zlib one.
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef *>(tar.data());
    stream.avail_in = uInt(tar.size());
    stream.next_out = reinterpret_cast<Bytef *>(gz.data());
    stream.avail_out = uInt(gz.size());
    deflate(&stream, Z_FINISH);
    gz.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    path = dir.filePath("vesk-9.9.tar.gz");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(gz);
    length = gz.size();

    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    // A fresh key pair is made for each process; only its 32-byte public half and the 64-byte
    // signature are kept.
    EVP_PKEY_keygen(context, &key);
    EVP_PKEY_CTX_free(context);
    unsigned char raw[32];
    size_t rawLength = sizeof raw;
    EVP_PKEY_get_raw_public_key(key, raw, &rawLength);
    publicKey = QByteArray(reinterpret_cast<const char *>(raw), 32);
    signature.resize(64);
    size_t signatureLength = 64;
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    // Ed25519 signs the message in one pass, so no digest is given and EVP_DigestSign takes the
    // whole compressed file.
    EVP_DigestSignInit(md, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(md, reinterpret_cast<unsigned char *>(signature.data()), &signatureLength,
                   reinterpret_cast<const unsigned char *>(gz.constData()), size_t(gz.size()));
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
  }
};

Package &package() {
  static Package shared;
  return shared;
}

void BM_VerifyPackage(benchmark::State &state) {
  Package &p = package();
  for (auto _ : state) {
    const auto verified =
        vesk::PackageSignature::verifyFile(p.path, p.length, p.signature, p.publicKey);
    if (!verified) state.SkipWithError(qPrintable(verified.error().text));
  }
  // Throughput is measured over the compressed file's bytes.
  state.SetBytesProcessed(state.iterations() * p.length);
}
BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond);

void BM_UnpackPackage(benchmark::State &state) {
  Package &p = package();
  for (auto _ : state) {
    // Each iteration gets a new folder, removed when it goes out of scope at the iteration's end.
    QTemporaryDir out;
    const auto unpacked = vesk::PackageUnpacker::unpack(p.path, "vesk-9.9", out.path());
    if (!unpacked) state.SkipWithError(qPrintable(unpacked.error().text));
  }
  // Counts only the files' data, 50 x 1 MiB, without headers or the small program file.
  state.SetBytesProcessed(state.iterations() * qint64(kFiles) * kFileBytes);
}
BENCHMARK(BM_UnpackPackage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
