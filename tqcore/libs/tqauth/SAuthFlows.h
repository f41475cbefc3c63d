// tqauth::SAuthFlows: the authentication a server demands, as alternative
// flows of method steps that a connecting user passes in order; any one
// flow suffices and an empty flow means no authentication. Its binary form
// (big-endian): flow count (2 bytes), then per flow its step count (2
// bytes) and per step the method id (2 bytes), a name length byte and the
// name. One flow of the single step (1, "None") is 00 01 00 01 00 01 04 "None".
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tqcore/base/plat/String.h"
#include "tqcore/base/rdr/Serializable.h"

namespace tqauth {

struct SAuthStep {
  unsigned id;
  plat::String name;
};

typedef std::vector<SAuthStep> SAuthFlow;

class SAuthFlows : public rdr::Serializable {
public:
  // nextStepNames' value for steps of any method.
  static const uint32_t AnyMethod = 4294967295u;
  // The limits of the binary form.
  static const size_t MaxFlows = 65535;
  static const size_t MaxSteps = 65535;

  std::vector<SAuthFlow> flows;

  // Whether any step of any flow has id.
  bool containsId(unsigned id) const;
  // Whether any step has exactly name (a null name matches only null).
  bool containsName(const char* name) const;
  // Removes every flow with a step whose id is in ids; the rest keep their order.
  void removeFlowsUsing(const std::vector<unsigned>& ids);
  // Every step name once, in byte order.
  std::set<std::string> methodNames() const;
  // The names of the first steps of the non-empty flows, in flow order;
  // with an id other than AnyMethod only first steps of that id count.
  plat::CStrVector nextStepNames(uint32_t id = AnyMethod) const;
  // Records that the user passed the step (id, name): a flow whose first
  // step it is loses that step, every other flow is dropped. Every flow must
  // still have a step (plat::AssertionFail "!empty()" is thrown otherwise).
  void completeStep(unsigned id, const char* name);

  // Writes the binary form; a list beyond the limits throws
  // plat::AssertionFail ("size() < 65536" or "i.size() < 65536") before
  // anything is written. Names are cut to 255 bytes.
  void serialize(rdr::OutStream& out) override;
  // Replaces the flows with the binary form read from in; bad UTF-8 in a
  // name is repaired. A short input throws rdr::EndOfStream, keeping the
  // flows read so far.
  void deserialize(rdr::InStream& in) override;
};

}  // namespace tqauth
