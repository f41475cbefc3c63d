// mui::MuSplitterHeadless: the splitter of the headless back-end. Dividers
// are 5 px for style 0, else 3, as on the Mac; it counts the drags begun
// and ended so that tests can follow the state machine.
#pragma once

#include "tqcore/uilibs/mui/MuSplitter.h"

namespace mui {

class MuSplitterHeadless : public MuSplitter {
public:
  MuSplitterHeadless(MuContainer* parent, const char* id, bool vertical, int style,
                     uint32_t flags);

  int getDividerThickness() const override { return getSplitterStyle() == 0 ? 5 : 3; }
  void beginDrag() override { dragsBegun++; }
  void endDrag() override { dragsEnded++; }

  int getDragsBegun() const { return dragsBegun; }
  int getDragsEnded() const { return dragsEnded; }

private:
  int dragsBegun = 0;
  int dragsEnded = 0;
};

}  // namespace mui
