// The base of log destinations ("file", "stderr", "ipc" and the memory
// store) and the process-wide registry that the "Log" setting looks them up
// in by name.
#pragma once

#include <cstdio>

namespace plat {

class LogDest {
public:
  // A named destination is put at the front of the list of destinations; an
  // unnamed one (null) is not listed. name is referenced, not copied.
  explicit LogDest(const char* name);
  // Leaves the list and every source's destinations.
  virtual ~LogDest();
  LogDest(const LogDest&) = delete;
  LogDest& operator=(const LogDest&) = delete;

  // Takes one finished message. Never throws.
  virtual void write(int level, const char* source, const char* text) = 0;
  // Whether the destination can take messages now; true in the base.
  virtual bool isActive();

  const char* getName() const { return name_; }
  // The destination's own ceiling on every source's level (2147483647
  // unless a subclass lowers it).
  int getLevel() const { return level_; }

protected:
  void setLevel(int level) { level_ = level; }
  // Leaves every source's destinations now, for a subclass destructor that
  // must not be written to while it tears itself down.
  void detachFromSources();

private:
  friend LogDest* findLogDest(const char* name);
  friend void listLogDests(FILE* stream);

  const char* name_;
  LogDest* next_;
  int level_;
};

// The newest named destination whose name equals name without regard to
// case, or null.
LogDest* findLogDest(const char* name);

// Writes each destination name as "  %s\n", newest first.
void listLogDests(FILE* stream);

}  // namespace plat
