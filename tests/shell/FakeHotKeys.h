/*
 * Stands in for the hot key service in tests. registerHotKey records each id with its combo and
 * signature unless `refuse` is set, unregisterHotKey counts every call and drops the id, and
 * press() runs the handler from setPressHandler only for ids still registered.
 */
#pragma once

#include <QMap>

#include "launcher/HotKeyService.h"

namespace vesk::test {

// Records registrations; tests press keys by calling press().
class FakeHotKeys : public HotKeyService {
 public:
  struct Registration {
    KeyCombo combo;
    QString signature;
  };
  // Keyed by id, so registering an id again replaces its earlier combo and signature.
  QMap<std::uint32_t, Registration> registered;
  bool refuse = false;
  int unregistrations = 0;

  std::expected<void, HotKeyError> registerHotKey(std::uint32_t id, KeyCombo combo,
                                                  const QString &signature) override {
    // With refuse set, nothing is recorded and each call fails as Refused.
    if (refuse) {
      return std::unexpected(HotKeyError{HotKeyError::Kind::Refused, "grabbed by another program"});
    }
    registered.insert(id, {combo, signature});
    return {};
  }
  void unregisterHotKey(std::uint32_t id) override {
    ++unregistrations;
    registered.remove(id);
  }
  void setPressHandler(std::function<void(std::uint32_t)> handler) override { mHandler = std::move(handler); }
  void press(std::uint32_t id) {
    if (mHandler && registered.contains(id)) {
      mHandler(id);
    }
  }

 private:
  std::function<void(std::uint32_t)> mHandler;
};

}  // namespace vesk::test
