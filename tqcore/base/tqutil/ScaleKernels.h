// The kernel tables of tqutil::Scaler (Scaler.cpp chooses from them).
// Indices: srcIdx and dstIdx are bytes per pixel - 1.
#pragma once

#include "tqcore/base/tqutil/Scaler.h"

namespace tqutil {
namespace scalekernels {

// Any formats without alpha, through 0..255 channels: [srcIdx * 4 + dstIdx].
extern const ScaleKernel general[16];
// An 8-bit source into an 8-bit or little-endian destination: [dstIdx].
extern const ScaleKernel from8[4];
// Equal formats, raw channel values: [(alpha ? 4 : 0) + dstIdx]; null for
// 8 and 24 bits with alpha.
extern const ScaleKernel sameFormat[8];
// Any source into a 32-bit little-endian destination with alpha: [srcIdx].
extern const ScaleKernel toAlpha32[4];
// Equal little-endian RGB222, RGB565 and RGB888 formats.
extern const ScaleKernel rgb222;
extern const ScaleKernel rgb565;
extern const ScaleKernel rgb888;

}  // namespace scalekernels
}  // namespace tqutil
