// The backing scale factor of the screen for the Cocoa back-ends: how many
// pixels make one point (2 on a Retina display). A test may force one.
// Objective-C++ only.
#pragma once

namespace ui {

// The forced factor, else the integer backingScaleFactor of the first
// screen, else 1.
int getBackingScaleFactor();

// Forces the answer of getBackingScaleFactor, for tests; 0 lifts it.
void setBackingScaleFactorOverride(int factor);

}  // namespace ui
