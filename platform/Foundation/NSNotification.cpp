/*
 * Keeps observer registrations, each with a unique id, and delivers a posted notification by
 * calling the member function of each matching observer. Matches are copied under the lock and
 * called without it, so callbacks may add or remove observers. Each id is checked again before its
 * call.
 */
#include <Foundation/NSNotification.h>

#include <algorithm>

NSNotification* NSNotification::notificationWithName(const std::string& name, const void* object) {
  // Its one reference goes to the innermost pool. postNotificationName opens its own pool, so the
  // notification is released after delivery unless an observer retains it.
  NSNotification* n = new NSNotification(name, object);
  n->autorelease();
  return n;
}

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
  static NSNotificationCenter* centre = new NSNotificationCenter;
  return centre;
}

void NSNotificationCenter::addObserver(NSObject* observer, NSNotificationSelector selector,
                                       const char* name, const void* object) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A null name is stored as anyName, keeping it distinct from a registration for "". Ids start at
  // 1 and are never reused, so a re-registration is never mistaken for a removed entry.
  entries_.push_back(Entry{nextId_++, observer, selector, name == nullptr,
                           name ? name : "", object});
}

void NSNotificationCenter::removeObserver(NSObject* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [observer](const Entry& e) { return e.observer == observer; }),
                 entries_.end());
}

bool NSNotificationCenter::stillRegistered(uint64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(),
                     [id](const Entry& e) { return e.id == id; });
}

void NSNotificationCenter::postNotificationName(const std::string& name, const void* object) {
  std::vector<Entry> matching;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_) {
      // A registration with a null sender matches any sender. A post with a null object matches
      // only registrations whose sender is also null.
      if ((e.anyName || e.name == name) && (!e.object || e.object == object))
        matching.push_back(e);
    }
  }
  NSAutoreleasePool pool;
  NSNotification* n = NSNotification::notificationWithName(name, object);
  for (const Entry& e : matching) {
    // An observer removed by an earlier callback of this post is skipped. One added during the
    // post is not called either, since it is not in the copy.
    if (stillRegistered(e.id))
      (e.observer->*e.selector)(n);
  }
}
