// What the CoreGraphics stand-in does with posted events, which the real
// framework does not have: it sends them nowhere and records each one, in
// order, for tests to read.
#pragma once

#include <string>
#include <vector>

#include "CoreGraphics/CGEventTypes.h"

struct CGStandInPostedEvent {
  CGKeyCode keyCode;
  bool keyDown;
  std::u16string text;
  CGEventTapLocation tap;
};

// The events posted since the last call (from any thread), oldest first;
// the record is emptied.
std::vector<CGStandInPostedEvent> CGStandInTakePostedEvents();
