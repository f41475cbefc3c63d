// rdr::Serializable: an object that writes its state to a stream and reads it
// back (rdr::MemIoStream hands its queue over this way).
#pragma once

namespace rdr {

class InStream;
class OutStream;

class Serializable {
public:
  virtual ~Serializable() {}
  // Replaces the state with one read from in; failures throw.
  virtual void deserialize(InStream& in) = 0;
  // Writes the state to out.
  virtual void serialize(OutStream& out) = 0;
};

}  // namespace rdr
