// mui::MuLineMac: the Cocoa back-end of a separator line: an etched line is
// a groove NSBox, any other a MuLineOC view filled with the text colour.
// Objective-C++ only; main thread.
#pragma once

#import <AppKit/NSBox.h>
#import <AppKit/NSView.h>

#include "tqcore/uilibs/mui/MuLine.h"
#include "tqcore/uilibs/ui/mac/RetainPtr.h"

namespace mui {
class MuLineMac;
}

// Fills what it draws with the colour of its line's text style.
@interface MuLineOC : NSView {
@public
  mui::MuLineMac* cxx;  // not owned; null once the line is gone
}
@end

namespace mui {

class MuLineMac : public MuLine {
public:
  MuLineMac(MuContainer* parent, const char* id, bool horizontal, bool etched, int thickness);
  ~MuLineMac() override;

  // The creator of muLineFactory.
  static MuLine* create(MuContainer* parent, const char* id, bool horizontal, bool etched,
                        int thickness);

  // The generic operation, then the plain line is drawn again.
  void applyStyle() override;

  // The groove box of an etched line, else nil.
  NSBox* box() const { return box_.get(); }
  // The view of a plain line, else nil.
  MuLineOC* lineView() const { return line_.get(); }

private:
  ui::RetainPtr<NSBox> box_;
  ui::RetainPtr<MuLineOC> line_;
};

}  // namespace mui
