// The pixel operations that combine a source colour with a destination
// colour when pixels move between buffers (rfb::WritablePixelBuffer::
// copyRectFrom): a plain copy, compositing of premultiplied colours, grey,
// and premultiplication by alpha. All integer, division by 255 rounded.
#pragma once

#include "tqcore/base/rfb/ColourMap.h"

namespace rfb {

// Reads src, reads and writes dst.
typedef void (*PixelOp)(const Colour& src, Colour& dst);

// dst := src.
void pixelCopy(const Colour& src, Colour& dst);
// Source-over of premultiplied colours: each channel src + div255(dst * (255 - src.a)).
void pixelOver(const Colour& src, Colour& dst);
// dst := the source's luminance (19661 r + 38666 g + 7209 b) >> 16 in r, g
// and b, with the source's alpha.
void pixelGrey(const Colour& src, Colour& dst);
// The source's luminance over the destination.
void pixelGreyOver(const Colour& src, Colour& dst);
// r, g, b := div255(c * src.a); alpha kept: (200,100,50,128) gives (100,50,25,128).
void pixelPremultiply(const Colour& src, Colour& dst);
// The inverse: (c * 255 + a / 2) / a, no clamp; alpha 0 gives all zero.
void pixelUnpremultiply(const Colour& src, Colour& dst);
// The source at half strength over the destination.
void pixelHalfOver(const Colour& src, Colour& dst);

}  // namespace rfb
