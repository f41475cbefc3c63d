/*
 * Turns BED values into indented, readable text. Each value kind's toText writes into the
 * BedWriter's stream. Maps and sequences use Level to indent their items by two spaces and count
 * one more level of nesting, and restore both on exit. A map passes each key to its value as a
 * hint, so opaque bytes under "any/ip-address" get an address note. Bytes under
 * "any/application-data" are decoded as a document and shown as "# " lines, starting from the
 * writer's current nesting so one depth limit spans all nested documents. documentText decodes and
 * renders, turning any plat::Exception into a failure text.
 */
#include "libs/hosted/BedText.h"

#include <cinttypes>
#include <cstring>
#include <ctime>

#include "libs/hosted/BedReader.h"
#include "libs/hosted/BedWriter.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/Base64.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Time.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/base/rdr/MemOutStream.h"
#include "tqcore/base/rdr/TextWriter.h"

namespace hosted {

namespace {

// Raises the indent and the nesting for one composite and restores both on
// every way out.
class Level {
public:
  // The destructor also runs when a nested toText throws, so the indent and nesting are right
  // again for the caller's later lines.
  explicit Level(BedWriter& writer) : writer_(writer), indent_(writer.indent()), nesting_(writer.nesting()) {
    writer.setIndent(indent_ + 2);
    writer.setNesting(nesting_ + 1);
  }
  ~Level() {
    writer_.setIndent(indent_);
    writer_.setNesting(nesting_);
  }

private:
  BedWriter& writer_;
  int indent_;
  int nesting_;
};

void writeQuoted(rdr::TextWriter& out, const char* text) {
  out.write("\"", 1);
  const char* p = text ? text : "";
  while (*p) {
    // A byte of 0x80 or more starts a multi-byte UTF-8 sequence. A negative decode result ends the
    // text early: "ab\xC3(cd" shows as "ab".
    unsigned char lead = static_cast<unsigned char>(*p++);
    int32_t c = lead;
    if (lead >= 0x80) {
      c = plat::utf8DecodeTail(lead, p, strlen(p));
      if (c < 0) break;
    }
    switch (c) {
      case 9: out.write("\\t", 2); break;
      case 10: out.write("\\n", 2); break;
      case 13: out.write("\\r", 2); break;
      case 34: out.write("\\\"", 2); break;
      case 92: out.write("\\\\", 2); break;
      default:
        if (c < 32 || c > 126)
          out.format("\\u%04X", unsigned(c));
        else
          out.writeChar(c);
    }
  }
  out.write("\"", 1);
}

// The items of a sequence or unknown composite, each on its own line,
// then the closing bracket one level out.
void writeItems(BedWriter& writer, rdr::TextWriter& out, const std::vector<BedPtr>& items) {
  for (const BedPtr& item : items) {
    if (!item) throw PLAT_ASSERTION("item");
    // Items sit at the indent the caller's Level already raised. The closing bracket goes two
    // columns left, under the opening line.
    out.format("\n%*s", writer.indent(), "");
    item->toText(writer, nullptr);
  }
  out.format("\n%*s]", writer.indent() - 2, "");
}

void writeAddress(rdr::TextWriter& out, const plat::MBuf<unsigned char>& b) {
  if (b.length() == 16) {
    out.write(" # ", 3);
    // Each pair of bytes becomes one group in lower-case hex without leading zeros and with no run
    // compression, for example 2001:db8:0:0:0:0:0:1. Other lengths get no note.
    for (int i = 0; i < 16; i += 2) out.format(i ? ":%x" : "%x", unsigned(b[i] << 8 | b[i + 1]));
  } else if (b.length() == 4) {
    out.format(" # %d.%d.%d.%d", b[0], b[1], b[2], b[3]);
  }
}

}  // namespace

void BedInt::toText(BedWriter& writer, const char*) const {
  rdr::TextWriter(writer.out()).format("%lld", static_cast<long long>(value_));
}

void BedBool::toText(BedWriter& writer, const char*) const {
  rdr::TextWriter(writer.out()).write(value_ ? "@TRUE" : "@FALSE");
}

void BedTime::toText(BedWriter& writer, const char*) const {
  struct tm tm;
  // Always shown as UTC with "+00:00", with the milliseconds taken from the ticks separately, so
  // 60000 extra ticks print as ".006".
  plat::timeToTmUtc(tm, ticks_);
  plat::DString text;
  plat::formatTime(text, "@date-time(%Y-%m-%dT%H:%M:%S", tm);
  text.appendf(".%03d+00:00)", millisecondOf(ticks_));
  rdr::TextWriter(writer.out()).write(text.str(), text.length());
}

void BedString::toText(BedWriter& writer, const char*) const {
  rdr::TextWriter out(writer.out());
  writeQuoted(out, text_);
}

void BedOpaque::toText(BedWriter& writer, const char* hint) const {
  rdr::TextWriter out(writer.out());
  plat::String base64 = plat::base64Encode(bytes_.data(), bytes_.length());
  out.format("@binary(%s)", base64.str());
  // The hint is the key of the enclosing map entry. Sequence items and the root get null, so they
  // show only the base64.
  if (!hint) return;
  if (strcmp(hint, "any/ip-address") == 0) {
    writeAddress(out, bytes_);
  } else if (strcmp(hint, "any/application-data") == 0) {
    // Every line of the nested text is moved under the value, two columns deeper, after "# ". The
    // first line gets the prefix directly, and each newline inside is replaced by it.
    plat::DString prefix("\n%*s  # ", writer.indent(), "");
    plat::String nested =
        BedText::documentText(bytes_.data(), bytes_.length(), bedContentType, writer.nesting());
    plat::DString shown;
    shown.appendReplace(nested.str(), "\n", prefix.str());
    out.format("%s%s", prefix.str(), shown.str());
  }
}

void BedMap::toText(BedWriter& writer, const char*) const {
  rdr::TextWriter out(writer.out());
  Level level(writer);
  out.write("{", 1);
  for (const Entry& entry : entries_) {
    if (!entry.value) throw PLAT_ASSERTION("entry.value");
    out.format("\n%*s", writer.indent(), "");
    writeQuoted(out, entry.key.get());
    out.write(" ", 1);
    // The key goes along as the hint for opaque values.
    entry.value->toText(writer, entry.key.get());
  }
  out.format("\n%*s}", writer.indent() - 2, "");
}

void BedSeq::toText(BedWriter& writer, const char*) const {
  rdr::TextWriter out(writer.out());
  Level level(writer);
  out.write("[", 1);
  writeItems(writer, out, items_);
}

void BedUnknown::toText(BedWriter& writer, const char*) const {
  rdr::TextWriter out(writer.out());
  if (type_ < 0) {
    plat::String base64 = plat::base64Encode(raw_.data(), raw_.length());
    out.format("@unknown(%s)", base64.str());
    return;
  }
  Level level(writer);
  // The type number follows the opening bracket, and items follow as in a sequence.
  out.format("@unknown[%d", type_);
  writeItems(writer, out, items_);
}

namespace {

plat::String render(const BedValue& value, int depth) {
  rdr::MemOutStream stream;
  BedWriter writer(&stream);
  writer.setNesting(depth);
  // The writer starts at depth, so the nesting count carries on from an enclosing document.
  value.toText(writer, nullptr);
  plat::DString text;
  stream.releaseIntoDString(text);
  return plat::String::adopt(text.release());
}

}  // namespace

plat::String BedText::documentText(const void* data, int length, const char* contentType, int depth) {
  try {
    BedReader reader(data, length);
    reader.setNesting(depth);
    BedPtr root = reader.read(contentType, true);
    return render(*root, depth);
  } catch (const plat::Exception& e) {
    return plat::String::format("<not BED-encoded data: %s>", e.str());
  }
}

BedText::BedText(const void* data, int length, const char* contentType)
    : text_(documentText(data, length, contentType, 0)) {}

BedText::BedText(const BedValue& value) : text_(render(value, 0)) {}

}  // namespace hosted
