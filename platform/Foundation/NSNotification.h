// Stand-in for Foundation's notifications: a named notification with an
// optional sender, and the centre that delivers it to registered observers.
#pragma once

#include <Foundation/NSObject.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class NSNotification : public NSObject {
public:
  // A new autoreleased notification.
  static NSNotification* notificationWithName(const std::string& name, const void* object);
  const std::string& name() const { return name_; }
  const void* object() const { return object_; }

private:
  NSNotification(const std::string& name, const void* object) : name_(name), object_(object) {}
  std::string name_;
  const void* object_;
};

// The method a notification calls on its observer.
typedef void (NSObject::*NSNotificationSelector)(NSNotification*);

class NSNotificationCenter {
public:
  NSNotificationCenter() = default;
  NSNotificationCenter(const NSNotificationCenter&) = delete;
  NSNotificationCenter& operator=(const NSNotificationCenter&) = delete;

  // The process-wide centre.
  static NSNotificationCenter* defaultCenter();

  // Calls observer->*selector for every notification of that name (null:
  // any name) from that sender (null: any sender). The observer is not
  // retained.
  void addObserver(NSObject* observer, NSNotificationSelector selector, const char* name,
                   const void* object);
  // Forgets every registration of the observer.
  void removeObserver(NSObject* observer);
  // Delivers a notification synchronously on the calling thread. An
  // observer removed by an earlier callback is not called.
  void postNotificationName(const std::string& name, const void* object);

private:
  struct Entry {
    uint64_t id;
    NSObject* observer;
    NSNotificationSelector selector;
    bool anyName;
    std::string name;
    const void* object;
  };
  bool stillRegistered(uint64_t id);

  std::mutex mutex_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};
