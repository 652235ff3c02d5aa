#include "shell/FontConfigWarmUp.h"

#include "platform/SharedLibraries.h"

namespace vesk {

namespace {

// fontconfig's FcBool FcInit(void). The toolkit links the library; opening it maps nothing new.
using FcInitFunction = int();

void loadFontConfiguration() {
  static const QByteArray names[] = {QByteArrayLiteral("libfontconfig.so.1")};
  const auto library = SharedLibraries::open(names);
  FcInitFunction *init = nullptr;
  // Without it the toolkit finds no fonts either and says so; nothing is lost here.
  if (library && library->resolve(0, "FcInit", init)) init();
}

}  // namespace

FontConfigWarmUp::FontConfigWarmUp() : mThread(loadFontConfiguration) {}

}  // namespace vesk
