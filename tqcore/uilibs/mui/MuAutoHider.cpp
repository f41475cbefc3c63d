/*
 * Holds the generic side of the sliding panel. create goes through the factory hook a back-end
 * installs, hider events are passed on to the optional target, and each slide call is forwarded to
 * the hider once a back-end has set it. The key, mouse-down and button setters are empty defaults
 * for back-ends to override.
 */
#include "tqcore/uilibs/mui/MuAutoHider.h"

namespace mui {

MuAutoHider* (*muAutoHiderFactory)(const char*, Size, int, int, ui::AutoHider::Callback*) =
    nullptr;

MuAutoHider::MuAutoHider(ui::AutoHider::Callback* target) : target(target) {}

MuAutoHider* MuAutoHider::create(const char* id, Size size, int edge, int visibleInset,
                                 ui::AutoHider::Callback* target) {
  return MUI_FACTORY_CALL(muAutoHiderFactory, id, size, edge, visibleInset, target);
}

void MuAutoHider::autoHiderEvent(int moving, bool shown, ui::AutoHider* hider) {
  if (target) target->autoHiderEvent(moving, shown, hider);
}

void MuAutoHider::setButton(int, MuElement*) {}

void MuAutoHider::setKeyCallback(KeyCallback*) {}

void MuAutoHider::setMouseDownCallback(MouseDownCallback*) {}

NativeWindow MuAutoHider::getWindow() { return nullptr; }

// Every forwarder checks the hider first, so calls made before setHider do nothing and the getters
// answer false or 0.
void MuAutoHider::setShown(bool shown, int duration) {
  if (hider) hider->setShown(shown, duration);
}

void MuAutoHider::showFor(int delay) {
  if (hider) hider->showFor(delay);
}

void MuAutoHider::updatePosition() {
  if (hider) hider->updatePosition();
}

bool MuAutoHider::isShown() const { return hider && hider->isShown(); }

void MuAutoHider::setDefaultDuration(int ms) {
  if (hider) hider->setDefaultDuration(ms);
}

int MuAutoHider::getDefaultDuration() const { return hider ? hider->getDefaultDuration() : 0; }

void MuAutoHider::setSuspended(bool suspended) {
  if (hider) hider->setSuspended(suspended);
}

bool MuAutoHider::isSuspended() const { return hider && hider->isSuspended(); }

}  // namespace mui
