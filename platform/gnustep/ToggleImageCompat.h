// The radio button's and the check box's images as the Mac draws them:
// GNUstep's own radio "on" image is a white disc and its "off" image a
// clear one, which look alike on a white window, and its check box is a
// bevelled square whose top and left edges vanish on white.
// TqSharedApplication installs these in their place.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Names four images of 16 x 16 points under the names GNUstep's button
// cells take them by, so that every radio button and check box made
// afterwards shows them: "NSRadioButton" (off: a white disc in a grey
// ring), "NSHighlightedRadioButton" (on: a blue disc with a white dot),
// "NSSwitch" (off: a white rounded square in a grey outline, closed on
// every side) and "NSHighlightedSwitch" (on: a blue rounded square with a
// white tick). The disc begins one point, the box two points from the
// image's left edge, where the Mac's cells draw them inside a button's
// frame; each leaves a gap of two points before the title. A second
// call does nothing. Needs the shared application (its display draws the
// images).
void TqInstallToggleImages(void);

#ifdef __cplusplus
}
#endif
