/*
 * Drives a panel's slide between shown (progress 0) and hidden (progress 1). setShown fixes the
 * target and duration and starts the tick timer. Each tick advances the progress by the elapsed
 * time over the duration and places the widget, and the last tick reports the end. A separate hide
 * timer, armed by showFor, later starts a slide-out; every setShown that is not suspended cancels
 * it.
 */
#include "tqcore/uilibs/ui/AutoHider.h"

#include <algorithm>

#include "tqcore/base/plat/Time.h"

namespace ui {

AutoHider::AutoHider(int edge, int visibleInset, Callback* callback)
    : tickTimer(this), hideTimer(this), callback(callback), edge(edge),
      visibleInset(visibleInset) {}

AutoHider::~AutoHider() {
  tickTimer.cancel();
  hideTimer.cancel();
}

void AutoHider::setShown(bool shown, int duration) {
  if (suspended) return;
  this->shown = shown;
  // A duration of -1 picks defaultDuration; 0 skips the timer and jumps straight to the end below.
  this->duration = duration < 0 ? defaultDuration : duration;
  hideTimer.cancel();
  if (callback) callback->autoHiderEvent(1, shown, this);
  if (this->duration != 0) {
    // One tick per point of travel, but no shorter than 20 ms: 300 ms over 30 points gives 10,
    // which is raised to 20, while 300 ms over 10 points gives 30.
    int interval = this->duration / travel();
    tickTimer.start(interval <= 20 ? 20 : interval);
    // This starts the first interval; without it, the first tick would measure from an earlier
    // slide.
    lastTick = plat::monotonicNow();
    return;
  }
  tickTimer.cancel();
  progress = shown ? 0.0 : 1.0;
  updatePosition();
  if (callback) callback->autoHiderEvent(0, shown, this);
}

void AutoHider::showFor(int delay) {
  // setShown cancels the hide timer, so it must run before the timer is started here.
  setShown(true, 0);
  hideTimer.start(delay);
}

bool AutoHider::handleTimeout(plat::Timer* timer) {
  if (timer == &hideTimer) {
    setShown(false, -1);
    // Returning false stops this single-shot timer. For ticks, true keeps the timer running until
    // the target is reached.
    return false;
  }
  bool reached = advance(1);
  updatePosition();
  if (!reached) return true;
  if (callback) callback->autoHiderEvent(0, shown, this);
  return false;
}

bool AutoHider::advance(int minimumDuration) {
  int64_t now = plat::monotonicNow();
  // Converts the clock difference to ms: a 20 ms step gives elapsed 20, which moves progress by
  // 20/300 at duration 300. A late tick moves by all the time passed, and the clamp stops it at
  // the end.
  int64_t elapsed = (now - lastTick) / 10000;
  lastTick = now;
  // In floating point: an integer quotient would be 0 for every tick shorter
  // than the slide, and the panel would never move.
  double change = double(elapsed) / double(std::max(duration, minimumDuration));
  progress = std::min(1.0, std::max(0.0, shown ? progress - change : progress + change));
  // The exact comparison holds because the clamp lands progress on 0.0 or 1.0 instead of passing
  // it.
  return progress == (shown ? 0.0 : 1.0);
}

bool AutoHider::step() { return advance(1); }

int AutoHider::travel() {
  if (!widget) return 1;
  int width = 0, height = 0;
  widget->getSize(width, height);
  int extent = (edge == Bottom || edge == Top) ? height : width;
  return std::max(1, extent - visibleInset);
}

void AutoHider::updatePosition() {
  if (!widget) return;
  int width = 0, height = 0, parentWidth = 0, parentHeight = 0;
  widget->getSize(width, height);
  widget->getParentSize(parentWidth, parentHeight);
  int offset = int(progress * travel());
  int x = 0, y = 0;
  if (edge == Bottom || edge == Top) {
    x = std::max(0, (parentWidth - width) / 2);
    bool flipped = widget->isFlipped();
    // Top on an unflipped host, or Bottom on a flipped one, leaves through the high-y side: a
    // 45-point panel with inset 5 ends at 300 - 45 + 40 = 295. Otherwise the panel leaves below y
    // 0, ending at -30 for a 30-point panel.
    if ((edge == Top) != flipped) {
      y = parentHeight - height + offset;
    } else {
      y = -offset;
    }
  } else {
    x = edge == Left ? -offset : parentWidth - width + offset;
    y = std::max(0, (parentHeight - height) / 2);
  }
  widget->setPosition(x, y);
}

}  // namespace ui
