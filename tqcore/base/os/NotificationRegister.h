// Receiving NSNotificationCenter notifications in C++: a NotificationRegister
// owns an observer object registered with a centre and forwards each
// notification to its NotificationCallback on the posting thread. The
// Objective-C classes are opaque to C++ callers.
#pragma once

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

#ifdef __OBJC__
#include <objc/objc.h>
@class NSNotification;
@class NSNotificationCenter;
@class NotificationRegisterOC;
#else
class NSNotification;
class NSNotificationCenter;
class NotificationRegisterOC;
// As the Objective-C runtime's header declares it.
typedef struct objc_object* id;
#endif

namespace os {

class NotificationRegister;

class NotificationCallback {
public:
  // One notification for reg. An exception thrown here is logged and goes
  // no further.
  virtual void notify(NotificationRegister* reg, NSNotification* notification) = 0;
  virtual ~NotificationCallback() {}
};

class NotificationRegister : plat::NonCopyable {
public:
  // Makes the observer and, when name is given, registers it with centre for
  // the notifications of that name from object (nil: any sender).
  NotificationRegister(NotificationCallback* cb, NSNotificationCenter* centre, const char* name,
                       id object);
  // Removes the observer from the centre and cuts its way back to this
  // object, so that a late notification reaches nothing.
  ~NotificationRegister();

  // Registers the same observer for one more notification.
  void add(const char* name, id object);

  NotificationCallback* callback() const { return callback_; }

private:
  NotificationRegisterOC* observer_;  // owned: one reference
  NotificationCallback* callback_;
  NSNotificationCenter* centre_;
  plat::String name_;
};

}  // namespace os
