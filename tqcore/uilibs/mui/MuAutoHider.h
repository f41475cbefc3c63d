// mui::MuAutoHider: the toolkit's handle on a panel of elements that slides
// in and out at one edge of a window. The back-end owns the panel's root
// element and the sliding widget (a ui::AutoHider); this class forwards the
// slide operations to it and passes the hider's events on to the target
// given at creation. It is no element and is not added to a container.
#pragma once

#include "tqcore/uilibs/mui/Geometry.h"
#include "tqcore/uilibs/mui/MuFactory.h"
#include "tqcore/uilibs/ui/AutoHider.h"

namespace mui {

class MuDialog;
class MuElement;
class MuObserver;

class MuAutoHider : public ui::AutoHider::Callback {
public:
  // Asked first for Return (isCancel false) and Escape; true consumes it.
  class KeyCallback {
  public:
    virtual ~KeyCallback() {}
    virtual bool handleKey(bool isCancel, MuElement* root) = 0;
  };
  // Told of a left mouse down in the panel; true consumes it.
  class MouseDownCallback {
  public:
    virtual ~MouseDownCallback() {}
    virtual bool mouseDown(MuElement* root) = 0;
  };

  // target (not owned, may be null) hears the hider's events.
  explicit MuAutoHider(ui::AutoHider::Callback* target);
  ~MuAutoHider() override {}
  MuAutoHider(const MuAutoHider&) = delete;
  MuAutoHider& operator=(const MuAutoHider&) = delete;

  // The generic create function ("muAutoHiderFactory"): a panel of size at
  // edge (ui::AutoHider::Edge) keeping visibleInset points visible when
  // hidden. The caller owns the result.
  static MuAutoHider* create(const char* id, Size size, int edge, int visibleInset,
                             ui::AutoHider::Callback* target);

  // Passed on to the target unchanged.
  void autoHiderEvent(int moving, bool shown, ui::AutoHider* hider) override;

  // The panel's root element.
  virtual MuElement* getElement() = 0;
  // Puts the panel into window (a dialog's getNativeWindow) and places it.
  virtual void attachToWindow(NativeWindow window) = 0;
  // The root frame's margins.
  virtual void setMargins(Size margins) = 0;
  // The root frame's background colour, observers and layout.
  virtual void setBackground(const char* colour) = 0;
  virtual void setObserver(MuObserver* observer, bool add) = 0;
  virtual void relayout() = 0;
  // Return (role 0) and Escape (role 1) activate these buttons; nothing here.
  virtual void setButton(int role, MuElement* element);
  // Not owned; nothing here.
  virtual void setKeyCallback(KeyCallback* callback);
  virtual void setMouseDownCallback(MouseDownCallback* callback);
  // The platform window of the panel; null here.
  virtual NativeWindow getWindow();

  // Forwarded to the hider; nothing (false, 0) before the back-end set it.
  // duration in ms: -1 the default, 0 at once.
  void setShown(bool shown, int duration = -1);
  void showFor(int delay);
  void updatePosition();
  bool isShown() const;
  // The hider's default slide duration in ms.
  void setDefaultDuration(int ms);
  int getDefaultDuration() const;
  // While suspended the hider ignores setShown.
  void setSuspended(bool suspended);
  bool isSuspended() const;

  ui::AutoHider* getHider() const { return hider; }
  ui::AutoHider::Callback* getTarget() const { return target; }

protected:
  // The back-end's hider, not owned.
  void setHider(ui::AutoHider* hider) { this->hider = hider; }

private:
  ui::AutoHider* hider = nullptr;
  ui::AutoHider::Callback* target;
};

// The hook of the auto-hider's creator; null until a back-end installs it.
extern MuAutoHider* (*muAutoHiderFactory)(const char* id, Size size, int edge, int visibleInset,
                                          ui::AutoHider::Callback* target);

}  // namespace mui
