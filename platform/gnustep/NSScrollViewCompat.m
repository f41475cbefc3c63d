#import "NSScrollViewCompat.h"

@implementation NSScrollView (TqScrollViewCompat)

+ (NSSize)contentSizeForFrameSize:(NSSize)frameSize
          horizontalScrollerClass:(Class)horizontalScrollerClass
            verticalScrollerClass:(Class)verticalScrollerClass
                       borderType:(NSBorderType)borderType
                      controlSize:(NSControlSize)controlSize
                    scrollerStyle:(NSScrollerStyle)scrollerStyle {
  (void)controlSize;
  (void)scrollerStyle;
  return [self contentSizeForFrameSize:frameSize
                 hasHorizontalScroller:horizontalScrollerClass != Nil
                   hasVerticalScroller:verticalScrollerClass != Nil
                            borderType:borderType];
}

+ (NSSize)frameSizeForContentSize:(NSSize)contentSize
          horizontalScrollerClass:(Class)horizontalScrollerClass
            verticalScrollerClass:(Class)verticalScrollerClass
                       borderType:(NSBorderType)borderType
                      controlSize:(NSControlSize)controlSize
                    scrollerStyle:(NSScrollerStyle)scrollerStyle {
  (void)controlSize;
  (void)scrollerStyle;
  return [self frameSizeForContentSize:contentSize
                 hasHorizontalScroller:horizontalScrollerClass != Nil
                   hasVerticalScroller:verticalScrollerClass != Nil
                            borderType:borderType];
}

- (NSScrollerStyle)scrollerStyle {
  return NSScrollerStyleLegacy;
}

@end
