// A 20 MB PNG uploaded to the loopback fakes of Flickr and Photobucket (TLS, signatures checked),
// as the share handlers upload it: the file read once into memory, then one multipart POST. The
// fakes run in a child process, so the memory figures are the client's own: the peak RSS during
// the upload above the RSS before it, against the file's size (1.0 means the bytes are held once).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "UploadBenchSupport.h"
#include "support/destinations/FakeFlickrService.h"
#include "destinations/flickr/FlickrRESTProxy.h"
#include "support/destinations/FakePhotoBucketService.h"
#include "destinations/photobucket/PBConnection.h"

namespace {

using namespace vesk;

constexpr qint64 kFileSize = 20LL * 1024 * 1024;
QString gFile;
QStringList gFakes;  // what the child's fakes told: hosts, authorities, tokens

using bench::residentKilobytes;
using bench::resetPeakRss;

template <class Upload>
void measure(benchmark::State &state, Upload upload) {
  double peakOverFile = 0;
  for (auto _ : state) {
    resetPeakRss();
    const qint64 before = residentKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    QFile file(gFile);
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("no capture file");
    const QByteArray data = file.readAll();
    if (!upload(data)) {
      state.SkipWithError("the upload failed");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const qint64 peak = residentKilobytes("VmHWM:");
    peakOverFile = std::max(peakOverFile, double(peak - before) * 1024.0 / double(kFileSize));
  }
  state.counters["peak_rss_over_file"] = peakOverFile;
  state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_FlickrUpload20MB(benchmark::State &state) {
  FlickrServiceSettings settings;
  settings.apiHost = gFakes.value(0);
  settings.webHost = gFakes.value(0);
  settings.caCertificatesFile = gFakes.value(1);
  settings.apiKey = test::FakeFlickrService::kApiKey;
  settings.secretKey = test::FakeFlickrService::kSecret;
  FlickrRESTProxy proxy(settings);
  const QString token = gFakes.value(2);
  measure(state, [&](const QByteArray &data) {
    return proxy.uploadData({.data = data, .title = QStringLiteral("Bench"), .isPublic = true,
                             .token = token})
        .has_value();
  });
}
BENCHMARK(BM_FlickrUpload20MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PhotoBucketUpload20MB(benchmark::State &state) {
  PhotoBucketServiceSettings settings;
  settings.apiHost = QStringLiteral("https://") + gFakes.value(3);
  settings.caCertificatesFile = gFakes.value(4);
  settings.consumerKey = test::FakePhotoBucketService::kConsumerKey;
  settings.consumerSecret = test::FakePhotoBucketService::kConsumerSecret;
  PBConnection connection(settings);
  PBUser user;
  user.userName = gFakes.value(5);
  user.userSubdomain = gFakes.value(6);
  user.oauthToken = gFakes.value(7);
  user.oauthTokenSecret = gFakes.value(8);
  user.loginState = 2;
  measure(state, [&](const QByteArray &data) {
    PhotoBucketMedia media;
    media.name = media.title = QStringLiteral("Bench");
    return connection.uploadMedia(media, data, QStringLiteral("Bench"), user, nullptr, {})
        .has_value();
  });
}
BENCHMARK(BM_PhotoBucketUpload20MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Both fakes in a child process; their addresses and tokens come back as one tab-separated line.
pid_t startFakes() {
  return bench::startFakesInChild(gFakes, [](const auto &ready) {
    test::FakeFlickrService flickr;
    test::FakePhotoBucketService photobucket(QStringLiteral("bench"));
    photobucket.addAlbum(QStringLiteral("Bench"));
    const auto [token, secret] = photobucket.issueAccessToken();
    ready({flickr.host(), flickr.caCertificateFile(), flickr.issueToken(), photobucket.mainHost(),
           photobucket.caCertificateFile(), photobucket.userName(), photobucket.subdomain(), token,
           secret});
  });
}

}  // namespace

int main(int argc, char **argv) {
  const pid_t fakes = startFakes();  // before any thread exists
  if (fakes == 0) return 0;          // the fakes' own process, ended
  QCoreApplication app(argc, argv);
  if (fakes < 0 || gFakes.size() != 9) {
    std::fprintf(stderr, "the fake services did not start\n");
    return 1;
  }
  QTemporaryDir dir;
  gFile = dir.filePath(QStringLiteral("capture.png"));
  if (!bench::writeNoiseFile(gFile, kFileSize)) return 1;
  return bench::runBenchmarksThenEnd(argc, argv, fakes);
}
