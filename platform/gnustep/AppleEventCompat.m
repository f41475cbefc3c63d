#import "gnustep/AppleEventCompat.h"

#import <Foundation/NSObjCRuntime.h>

// One handler: the open-URL one is all this layer delivers.
static id urlHandler = nil;  // not retained, as on the Mac
static SEL urlSelector = 0;
static NSAppleEventDescriptor* currentEvent = nil;

// A descriptor answering one string, also for '----'.
@interface TqStringAppleEventDescriptor : NSAppleEventDescriptor {
  NSString* value_;
}
- (id)initWithString:(NSString*)value;
@end

@implementation TqStringAppleEventDescriptor
- (id)initWithString:(NSString*)value {
  if ((self = [super init]) != nil)
    value_ = [value copy];
  return self;
}
- (void)dealloc {
  [value_ release];
  [super dealloc];
}
- (NSAppleEventDescriptor*)paramDescriptorForKeyword:(TqAEKeyword)keyword {
  return keyword == kTqKeyDirectObject ? self : nil;
}
- (NSString*)stringValue {
  return value_;
}
@end

@implementation NSAppleEventManager (TqHandlers)
+ (NSAppleEventManager*)sharedAppleEventManager {
  static NSAppleEventManager* shared = nil;
  if (shared == nil)
    shared = [[NSAppleEventManager alloc] init];
  return shared;
}
- (void)setEventHandler:(id)handler
            andSelector:(SEL)selector
          forEventClass:(TqAEEventClass)eventClass
             andEventID:(TqAEEventID)eventID {
  if (eventClass != kTqInternetEventClass || eventID != kTqAEGetURL)
    return;
  urlHandler = handler;
  urlSelector = selector;
}
- (void)removeEventHandlerForEventClass:(TqAEEventClass)eventClass
                             andEventID:(TqAEEventID)eventID {
  if (eventClass == kTqInternetEventClass && eventID == kTqAEGetURL) {
    urlHandler = nil;
    urlSelector = 0;
  }
}
- (NSAppleEventDescriptor*)currentAppleEvent {
  return currentEvent;
}
@end

@implementation NSAppleEventDescriptor (TqValues)
- (NSAppleEventDescriptor*)paramDescriptorForKeyword:(TqAEKeyword)keyword {
  (void)keyword;
  return nil;
}
- (NSAppleEventDescriptor*)attributeDescriptorForKeyword:(TqAEKeyword)keyword {
  (void)keyword;
  return nil;
}
- (NSString*)stringValue {
  return nil;
}
@end

BOOL TqDeliverUrlAppleEvent(NSString* url) {
  if (urlHandler == nil || urlSelector == 0)
    return NO;
  TqStringAppleEventDescriptor* event = [[TqStringAppleEventDescriptor alloc] initWithString:url];
  NSAppleEventDescriptor* outer = currentEvent;
  currentEvent = event;
  [urlHandler performSelector:urlSelector withObject:event withObject:nil];
  currentEvent = outer;
  [event release];
  return YES;
}

@interface TqGlobalEventMonitor : NSObject
@end
@implementation TqGlobalEventMonitor
@end

id TqAddGlobalEventMonitor(unsigned long long mask) {
  (void)mask;
  return [[TqGlobalEventMonitor alloc] init];
}

void TqRemoveGlobalEventMonitor(id monitor) {
  [monitor release];
}
