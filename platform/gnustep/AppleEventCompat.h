// NSAppleEventManager and NSAppleEventDescriptor are empty classes in
// GNUstep, and NSEvent's monitors take blocks, which g++ does not build.
// The stand-ins keep the handler registration of an Apple event and let a
// program or a test deliver an open-URL event ('GURL') to it; global
// monitors answer a token and see nothing (X11 gives no other
// application's events).
#pragma once

#import <Foundation/NSAppleEventDescriptor.h>
#import <Foundation/NSAppleEventManager.h>
#import <Foundation/NSString.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int TqAEEventClass;
typedef unsigned int TqAEEventID;
typedef unsigned int TqAEKeyword;

// The four-character codes used here.
enum {
  kTqInternetEventClass = 0x4755524C,  // 'GURL'
  kTqAEGetURL = 0x4755524C,            // 'GURL'
  kTqKeyDirectObject = 0x2D2D2D2D,     // '----'
  kTqKeyAddressAttr = 0x61646472       // 'addr'
};

// Calls the handler registered for 'GURL' 'GURL' with a descriptor whose
// direct parameter ('----') answers url as its stringValue, and a nil reply
// event; it is the current Apple event during the call. Answers NO when no
// handler is registered.
BOOL TqDeliverUrlAppleEvent(NSString* url);

// The stand-in of NSEvent's global monitor: an object to keep and hand
// back to TqRemoveGlobalEventMonitor; no event ever reaches it.
id TqAddGlobalEventMonitor(unsigned long long mask);
void TqRemoveGlobalEventMonitor(id monitor);

#ifdef __cplusplus
}
#endif

@interface NSAppleEventManager (TqHandlers)
+ (NSAppleEventManager*)sharedAppleEventManager;
- (void)setEventHandler:(id)handler
            andSelector:(SEL)selector
          forEventClass:(TqAEEventClass)eventClass
             andEventID:(TqAEEventID)eventID;
- (void)removeEventHandlerForEventClass:(TqAEEventClass)eventClass
                             andEventID:(TqAEEventID)eventID;
// The event being handled, nil outside a handler.
- (NSAppleEventDescriptor*)currentAppleEvent;
@end

@interface NSAppleEventDescriptor (TqValues)
// nil on the base class; the delivered event answers its direct parameter.
- (NSAppleEventDescriptor*)paramDescriptorForKeyword:(TqAEKeyword)keyword;
- (NSAppleEventDescriptor*)attributeDescriptorForKeyword:(TqAEKeyword)keyword;
- (NSString*)stringValue;
@end
