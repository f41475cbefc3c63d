/*
 * Keyboard events are reference-counted objects holding a key code, a direction and UTF-16 text.
 * Posting copies these fields into a process-wide list guarded by postedMutex.
 * CGStandInTakePostedEvents empties that list by swapping it out, so each event is reported once.
 */
#include "CoreGraphics/CGEvent.h"

#include <mutex>

#include "CoreFoundation/CFRuntime.h"
#include "CoreGraphics/CGEventStandIn.h"

struct __CGEvent : cfstandin::Object {
  __CGEvent() : Object(cfstandin::deleteObject<__CGEvent>) {}

  CGKeyCode keyCode = 0;
  bool keyDown = false;
  std::u16string text;
};

namespace {

std::mutex postedMutex;

std::vector<CGStandInPostedEvent>& posted() {
  static std::vector<CGStandInPostedEvent> events;
  return events;
}

}  // namespace

CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef, CGKeyCode virtualKey, bool keyDown) {
  __CGEvent* event = new __CGEvent;
  event->keyCode = virtualKey;
  event->keyDown = keyDown;
  return event;
}

void CGEventKeyboardSetUnicodeString(CGEventRef event, UniCharCount stringLength,
                                     const UniChar* unicodeString) {
  if (!event) return;
  if (!unicodeString) stringLength = 0;
  // UniChar and char16_t are both 16-bit units. The stringLength units replace any earlier text.
  event->text.assign(reinterpret_cast<const char16_t*>(unicodeString), stringLength);
}

void CGEventPost(CGEventTapLocation tap, CGEventRef event) {
  if (!event) return;
  std::lock_guard<std::mutex> lock(postedMutex);
  // The fields are copied, so the event can be released or changed after posting without touching
  // the record.
  posted().push_back({event->keyCode, event->keyDown, event->text, tap});
}

std::vector<CGStandInPostedEvent> CGStandInTakePostedEvents() {
  std::lock_guard<std::mutex> lock(postedMutex);
  std::vector<CGStandInPostedEvent> events;
  // The swap happens under the lock, so an event posted at the same moment is neither lost nor
  // taken twice.
  events.swap(posted());
  return events;
}
