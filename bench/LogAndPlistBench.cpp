// Costs paid on every log line and every settings or profile write.
#include <benchmark/benchmark.h>

#include <QVariantMap>

#include "log/LogRedaction.h"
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

// Lines built to be slow: many pairs, many secret keys, one long word. Time grows linearly with
// the argument (the line's length in kilobytes).
void BM_RedactHostileLine(benchmark::State &state) {
  const int pairs = int(state.range(0)) * 512;
  const QString line = QString("x=").repeated(pairs) + QString("password=").repeated(pairs / 4);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::LogRedaction::redact(line));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RedactHostileLine)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN);

// A 4 KB binary list whose shared references would expand to 256 MB: refused before libplist
// expands it.
void BM_RefuseExpandingBinaryList(benchmark::State &state) {
  QByteArray data = "bplist00";
  QList<quint32> offsets{quint32(data.size())};
  data += QByteArray("\x4f\x12\x00\x00\x0f\xa0", 6) + QByteArray(4000, 'd');
  for (int level = 1; level <= 4; ++level) {
    offsets << quint32(data.size());
    data += QByteArray("\xaf\x10\x10", 3) + QByteArray(16, char(level - 1));
  }
  const quint32 table = quint32(data.size());
  for (quint32 offset : offsets) {
    for (int shift : {24, 16, 8, 0}) data += char(offset >> shift);
  }
  data += QByteArray(6, '\0') + char(4) + char(1) + QByteArray(7, '\0') + char(offsets.size()) +
          QByteArray(7, '\0') + char(offsets.size() - 1) + QByteArray(4, '\0');
  for (int shift : {24, 16, 8, 0}) data += char(table >> shift);
  for (auto _ : state) {
    benchmark::DoNotOptimize(vesk::PropertyList::fromData(data));
  }
}
BENCHMARK(BM_RefuseExpandingBinaryList);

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
