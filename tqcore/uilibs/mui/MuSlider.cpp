/*
 * Drives an integer slider whose value and range are held by the back-end. performCommand is the
 * automation entry point: it accepts only "click" with a strictly decimal argument on an
 * unflagged, shown slider. It then sets the value and notifies observers.
 */
#include "tqcore/uilibs/mui/MuSlider.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

namespace {

// A whole decimal int, optionally signed: "12", "-3"; not "", "1x", "0x10".
bool parseDecimal(const char* text, int& value) {
  // Null and empty text are rejected before strtol, so an empty argument is never taken as 0.
  if (!text || !*text) return false;
  // errno is cleared so that an ERANGE left over from an earlier call is not read as an overflow
  // here.
  errno = 0;
  char* end = nullptr;
  long parsed = strtol(text, &end, 10);
  // A nonzero *end means trailing characters, as in "1x" or "0x10" (strtol stops at the x). The
  // range checks catch values that fit a long but not an int.
  if (*end || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
  value = int(parsed);
  return true;
}

}  // namespace

MuSlider::MuSlider(MuContainer* parent, const char* id, int style)
    : MuElement(parent, id, nullptr), style(style) {}

MuSlider* MuSlider::create(MuContainer* parent, const char* id, int style) {
  MuSlider* slider = MUI_FACTORY_CALL(muSliderFactory, parent, id, style);
  parent->addChild(slider);
  return slider;
}

const char* MuSlider::getTypeName() const { return "slider"; }

plat::String MuSlider::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  text.appendf("element Slider\nvalue %d\nmin %d\nmax %d\n", getValue(), getMinimum(),
               getMaximum());
  return plat::String(text.str());
}

int MuSlider::performCommand(const char* command, const char* argument) {
  // Any nonzero flag, or a hidden slider, refuses the command before the command name is even
  // looked at.
  if (getFlags() != 0 || !isShown()) return 0;
  if (!command || strcmp(command, "click") != 0) return 0;
  int value = 0;
  if (!parseDecimal(argument, value)) return 0;
  // The parsed value is passed on unchanged; no range check against getMinimum or getMaximum
  // happens here. It is set before the notification so that observers read the new value.
  setValue(value);
  notifyObservers(this, NotifyChanged);
  return 1;
}

}  // namespace mui
