// The memory store: an unnamed log destination that keeps the messages no
// other destination took (at most 500 and one notice) until a log setting
// replays them to a real destination.
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/plat/LogDest.h"
#include "tqcore/base/plat/Mutex.h"

namespace plat {

class LogDestMem : public LogDest {
public:
  static const int MaxRecords = 500;

  // The process-wide store, built on first use.
  static LogDestMem& instance();

  // Keeps a copy of the message; once 500 are held, the next one is replaced
  // by the notice "Too many messages, discarding further ones" (level 0) and
  // later ones are dropped. Messages written during a replay are dropped.
  void write(int level, const char* source, const char* text) override;

  // Writes every stored message at or below level to dest, framed by
  // "Start replaying stored messages" and "Finished replaying stored
  // messages" (source "LogDestMem") when there is at least one. The records
  // stay in the store.
  void replay(LogDest& dest, int level);
  // Removes every record at or below level, keeping the others in order.
  void discardUpTo(int level);
  // Removes all records.
  void clear();

  // A store of its own; the process uses instance().
  LogDestMem();

private:
  struct Record {
    int level;
    std::string source;
    std::string text;
  };

  Mutex mutex_;
  std::vector<Record> records_;
  bool replaying_;
};

}  // namespace plat
