// Receiving NSNotificationCenter notifications in C++: a NotificationRegister
// owns an observer object registered with a centre and forwards each
// notification to its NotificationCallback on the posting thread.
#pragma once

#include "tqcore/base/plat/NonCopyable.h"
#include "tqcore/base/plat/String.h"

class NSNotification;
class NSNotificationCenter;
class NotificationRegisterOC;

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
  // the notifications of that name from object (null: any sender).
  NotificationRegister(NotificationCallback* cb, NSNotificationCenter* centre, const char* name,
                       const void* object);
  // Removes the observer from the centre and cuts its way back to this
  // object, so that a late notification reaches nothing.
  ~NotificationRegister();

  // Registers the same observer for one more notification.
  void add(const char* name, const void* object);

  NotificationCallback* callback() const { return callback_; }

private:
  friend class ::NotificationRegisterOC;

  NotificationRegisterOC* observer_;
  NotificationCallback* callback_;
  NSNotificationCenter* centre_;
  plat::String name_;
};

}  // namespace os
