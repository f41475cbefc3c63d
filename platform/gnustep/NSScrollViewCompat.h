// The scroll-view size calls of AppKit that take scroller classes, a control
// size and a scroller style, over GNUstep's four-argument forms. GNUstep's
// scrollers are always the legacy kind (beside the content), so the style
// and control size change nothing and every scroll view answers
// NSScrollerStyleLegacy.
#pragma once

#import <AppKit/NSScrollView.h>
#import <AppKit/NSScroller.h>

@interface NSScrollView (TqScrollViewCompat)
// A scroller is there when its class is not Nil.
+ (NSSize)contentSizeForFrameSize:(NSSize)frameSize
          horizontalScrollerClass:(Class)horizontalScrollerClass
            verticalScrollerClass:(Class)verticalScrollerClass
                       borderType:(NSBorderType)borderType
                      controlSize:(NSControlSize)controlSize
                    scrollerStyle:(NSScrollerStyle)scrollerStyle;
+ (NSSize)frameSizeForContentSize:(NSSize)contentSize
          horizontalScrollerClass:(Class)horizontalScrollerClass
            verticalScrollerClass:(Class)verticalScrollerClass
                       borderType:(NSBorderType)borderType
                      controlSize:(NSControlSize)controlSize
                    scrollerStyle:(NSScrollerStyle)scrollerStyle;
// Always NSScrollerStyleLegacy.
- (NSScrollerStyle)scrollerStyle;
@end
