// The radio button's images as the Mac draws them: GNUstep's own "on"
// image is a white disc and its "off" image a clear one, which look alike
// on a white window. TqSharedApplication installs these in their place.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Names two images of 16 x 16 points "NSRadioButton" (off: a white disc in
// a grey ring) and "NSHighlightedRadioButton" (on: a blue disc with a white
// dot), the names GNUstep's radio button cells take their images by, so
// that every radio button made afterwards shows them. A second call does
// nothing. Needs the shared application (its display draws the images).
void TqInstallRadioImages(void);

#ifdef __cplusplus
}
#endif
