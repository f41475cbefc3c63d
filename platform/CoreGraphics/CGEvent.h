// Stand-in for the CoreGraphics keyboard-event calls: create a key event,
// give it a Unicode string, post it. Events are CoreFoundation objects,
// freed with CFRelease. What posting does here: CGEventStandIn.h.
#pragma once

#include "CoreGraphics/CGEventTypes.h"

// A new key-down or key-up event for virtualKey (source may be null), with
// no Unicode string; the caller releases it with CFRelease.
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode virtualKey, bool keyDown);

// Sets the event's Unicode string to the stringLength UTF-16 units at
// unicodeString (a null string sets none). A null event is ignored.
void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength,
                                     const UniChar* unicodeString);

// Posts the event at tap. A null event is ignored.
void CGEventPost(CGEventTapLocation tap, CGEventRef event);
