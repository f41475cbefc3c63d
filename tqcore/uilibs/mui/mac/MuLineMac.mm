#include "tqcore/uilibs/mui/mac/MuLineMac.h"

#include "gnustep/AppKitCompat.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

@implementation MuLineOC

- (void)drawRect:(NSRect)dirtyRect {
  if (cxx) {
    [ui::getNSColor(cxx->getStyle().colour.get(), "contentText") set];
    NSRectFill(dirtyRect);
  }
  [super drawRect:dirtyRect];
}

@end

namespace mui {

MuLineMac::MuLineMac(MuContainer* parent, const char* id, bool horizontal, bool etched,
                     int thickness)
    : MuLine(parent, id, horizontal, etched, thickness) {
  NSView* view;
  if (etched) {
    box_.resetAdopting([[NSBox alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)]);
    [box_.get() setTitlePosition:NSNoTitle];
    [box_.get() setContentViewMargins:NSMakeSize(0, 0)];
    [box_.get() setBorderType:NSGrooveBorder];
    view = box_.get();
  } else {
    line_.resetAdopting([[MuLineOC alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)]);
    line_.get()->cxx = this;
    view = line_.get();
  }
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, view, {}, {})));
}

MuLineMac::~MuLineMac() {
  if (line_)
    line_.get()->cxx = nullptr;
}

MuLine* MuLineMac::create(MuContainer* parent, const char* id, bool horizontal, bool etched,
                          int thickness) {
  return new MuLineMac(parent, id, horizontal, etched, thickness);
}

void MuLineMac::applyStyle() {
  MuLine::applyStyle();
  if (line_)
    [line_.get() setNeedsDisplay:YES];
}

}  // namespace mui
