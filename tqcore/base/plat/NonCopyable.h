// plat::NonCopyable: the base of objects that must not be copied or moved
// (parameters, log sources, objects that register themselves somewhere).
#pragma once

namespace plat {

// Deriving from NonCopyable deletes the copy constructor and copy assignment.
class NonCopyable {
protected:
  NonCopyable() = default;
  ~NonCopyable() = default;

public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;
};

}  // namespace plat
