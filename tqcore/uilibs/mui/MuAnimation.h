// mui::MuAnimation: a frame-by-frame animation on an image element that it
// creates in the given parent (which owns the element). Each timeout shows
// the next frame, wrapping round, at a fixed interval; the spinner
// (MuSpinner.h) is one.
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/Geometry.h"

namespace mui {

class MuContainer;
class MuImage;

class MuAnimation : public plat::Timer::Callback {
public:
  // Creates the image imageId in parent showing firstImage at size (null:
  // the image's own size). interval: milliseconds between frames.
  MuAnimation(MuContainer* parent, const char* imageId, int interval, const char* firstImage,
              const Size* size);
  // Cancels the timer. The image element stays with its parent.
  ~MuAnimation() override;
  MuAnimation(const MuAnimation&) = delete;
  MuAnimation& operator=(const MuAnimation&) = delete;

  // Replaces the frames' image names; the current index is kept.
  void setFrames(const std::vector<std::string>& names);
  // Shows the next frame (wrapping round) and answers true, so that the
  // timer repeats; without frames it stops.
  bool handleTimeout(plat::Timer* timer) override;
  // Makes index current and shows it; an index without a frame is ignored.
  void setFrame(int index);

  MuImage* getImage() const { return image; }
  int getCurrent() const { return current; }
  int getInterval() const { return interval; }
  const std::vector<std::string>& getFrames() const { return frames; }

protected:
  void showCurrent();

  MuImage* image;
  Size size;
  bool sized;
  std::vector<std::string> frames;
  plat::Timer timer;
  int current = 0;
  int interval;
};

}  // namespace mui
