// Costs paid on every log line and every settings or profile write.
#include <benchmark/benchmark.h>

#include <QVariantMap>

#include "capturekit/LogRedaction.h"
#include "platform/PropertyList.h"

namespace {

void BM_RedactPlainLine(benchmark::State &state) {
  const QString line = "CC region selected (120.0,40.0  640.0,480.0) on screen 0";
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::LogRedaction::redact(line));
  }
}
BENCHMARK(BM_RedactPlainLine);

void BM_RedactSignedRequest(benchmark::State &state) {
  const QString line =
      "POST /services/rest/?method=upload&api_key=abc123&auth_token=72157-xyz&api_sig=9f8e7d6c5b4a"
      " <response><token>secret-token</token><user id=\"1\" password=\"hunter2\"/></response>";
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::LogRedaction::redact(line));
  }
}
BENCHMARK(BM_RedactSignedRequest);

// A profile-sized dictionary written and read back as XML, as every profile save does.
void BM_ProfilePlistRoundTrip(benchmark::State &state) {
  QVariantMap profile;
  for (int i = 0; i < 20; ++i) {
    profile.insert(QString("key%1").arg(i), QString("value number %1").arg(i));
  }
  profile.insert("version", 1);
  profile.insert("flags", QVariantList{true, false, 3.5});
  for (auto _ : state) {
    const auto data = vesk::PropertyList::toData(profile, vesk::PlistFormat::Xml);
    benchmark::DoNotOptimize(vesk::PropertyList::fromData(*data));
  }
}
BENCHMARK(BM_ProfilePlistRoundTrip);

}  // namespace

BENCHMARK_MAIN();
