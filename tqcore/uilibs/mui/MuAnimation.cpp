/*
 * Steps an image element through a list of image names. The timer calls handleTimeout, which
 * advances the index modulo the frame count and shows that frame, while setFrame jumps to a valid
 * index. Both show the frame at the size given at construction.
 */
#include "tqcore/uilibs/mui/MuAnimation.h"

#include "tqcore/uilibs/mui/MuImage.h"

namespace mui {

MuAnimation::MuAnimation(MuContainer* parent, const char* imageId, int interval,
                         const char* firstImage, const Size* size)
    : image(MuImage::create(parent, imageId, firstImage, size)),
      size(size ? *size : Size()),
      sized(size != nullptr),
      timer(this),
      interval(interval) {}

MuAnimation::~MuAnimation() { timer.cancel(); }

void MuAnimation::setFrames(const std::vector<std::string>& names) { frames = names; }

bool MuAnimation::handleTimeout(plat::Timer*) {
  if (frames.empty()) return false;
  // With 3 frames, index 2 wraps round to 0.
  current = (current + 1) % int(frames.size());
  showCurrent();
  return true;
}

void MuAnimation::setFrame(int index) {
  if (index < 0 || size_t(index) >= frames.size()) return;
  current = index;
  showCurrent();
}

void MuAnimation::showCurrent() {
  image->setImage(frames[size_t(current)].c_str(), sized ? &size : nullptr);
}

}  // namespace mui
