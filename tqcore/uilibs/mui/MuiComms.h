// mui::MuiComms: the automation server. With the test features on, an
// outside test driver lists, reads and drives every open dialog over a
// local socket, one text command per line (the table is in
// MuiCommands.h). The socket is "<app>.MuiComms.<pid>" in the user's
// private temporary directory (os::getNamedPipePath), mode 0600, and only
// peers running as this process's user are served.
//
// Framing: a command line is at most 1024 bytes, ended by LF (a CR is
// dropped); each answer is the payload and one empty line, flushed. A
// longer line is answered "0\n\n" and its connection closed. A command
// that runs a modal dialog answers when the dialog ends; meanwhile that
// connection reads nothing more, and other connections are served.
//
// Everything runs on the main thread, inside the loop's I/O callbacks.
#pragma once

#include <memory>
#include <vector>

#include "tqcore/base/io/Io.h"
#include "tqcore/base/plat/String.h"

namespace os {
class NamedPipeListener;
}

namespace mui {

class MuiCommsConn;

class MuiComms : public io::IoAcceptor {
public:
  // The longest command line, in bytes (without its line feed).
  static const int MaxLine = 1024;

  // Creates the process-wide server (a second call is the fatal assertion
  // "!instance") for the endpoint of app (null: the application name), pid
  // (-1: this process) and index (-1: none), then listens exactly when the
  // test-features switch is on.
  static void init(const char* app, long long pid, int index);
  // The server made by init, or null.
  static MuiComms* instance();
  // Deletes the server made by init (connections first, then the
  // listener); nothing without one. Called before the loop goes.
  static void destroy();

  // A server that does not listen yet. Tests make their own.
  MuiComms(const char* app, long long pid, int index);
  // Deletes every connection, then the listener.
  ~MuiComms() override;
  MuiComms(const MuiComms&) = delete;
  MuiComms& operator=(const MuiComms&) = delete;

  // Off deletes the listener (open connections stay). On, when not
  // listening, makes the listener on the endpoint; a failure is logged
  // "MuiComms failed: %s" at the error level and leaves the server idle.
  void setListening(bool on);
  bool isListening() const { return listener != nullptr; }
  // The socket path while listening (or after), else null.
  const char* getEndpointName() const { return endpointName.get(); }

  // Serves io (taking it over) when its peer runs as this process's
  // effective user (os::namedPipeCredCheck); any other peer is logged and
  // closed at once.
  void accept(io::Io* io) override;

  // The live connections, in the order accepted.
  size_t connectionCount() const { return connections.size(); }

private:
  friend class MuiCommsConn;
  void forget(MuiCommsConn* conn);

  plat::String app;
  long long pid;
  int index;
  plat::String endpointName;
  std::unique_ptr<os::NamedPipeListener> listener;
  std::vector<MuiCommsConn*> connections;
};

}  // namespace mui
