#pragma once

#include <optional>

namespace vesk {

// When a TooltipManager shows and hides its tooltip window, decided once per 0.1 s poll.
// Without delay a tooltip shows on the second consecutive poll over it. With delay it shows once
// the pointer has rested on tooltips for 1 s; moving to another tooltip after that shows the new
// one at once; a pointer that has been off all tooltips for a second starts the wait over.
class TooltipDelayMachine {
 public:
  enum class Action { None, Show, Hide };
  static constexpr double kDelaySeconds = 1.0;

  struct Input {
    bool hasDelay = false;
    bool pointerInWindow = false;     // inside the watched window
    std::optional<int> current;       // the tooltip under the pointer (its index)
    bool tooltipWindowVisible = false;
    double nowSeconds = 0;            // monotonic
  };

  Action step(const Input &input);

  // How long the current wait had lasted at the last poll; nullopt when no wait runs.
  std::optional<double> waitStart() const { return mDelayStart; }
  double delayInterval() const { return mDelayInterval; }

 private:
  void forgetWait();

  std::optional<int> mPrevious;
  std::optional<double> mDelayStart;
  double mDelayInterval = 0;
};

}  // namespace vesk
