#pragma once

#include <memory>

namespace vesk::test {

// A stand-in compositing manager on its own X connection: it owns _NET_WM_CM_S<n> of the default
// screen of Qt's display while it lives. (Xlib stays in the .cpp: its macros, such as Below and
// Status, would break the widget headers.)
class FakeCompositor {
 public:
  FakeCompositor();
  ~FakeCompositor();
  FakeCompositor(const FakeCompositor &) = delete;
  FakeCompositor &operator=(const FakeCompositor &) = delete;
  bool ok() const { return mState != nullptr; }
  // The X screen whose selection it owns.
  int screen() const { return mScreen; }

 private:
  struct State;
  std::unique_ptr<State> mState;
  int mScreen = 0;
};

}  // namespace vesk::test
