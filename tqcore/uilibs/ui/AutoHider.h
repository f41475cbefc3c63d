// ui::AutoHider: the timing of a panel that slides in from, and out
// through, one edge of its host. It keeps the slide's progress (0 fully
// shown, 1 hidden but for the visible inset), advances it on a timer, places
// the panel through its Widget and tells its Callback when a slide starts
// and ends. A widget subclass (the Cocoa view mover) supplies the geometry.
//
//   hider.setShown(false, -1);  // slide out over the default 300 ms
//   hider.showFor(2000);        // show at once, slide out after 2 s
#pragma once

#include <cstdint>

#include "tqcore/base/plat/Timer.h"

namespace ui {

class AutoHider : public plat::Timer::Callback {
public:
  enum Edge { Bottom = 0, Top = 1, Left = 2, Right = 3 };

  class Widget {
  public:
    virtual ~Widget() {}
    virtual void setPosition(int x, int y) = 0;
    // The panel's width and height.
    virtual void getSize(int& width, int& height) = 0;
    // The host's width and height.
    virtual void getParentSize(int& width, int& height) = 0;
    // Whether the host's y axis points down.
    virtual bool isFlipped() = 0;
  };

  class Callback {
  public:
    virtual ~Callback() {}
    // moving: 1 a slide starts, 0 it ended; shown: its target.
    virtual void autoHiderEvent(int moving, bool shown, AutoHider* hider) = 0;
  };

  // edge: an Edge; visibleInset: points left visible when hidden; callback
  // may be null. Shown, progress 0, default duration 300 ms.
  AutoHider(int edge, int visibleInset, Callback* callback);
  ~AutoHider() override;
  AutoHider(const AutoHider&) = delete;
  AutoHider& operator=(const AutoHider&) = delete;

  // Slides towards shown over duration ms (-1 the default, 0 at once);
  // ignored while suspended. Cancels a pending delayed slide-out.
  void setShown(bool shown, int duration = -1);
  // Shows at once, then slides out with the default duration after delay ms.
  void showFor(int delay);
  bool handleTimeout(plat::Timer* timer) override;

  // Places the widget for the current progress; nothing without a widget.
  void updatePosition();
  // The panel's extent across its edge less the visible inset, at least 1.
  int travel();
  // Advances the progress by the time since the last step without placing
  // the widget; true when the target is reached.
  bool step();

  bool isShown() const { return shown; }
  double getProgress() const { return progress; }
  bool isSuspended() const { return suspended; }
  int getDefaultDuration() const { return defaultDuration; }
  void setDefaultDuration(int ms) { defaultDuration = ms; }
  // While suspended setShown is ignored (the widget suspends the slides
  // while its host cannot show them; the toolkit's handle forwards it).
  void setSuspended(bool suspended) { this->suspended = suspended; }
  // The tick timer's interval in ms (for tests and the widget).
  int getTickInterval() const { return tickTimer.interval(); }
  bool isTicking() const { return tickTimer.isStarted(); }
  bool isHidePending() const { return hideTimer.isStarted(); }

protected:
  void setWidget(Widget* widget) { this->widget = widget; }

private:
  // Advances the progress by the time since the last tick; true at the target.
  bool advance(int minimumDuration);

  plat::Timer tickTimer;
  plat::Timer hideTimer;
  Widget* widget = nullptr;
  Callback* callback;
  int edge;
  int visibleInset;
  double progress = 0.0;
  int64_t lastTick = 0;
  int duration = 0;
  int defaultDuration = 300;
  bool shown = true;
  bool suspended = false;
};

}  // namespace ui
