#include "tqcore/uilibs/mui/MuSpinner.h"

#include <string>
#include <vector>

#include "tqcore/base/plat/Colors.h"
#include "tqcore/base/plat/String.h"
#include "tqcore/uilibs/mui/MuImage.h"

namespace mui {

namespace {

// "spinner%s%02d" for 0 to 11, the suffix "black" for the dark-on-light
// images: variant 1, swapped in dark mode.
std::vector<std::string> frameNames(int variant) {
  const char* suffix = (variant == 1) != plat::isDarkMode() ? "black" : "";
  std::vector<std::string> names;
  for (int i = 0; i < 12; i++) names.push_back(plat::String::format("spinner%s%02d", suffix, i).str());
  return names;
}

}  // namespace

MuSpinner::MuSpinner(MuContainer* parent, int variant, const Size* size)
    : MuSpinner(parent, frameNames(variant), size) {}

// The first image is the first frame, so that the first 100 ms show the
// same set as the rest.
MuSpinner::MuSpinner(MuContainer* parent, const std::vector<std::string>& names,
                     const Size* size)
    : MuAnimation(parent, "spinner", 100, names[0].c_str(), size) {
  setFrames(names);
  image->setVisible(false);
}

void MuSpinner::setRunning(bool running) {
  image->setVisible(running);
  if (!running) {
    timer.cancel();
    setFrame(0);
    return;
  }
  timer.start(interval);
}

}  // namespace mui
