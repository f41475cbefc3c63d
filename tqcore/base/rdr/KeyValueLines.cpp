// Key=value line files over the byte streams.
#include "tqcore/base/rdr/KeyValueLines.h"

#include <cstring>

#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/rdr/InStream.h"
#include "tqcore/base/rdr/OutStream.h"

namespace plat {

namespace {

// Undoes "\n", "\r" and "\\" in place; other pairs stay as they are.
void unescapeInPlace(char* s) {
  char* w = s;
  for (const char* r = s; *r;) {
    if (r[0] == '\\' && (r[1] == 'n' || r[1] == 'r' || r[1] == '\\')) {
      *w++ = r[1] == 'n' ? '\n' : r[1] == 'r' ? '\r' : '\\';
      r += 2;
    } else {
      *w++ = *r++;
    }
  }
  *w = 0;
}

void appendEscaped(DString& out, const char* text) {
  for (const char* p = text; *p; ++p) {
    const char* run = p;
    while (*p && *p != '\n' && *p != '\r' && *p != '\\') ++p;
    out.append(run, int(p - run));
    if (!*p) break;
    out.append(*p == '\n' ? "\\n" : *p == '\r' ? "\\r" : "\\\\");
  }
}

// The reader cuts a line at its first '=', so a key holding one would read
// back as another entry.
void checkKey(const char* key) {
  if (strchr(key, '=')) throw Exception("Key=value lines: key holds '='");
}

// Whether the map lacks key or holds another value for it.
bool entryDiffers(const KeyValueMap& map, const char* key, const char* value) {
  auto it = map.find(key);
  return it == map.end() || strCmp(it->second.get(), value) != 0;
}

// Reads entries until the stream or message ends, handing each to use.
template <typename Use>
void forEachLine(rdr::InStream& stream, Use use) {
  for (;;) {
    String line;
    const char* value;
    try {
      value = readKeyValueLine(stream, line);
    } catch (const rdr::EndOfStream&) {
      return;
    } catch (const rdr::EndOfMsg&) {
      return;
    }
    use(line.str(), value);
  }
}

}  // namespace

const char* readKeyValueLine(rdr::InStream& stream, String& line) {
  DString raw;
  stream.readLine(raw, 0, nullptr, true);
  line.assign(raw.str(), raw.length());
  char* text = line.get();
  strTrimLeft(text);
  strTrimRight(text);
  unescapeInPlace(text);
  char* eq = strchr(text, '=');
  if (!eq) return nullptr;
  *eq = 0;
  return eq + 1;
}

void readConfigLines(rdr::InStream& stream, Configuration& configuration, int priority) {
  forEachLine(stream, [&](const char* key, const char* value) {
    configuration.set(key, value, priority);
  });
}

void readKeyValueLines(rdr::InStream& stream, KeyValueMap& map, const KeyValueHandlers* handlers) {
  forEachLine(stream, [&](const char* key, const char* value) {
    if (handlers) {
      auto handler = handlers->find(key);
      if (handler != handlers->end() && handler->second) {
        handler->second->expand(key, value, map);
        return;
      }
    }
    if (entryDiffers(map, key, value)) map[key] = String(value);
  });
}

void writeKeyValueLine(rdr::OutStream& stream, const char* key, const char* value) {
  checkKey(key);
  DString text;
  // Reading undoes the escapes on the whole line, key included, so a key
  // holding a line break must be escaped too or a rewrite would split it.
  appendEscaped(text, key);
  if (value) {
    text.append("=");
    appendEscaped(text, value);
  }
  text.append("\n");
  stream.writeBytes(text.str(), text.length());
}

void writeKeyValueLines(rdr::OutStream& stream, const KeyValueMap& map) {
  // Nothing is written when any key cannot be.
  for (const auto& entry : map) checkKey(entry.first.c_str());
  for (const auto& entry : map) writeKeyValueLine(stream, entry.first.c_str(), entry.second.get());
}

String escapeLineBreaks(const char* text) {
  if (!text) return String();
  DString out;
  appendEscaped(out, text);
  return String::adopt(out.release());
}

int collectChangedValues(const Configuration& configuration, const Configuration& reference,
                         KeyValueMap& map) {
  int changed = 0;
  for (ParameterIterator it(configuration, true); it.get(); it.next()) {
    const ConfigParameter* p = it.get();
    const ConfigParameter* q = reference.findParam(p->getName(), true);
    if (!q) continue;
    String value = p->getValueStr();
    if (strCmp(value.get(), q->getValueStr().get()) == 0) continue;
    if (!entryDiffers(map, p->getName(), value.get())) continue;
    map[p->getName()] = std::move(value);
    ++changed;
  }
  return changed;
}

}  // namespace plat
