/*
 * Writes a configuration's parameters out as a "config" XML document and builds parameters back
 * from one. toXml gathers the parameters, leaves out names starting with "_" unless SelectInternal
 * is set, and sorts them by name without regard to case. It then passes each one through
 * writeParam, which writes into a memory stream whose buffer becomes the returned String. fromXml
 * clears the configuration and parses the text with "config" as the root. It hands each child
 * element to readParam, which checks the attributes, asks the filter, has makeParam build the
 * typed parameter from copied texts, gives ownership to the configuration and sets each value at
 * its priority. Any element it cannot use throws "Incompatible XML config".
 */
#include "tqcore/base/3rdparty/xml/XmlConfig.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tqcore/base/3rdparty/xml/Parser.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/TextWriter.h"

namespace plat {

namespace {

// Joins the flag words with commas in the order getFlags gives them, so {"noPolicy", "x"} becomes
// "noPolicy,x"; an empty set gives an empty text.
String joinFlags(const ConfigParameter& p) {
  std::string joined;
  for (const std::string& flag : p.getFlags()) {
    if (!joined.empty()) joined += ",";
    joined += flag;
  }
  return String(joined.c_str());
}

// Writes one element named by the type. The type is padded to six characters with %-6s so that the
// attributes line up: "int" gives "<int    name". Attributes come in a fixed order: name, then
// locDesc or description, advanced, flags only when there are any, and min/max only for an
// IntParameter. After them come the value children and, for enums, the opt children.
void writeParam(rdr::TextWriter& out, const ConfigParameter& p, bool useLocDesc,
                xml::EntityEncoder& enc) {
  const char* type = p.getTypeName();
  out.format("<%-6s name=\"%s\"", type, enc.encode(p.getName()));
  // A key is written only when useLocDesc is set and the parameter has one; in every other case
  // the text from getDescription() is written instead.
  if (useLocDesc && p.getDescKey())
    out.format("\n        locDesc=\"%s\"", enc.encode(p.getDescKey()));
  else
    out.format("\n        description=\"%s\"", enc.encode(p.getDescription()));
  // The reader turns this back into the hidden byte by comparing with "true" without regard to
  // case.
  out.format("\n        advanced=\"%s\"", p.getHiddenByte() ? "true" : "false");
  // Flag words are entity-encoded like every other text, so that one
  // holding a quote or "<" cannot break the document.
  if (!p.getFlags().empty()) out.format("\n        flags=\"%s\"", enc.encode(joinFlags(p).str()));
  // The tests expect min and max on the enum element too, so an EnumParameter passes this cast.
  if (const IntParameter* ip = dynamic_cast<const IntParameter*>(&p))
    out.format("\n        min=\"%i\"\n        max=\"%i\"", ip->getMinimum(), ip->getMaximum());
  out.write(">\n");
  // getAllValues is a map keyed by priority, so values come out in rising priority, e.g. 0 before
  // 10.
  for (const auto& value : p.getAllValues())
    out.format("    <value data=\"%s\" priority=\"%i\"/>\n", enc.encode(value.second.str()), value.first);
  if (const EnumParameter* ep = dynamic_cast<const EnumParameter*>(&p)) {
    // The names array ends at a null entry; a null array writes no opt lines.
    for (const char* const* name = ep->getNames(); name && *name; name++)
      out.format("    <opt data=\"%s\"/>\n", enc.encode(*name));
  }
  // The closing tag uses the type without the padding.
  out.format("</%s>\n", type);
}

// One message covers every element that is malformed or of an unknown type.
[[noreturn]] void incompatible() { throw Exception("Incompatible XML config"); }

char* dupOrNull(const char* text) { return text ? strDup(text) : nullptr; }

// The option names of an enum element as a new[] null-terminated array of
// new[] texts; the list ends at the first opt without data.
const char** optionNames(const xml::Node& element) {
  // The pointers collected here belong to the parsed node; they are copied into the new array
  // below.
  std::vector<const char*> names;
  int index = 0;
  // Each getChildNode call moves index past the match it returns; an empty node ends the loop.
  for (xml::Node opt = element.getChildNode("opt", &index); !opt.isEmpty();
       opt = element.getChildNode("opt", &index)) {
    const char* data = opt.getAttribute("data");
    if (!data) break;
    names.push_back(data);
  }
  // One extra slot holds the null terminator, so an element with no opts still gives a valid empty
  // list.
  const char** array = new const char*[names.size() + 1];
  for (size_t i = 0; i < names.size(); i++) array[i] = strDup(names[i]);
  array[names.size()] = nullptr;
  return array;
}

// Builds the parameter of element in configuration (texts copied; the
// parameter owns them from here on).
ConfigParameter* makeParam(const xml::Node& element, Configuration& configuration, const char* name,
                           const char* description, const char* descKey, bool hidden) {
  // Types are compared without regard to case, so an element named "INT" makes an IntParameter.
  const char* type = element.getName();
  char* n = strDup(name);
  // When a key is present the plain description is not copied, and the parameter gets only the
  // key.
  char* d = descKey ? nullptr : dupOrNull(description);
  char* k = dupOrNull(descKey);
  ConfigParameter* p = nullptr;
  // The generic lambda is called with either a DescKey or a char*, so each constructor call below
  // is built for both description forms and the right overload is chosen at run time by k.
  auto make = [&](auto build) {
    if (k) p = build(DescKey(k));
    else p = build(d);
  };
  if (strcasecmp(type, "string") == 0) {
    make([&](auto desc) { return new StringParameter(n, desc, "", hidden, &configuration); });
  } else if (strcasecmp(type, "bool") == 0) {
    make([&](auto desc) { return new BoolParameter(n, desc, false, hidden, &configuration); });
  } else if (strcasecmp(type, "int") == 0) {
    // A missing bound falls back to the full int range; atoi turns text that is not numeric into
    // 0.
    const char* min = element.getAttribute("min");
    const char* max = element.getAttribute("max");
    int lo = min ? atoi(min) : INT_MIN;
    int hi = max ? atoi(max) : INT_MAX;
    make([&](auto desc) { return new IntParameter(n, desc, 0, hidden, &configuration, lo, hi); });
  } else if (strcasecmp(type, "enum") == 0) {
    const char** names = optionNames(element);
    make([&](auto desc) { return new EnumParameter(n, desc, "", names, hidden, &configuration); });
  } else if (strcasecmp(type, "binary") == 0) {
    make([&](auto desc) { return new BinaryParameter(n, desc, "", 0, hidden, &configuration); });
  } else if (strcasecmp(type, "s64") == 0) {
    make([&](auto desc) { return new S64Parameter(n, desc, 0, hidden, &configuration); });
  } else {
    // For an unknown type, such as "float", the copies made above are freed before the throw,
    // since no parameter takes them.
    delete[] n;
    delete[] d;
    delete[] k;
    incompatible();
  }
  // Every constructor gets an empty or zero default; readParam then applies the element's own
  // values.
  return p;
}

// The element needs a name, a description or locDesc, and at least one value child; otherwise it
// is rejected before anything is built. The advanced attribute counts as hidden only when it
// equals "true" without regard to case.
void readParam(Configuration& configuration, const xml::Node& element, XmlConfig::Filter* filter) {
  const char* name = element.getAttribute("name");
  const char* description = element.getAttribute("description");
  const char* descKey = element.getAttribute("locDesc");
  const char* advanced = element.getAttribute("advanced");
  const char* flags = element.getAttribute("flags");
  int nValues = element.nChildNode("value");
  if (!name || (!description && !descKey) || nValues == 0) incompatible();
  bool hidden = advanced && strcasecmp(advanced, "true") == 0;
  const char* type = element.getName();
  // The filter runs before any allocation. It gets the raw description, which is null when only
  // locDesc was given, and an element it refuses is skipped without error.
  if (filter && !filter->accept(name, description, type, hidden)) return;

  ConfigParameter* p = makeParam(element, configuration, name, description, descKey, hidden);
  // Ownership of the copied texts is set before the configuration takes the parameter, so those
  // texts are freed together with it.
  p->setOwnsTexts(true);
  configuration.addOwnedParam(std::unique_ptr<ConfigParameter>(p));
  // A missing flags attribute passes null here.
  p->setFlags(flags);

  // Values are applied in document order, each at its own priority, and the highest one present
  // decides the value in force.
  int index = 0;
  for (xml::Node value = element.getChildNode("value", &index); !value.isEmpty();
       value = element.getChildNode("value", &index)) {
    const char* data = value.getAttribute("data");
    const char* priority = value.getAttribute("priority");
    // A value missing data or priority throws after the parameter was already added, so it stays
    // in the configuration.
    if (!data || !priority) incompatible();
    p->setParam(data, atoi(priority));
  }
}

}  // namespace

// The name test only looks at the first character, so "_secret" is left out unless bit
// SelectInternal of selection is set.
String XmlConfig::toXml(const Configuration& configuration, int selection, bool useLocDesc) {
  std::vector<const ConfigParameter*> params;
  for (ParameterIterator it(configuration, true); it.get(); it.next()) {
    const char* name = it.get()->getName();
    if (name[0] == '_' && !(selection & SelectInternal)) continue;
    params.push_back(it.get());
  }
  // stable_sort keeps the iteration order of names that differ only in case; "Alpha" sorts before
  // "beta" because case is ignored.
  std::stable_sort(params.begin(), params.end(), [](const ConfigParameter* a, const ConfigParameter* b) {
    return strcasecmp(a->getName(), b->getName()) < 0;
  });

  // The document is built in memory; every parameter shares one encoder for entity-encoding its
  // texts.
  rdr::MemOutStream mem;
  rdr::TextWriter out(&mem);
  out.write("<?xml version=\"1.0\"?>\n<config>\n");
  xml::EntityEncoder encoder;
  for (const ConfigParameter* p : params) writeParam(out, *p, useLocDesc, encoder);
  out.write("</config>\n");
  // The terminator is added so the released buffer can be adopted as a C string without copying.
  mem.ensureNulTerminated();
  return String::adopt(reinterpret_cast<char*>(mem.release()));
}

void XmlConfig::fromXml(Configuration& configuration, const char* text, Filter* filter) {
  // The clear runs before parsing, so even a document that fails to parse leaves the configuration
  // cleared.
  configuration.clear();
  xml::Results results;
  xml::Node top = xml::Node::parseString(text, "config", &results);
  // Any parser result other than ErrorNone becomes an exception carrying line, column and the
  // parser's text, e.g. "XML error 0:0 Error: First Tag not found".
  if (results.code != xml::ErrorNone)
    throw Exception(0, "XML error %i:%i %s", results.line, results.column,
                    xml::Node::getError(results.code));
  // Every child is read whatever its name; makeParam decides by that name whether the element is
  // usable.
  for (int i = 0; i < top.nChildNode(); i++) readParam(configuration, top.getChildNode(i), filter);
}

}  // namespace plat
