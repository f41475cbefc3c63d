// mui::MuiHeadless: the toolkit singleton of the headless back-end, with the
// generic layout metrics (16, 8, 16, 16, 48, 136, 32, 40, scaled by "ppmm"
// when it is built). Tests and headless programs build one, install it with
// mui::Mui::setInstance and call mui::installHeadlessCreators.
#pragma once

#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

class MuiHeadless : public Mui {
public:
  MuiHeadless() = default;
};

// Fills the factory hook of every element type that has a headless creator.
// The other hooks stay empty and keep their fatal assertions. A creator does
// to the element what the Mac back-end's constructor does to it, so that
// both back-ends give the same trees, ids, type names and state texts.
void installHeadlessCreators();
// The part of installHeadlessCreators for lists and splitters.
void installHeadlessListSplitterCreators();

}  // namespace mui
