// Drawing names of AppKit that GNUstep spells differently: the compositing
// operation constants of the current SDKs (GNUstep has only the older
// NSCompositeSourceOver names, with the same values).
#pragma once

#import <AppKit/NSGraphicsContext.h>

enum {
  NSCompositingOperationCopy = NSCompositeCopy,
  NSCompositingOperationSourceOver = NSCompositeSourceOver
};
