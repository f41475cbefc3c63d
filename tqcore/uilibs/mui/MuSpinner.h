// mui::MuSpinner: the busy indicator, an animation of the twelve images
// "spinner00" to "spinner11" (light on dark) or "spinnerblack00" to
// "spinnerblack11" (dark on light), one every 100 ms, on the image element
// "spinner". Variant 1 is the dark-on-light spinner; in dark mode the two
// swap. Hidden until setRunning(true).
#pragma once

#include <string>
#include <vector>

#include "tqcore/uilibs/mui/MuAnimation.h"

namespace mui {

class MuSpinner : public MuAnimation {
public:
  // The image set follows the appearance at construction, the first image
  // included.
  MuSpinner(MuContainer* parent, int variant, const Size* size);

  // Shows the image and starts the frames, or hides it, stops and goes
  // back to frame 0.
  void setRunning(bool running);

private:
  MuSpinner(MuContainer* parent, const std::vector<std::string>& names, const Size* size);
};

}  // namespace mui
