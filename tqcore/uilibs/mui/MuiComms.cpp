#include "tqcore/uilibs/mui/MuiComms.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/base/os/NamedPipeListener.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"
#include "tqcore/base/tqutil/TestFeatures.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/MuiCommands.h"

namespace mui {

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("MuiComms");
  return src;
}
plat::LogSrc& registeredSrc = logSrc();

MuiComms* theInstance = nullptr;

}  // namespace

// One accepted client. It reads lines into its buffer and answers each.
// While a command runs (a modal dialog may keep it running for long) the
// connection reads nothing, and neither a shutdown of its connection nor
// the end of the server deletes it under the command: both are acted on
// when the command returns.
class MuiCommsConn : public io::IoHandler {
public:
  MuiCommsConn(MuiComms* comms, io::Io* io)
      : io(io), comms(comms), mui(Mui::hasInstance() ? &Mui::instance() : nullptr) {
    comms->connections.push_back(this);
    io->setHandler(this, true);
  }

  // Unregisters and closes the connection at once.
  ~MuiCommsConn() override {
    if (comms) comms->forget(this);
    if (io) {
      io::Io* gone = io;
      io = nullptr;
      gone->setHandler(nullptr);
      gone->shutdown(false, false);
    }
  }

  // The server goes: a connection whose command runs finishes it first.
  void orphan() {
    comms = nullptr;
    if (busy) {
      doomed = true;
    } else {
      delete this;
    }
  }

  void ioReadable(io::Io& connection) override;
  void ioWritable(io::Io&) override {}
  void ioShutdown(io::Io&) override {
    io = nullptr;
    if (busy) {
      doomed = true;
    } else {
      delete this;
    }
  }

private:
  // What reading one buffered window did.
  enum Step { NeedMore, LineReady, TooLong };
  Step collect(rdr::InStream& in);
  // Marks the input up to upTo as read for good.
  static void consume(rdr::InStream& in, const uint8_t* upTo);
  // Runs the line and answers it; false when this object is gone.
  bool execute();
  void answer(const std::string& text);

  io::Io* io;
  MuiComms* comms;
  Mui* mui;
  std::string line;
  bool busy = false;
  bool doomed = false;
};

MuiCommsConn::Step MuiCommsConn::collect(rdr::InStream& in) {
  while (in.nUnread() > 0 || in.check(false, 1)) {
    const uint8_t* end = in.getEnd();
    for (const uint8_t* p = in.getPtr(); p < end; p++) {
      uint8_t c = *p;
      if (c == '\n') {
        consume(in, p + 1);
        // A CR right before the LF is dropped; one anywhere else stays.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return LineReady;
      }
      // A CR may be the one before the LF: it may stand one byte past the
      // limit until the next byte shows whether it stays.
      if (line.size() >= size_t(MuiComms::MaxLine) + (c == '\r' ? 1 : 0)) {
        consume(in, p);
        return TooLong;
      }
      line += char(c);
    }
    consume(in, end);
  }
  return NeedMore;
}

void MuiCommsConn::consume(rdr::InStream& in, const uint8_t* upTo) {
  in.setPtr(upTo);
  // What is taken into the line is never read again: the next refill
  // must not rewind to it.
  in.setCheckpoint();
}

void MuiCommsConn::answer(const std::string& text) {
  rdr::OutStream& out = *io->getOutStream();
  out.writeBytes(text.data(), int(text.size()));
  out.flush();
}

bool MuiCommsConn::execute() {
  // What follows a NUL byte is not part of the command, as with readLine.
  std::string command = line.substr(0, line.find('\0'));
  line.clear();
  plat::DString text;
  text.append(command.c_str());
  text.makeValidUtf8();
  command = text.str();
  logSrc().debug("Got command %s", muiCommandLogText(command).c_str());

  busy = true;
  io->setHandler(this, false);
  std::string reply;
  try {
    reply = mui && Mui::hasInstance() ? runMuiCommand(command) : std::string("0\n\n");
  } catch (plat::Exception& e) {
    logSrc().error("Command failed: %s", e.str());
    reply = "0\n\n";
  }
  busy = false;
  if (doomed) {
    delete this;
    return false;
  }
  io->setHandler(this, true);
  answer(reply);
  return true;
}

void MuiCommsConn::ioReadable(io::Io& connection) {
  if (busy) return;
  rdr::InStream& in = *connection.getInStream();
  for (;;) {
    Step step = collect(in);
    if (step == NeedMore) return;
    if (step == TooLong) {
      logSrc().info("Command longer than %d bytes; closing %s", MuiComms::MaxLine,
                    connection.displayName().str());
      line.clear();
      answer("0\n\n");
      // The connection reports its shutdown, which deletes this object.
      connection.shutdown(true, true);
      return;
    }
    if (!execute()) return;
  }
}

void MuiComms::init(const char* app, long long pid, int index) {
  PLAT_ASSERT(!theInstance);
  // Assigned first, so that instance() works while the listener starts.
  theInstance = new MuiComms(app, pid, index);
  theInstance->setListening(tqutil::testFeaturesEnabled());
}

MuiComms* MuiComms::instance() { return theInstance; }

void MuiComms::destroy() {
  MuiComms* gone = theInstance;
  theInstance = nullptr;
  delete gone;
}

MuiComms::MuiComms(const char* app, long long pid, int index) : app(app), pid(pid), index(index) {}

MuiComms::~MuiComms() {
  while (!connections.empty()) {
    MuiCommsConn* conn = connections.back();
    connections.pop_back();
    conn->orphan();
  }
  listener.reset();
}

void MuiComms::setListening(bool on) {
  if (!on) {
    listener.reset();
    return;
  }
  if (listener) return;
  try {
    endpointName = os::getNamedPipePath("MuiComms", nullptr, app.get(), pid, index);
    os::NamedPipeListener::Options options;
    options.path = endpointName.str();
    options.createDir = true;
    options.privateSocket = true;
    std::unique_ptr<os::NamedPipeListener> made(new os::NamedPipeListener(options));
    made->setAcceptor(this);
    listener = std::move(made);
  } catch (plat::Exception& e) {
    logSrc().error("MuiComms failed: %s", e.str());
  }
}

void MuiComms::accept(io::Io* io) {
  try {
    os::namedPipeCredCheck(io, geteuid());
  } catch (plat::Exception& e) {
    logSrc().error("Refusing %s: %s", io->displayName().str(), e.str());
    io->shutdown(false, false);
    return;
  }
  new MuiCommsConn(this, io);
}

void MuiComms::forget(MuiCommsConn* conn) {
  connections.erase(std::remove(connections.begin(), connections.end(), conn),
                    connections.end());
}

}  // namespace mui
