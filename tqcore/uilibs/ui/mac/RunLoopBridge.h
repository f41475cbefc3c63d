// The main thread's CoreFoundation run loop served from GNUstep's
// NSRunLoop: on the Mac the two are one loop, so descriptors (io handlers)
// and plat::Timers of the main thread go on while NSApp runs, also in modal
// loops and in event tracking. Here they are two loops; the bridge makes
// NSRunLoop watch the CoreFoundation loop's readiness descriptor and serve
// it. The application loop installs it and uses wakeAppLoop when it stops.
#pragma once

namespace ui {

// On the main thread, before NSApp runs: NSRunLoop watches the main
// CoreFoundation run loop's descriptor in the default, modal-panel and
// event-tracking modes (the last is made a common mode of the
// CoreFoundation loop, as AppKit does on the Mac), and each time it is
// readable runs the CoreFoundation loop once, in the same mode, without
// waiting. A second call does nothing. A plat::Exception or std::exception
// that a call-out lets escape is logged "Unhandled exception: %s" on the
// log source "RunLoopBridge" and goes no further into Cocoa.
void bridgeRunLoops();

// Makes the main thread's NSRunLoop, waiting in any bridged mode, serve and
// return: writes a byte to the wake-up pipe inside the watched descriptor.
// NSRunLoop hands control back to NSApp, which then looks at its stop flag
// and its event queue, only after input: a bridged call-out counts, a
// call-out of GNUstep's own timers (NSTimer, performSelector:afterDelay:)
// or a call from another thread does not. The stop path calls this after
// stopping NSApp (or posting its stop event), so that the loop ends at once
// rather than at the next input. A modal loop returns only for an event:
// there, as on the Mac, a stop from outside event handling also posts one.
// Safe from any thread; nothing happens before bridgeRunLoops.
void wakeAppLoop();

}  // namespace ui
