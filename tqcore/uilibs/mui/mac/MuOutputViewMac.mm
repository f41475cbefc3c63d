#include "tqcore/uilibs/mui/mac/MuOutputViewMac.h"

#import <AppKit/NSAttributedString.h>
#import <AppKit/NSClipView.h>
#import <AppKit/NSFont.h>
#import <AppKit/NSLayoutManager.h>
#import <AppKit/NSTextContainer.h>
#import <AppKit/NSTextStorage.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSValue.h>

#include <algorithm>
#include <cfloat>

#include "gnustep/AppKitCompat.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/uilibs/mui/mac/MuCommonMac.h"
#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

namespace mui {

MuOutputViewMac::MuOutputViewMac(MuContainer* parent, const char* id)
    : MuOutputView(parent, id),
      scrollView_(ui::RetainPtr<NSScrollView>::adopt(
          [[NSScrollView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])),
      textView_(ui::RetainPtr<NSTextView>::adopt(
          [[NSTextView alloc] initWithFrame:NSMakeRect(0, 0, 1, 1)])) {
  NSScrollView* scroll = scrollView_.get();
  NSTextView* text = textView_.get();
  [scroll setBorderType:NSBezelBorder];
  [scroll setHasVerticalScroller:YES];
  [scroll setHasHorizontalScroller:YES];
  [text setEditable:NO];
  [text setSelectable:YES];
  [text setRichText:NO];
  [text setImportsGraphics:NO];
  [text setContinuousSpellCheckingEnabled:NO];
  // Lines keep their length: the container is unbounded both ways and the
  // view grows with its text.
  [text setHorizontallyResizable:YES];
  [text setVerticallyResizable:YES];
  [text setMaxSize:NSMakeSize(FLT_MAX, FLT_MAX)];
  [[text textContainer] setWidthTracksTextView:NO];
  [[text textContainer] setHeightTracksTextView:NO];
  [[text textContainer] setContainerSize:NSMakeSize(FLT_MAX, FLT_MAX)];
  [text setFont:[NSFont userFixedPitchFontOfSize:0]];
  [scroll setDocumentView:text];
  notifier_.reset(new ui::ViewNotifyCxx(this, scroll));
  setCommon(std::unique_ptr<MuCommon>(new MuCommonMac(this, scroll, {}, {})));
  applyStyle();
}

MuOutputViewMac::~MuOutputViewMac() {
  notifier_.reset();
  [scrollView_.get() setDocumentView:nil];
}

MuOutputView* MuOutputViewMac::create(MuContainer* parent, const char* id) {
  return new MuOutputViewMac(parent, id);
}

void MuOutputViewMac::setText(const char* text) {
  // The text comes with its font and colour, so that it is laid out once,
  // and without ligatures: each character keeps a column of its own, as in
  // a terminal. GNUstep's glyph generator also ends a batch of glyphs at
  // each ligature ("fi" in "files"), and the layout manager grows its glyph
  // run (up to 16384 glyphs) by a realloc per batch, which under
  // AddressSanitizer copies the whole run: seconds for a 64 KiB box with a
  // "fi" on every line.
  NSTextView* view = textView_.get();
  NSDictionary* attributes = [NSDictionary
      dictionaryWithObjectsAndKeys:[NSFont userFixedPitchFontOfSize:0], NSFontAttributeName,
                                   [view textColor], NSForegroundColorAttributeName,
                                   [NSNumber numberWithInt:0], NSLigatureAttributeName, nil];
  NSAttributedString* shown =
      [[NSAttributedString alloc] initWithString:(text ? os::nsStringFromUtf8(text) : @"")
                                      attributes:attributes];
  [[view textStorage] setAttributedString:shown];
  [shown release];
  fitTextView();
  MuOutputView::setText(text);
}

void MuOutputViewMac::applyStyle() {
  MuOutputView::applyStyle();
  const plat::Markup::Style& style = getStyle();
  NSTextView* view = textView_.get();
  [view setBackgroundColor:ui::getNSColor(style.background.str(), "contentBg")];
  [view setTextColor:ui::getNSColor(style.colour.str(), "contentText")];
}

void MuOutputViewMac::fitTextView() {
  NSTextView* view = textView_.get();
  NSLayoutManager* layout = [view layoutManager];
  NSTextContainer* container = [view textContainer];
  [layout glyphRangeForTextContainer:container];
  NSSize used = [layout usedRectForTextContainer:container].size;
  NSSize inset = [view textContainerInset];
  CGFloat padding = [container lineFragmentPadding];
  // A view smaller than its scrollers has no room inside.
  NSSize visible = [scrollView_.get() contentSize];
  visible.width = std::max<CGFloat>(0, visible.width);
  visible.height = std::max<CGFloat>(0, visible.height);
  [view setMinSize:visible];
  [view setFrameSize:NSMakeSize(std::max(visible.width, used.width + 2 * (inset.width + padding)),
                                std::max(visible.height, used.height + 2 * inset.height))];
}

void MuOutputViewMac::scrollToEnd() {
  NSClipView* clip = [scrollView_.get() contentView];
  CGFloat bottom = NSHeight([textView_.get() frame]) - NSHeight([clip bounds]);
  [clip scrollToPoint:NSMakePoint(0, std::max<CGFloat>(0, bottom))];
  [scrollView_.get() reflectScrolledClipView:clip];
}

bool MuOutputViewMac::showsEnd() const {
  NSRect visible = [[scrollView_.get() contentView] documentVisibleRect];
  return NSMaxY(visible) + 1 >= NSHeight([textView_.get() frame]);
}

void MuOutputViewMac::viewFrameChanged(NSView*) {
  fitTextView();
  scrollToEnd();
}

}  // namespace mui
