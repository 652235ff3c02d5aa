// Log redaction sees every logged line, including text from servers. Any text is redacted without
// a crash, and a value after a secret key never survives.
#include "FuzzTarget.h"

#include "log/LogRedaction.h"

using namespace vesk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  const QString redacted = LogRedaction::redact(text);
  // A marker placed as the value of a password, after whatever the input says, is always dropped.
  const QString marker = QStringLiteral("S3cr3tMarkerValue");
  FUZZ_CHECK(!LogRedaction::redact(text + QStringLiteral(" password=") + marker).contains(marker));
  (void)redacted;
  return 0;
}
