/*
 * Parses XML-like text held in memory into a tree of reference-counted NodeData records, and
 * answers queries through Node handles. parseString builds an unnamed document record and runs a
 * Parser over it. run sends each '<' to clearSection, endTag or startTag, and anything else to
 * text, while current_ tracks the open element. Each child, text and clear section is appended to
 * its parent's vectors, with a tagged entry in order that enumContents replays. Character lengths,
 * entity decoding and the encoder all read the file-wide options, so setGlobalOptions affects
 * every later parse. Codes go through record, which keeps the first warning and lets an error stop
 * the parse.
 */
#include "tqcore/base/3rdparty/xml/Parser.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "tqcore/base/plat/String.h"
#include "tqcore/base/plat/Utf8.h"

namespace xml {

// Attributes are stored in source order and duplicates are kept, so getAttribute with an index can
// step through repeated names.
struct Attr {
  plat::String name;
  plat::String value;  // null: written without "="
};

// open and close point at static delimiter strings (a clearKinds entry or the "]>" literal), so
// only text holds parsed data.
struct ClearData {
  const char* open;
  const char* close;
  plat::String text;
};

// The shared record behind Node handles. Children hold one reference each;
// the parent pointer does not.
struct NodeData {
  // One count per Node handle, plus one from the parent's children vector; releaseData deletes the
  // record when the count reaches zero.
  int refs = 0;
  plat::String name;  // null for the document node
  bool declaration = false;
  NodeData* parent = nullptr;
  std::vector<NodeData*> children;
  std::vector<Attr> attributes;
  std::vector<plat::String> texts;
  std::vector<ClearData> clears;
  // Document order of children, texts and clear sections: the kind in the
  // low 2 bits, the index in the rest.
  std::vector<int> order;
};

namespace {

// Capacity added each time a vector fills, so growth is linear: 50 entries, then 100, 150 and so
// on.
const int GrowStep = 50;

// Frees a record whose last reference went, and every child that only it
// held, without recursion (a deeply nested tree must not exhaust the stack).
void releaseData(NodeData* d) {
  // A null record, or one that other holders still reference, stops here; only the final release
  // enters the loop.
  if (!d || --d->refs > 0) return;
  std::vector<NodeData*> dead{d};
  while (!dead.empty()) {
    NodeData* n = dead.back();
    dead.pop_back();
    // A child that a Node handle still holds survives with one fewer reference.
    for (NodeData* c : n->children)
      if (--c->refs == 0) dead.push_back(c);
    delete n;
  }
}

template <typename T>
void growingPush(std::vector<T>& v, T&& item) {
  if (v.size() == v.capacity()) v.reserve(v.size() + GrowStep);
  v.push_back(std::move(item));
}

struct Options {
  int encoding = EncodingUtf8;
  bool guessWideChars = true;
  bool dropWhiteSpace = true;
  bool removeComments = true;
};
// setGlobalOptions writes this and every parse, decode and encode reads it, so a change applies
// from the next call on.
Options options;

// How many bytes the character starting with byte c takes.
int charLength(unsigned char c) {
  // A NUL counts as one byte, so callers stepping by this length stop on the terminator.
  if (c == 0) return 1;
  switch (options.encoding) {
    case EncodingUtf8:
      // UTF-8 lead bytes: 0xC0 to 0xDF start two bytes, 0xE0 to 0xEF three, 0xF0 to 0xF4 four;
      // continuation bytes and all others count as one.
      if (c >= 0xC0 && c <= 0xDF) return 2;
      if (c >= 0xE0 && c <= 0xEF) return 3;
      if (c >= 0xF0 && c <= 0xF4) return 4;
      return 1;
    case EncodingShiftJis:
      return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF) ? 2 : 1;
    case EncodingGb2312:
      return c >= 0xA1 && c <= 0xF7 ? 2 : 1;
    case EncodingBig5:
    case EncodingGbk:
      return c >= 0x81 && c <= 0xFE ? 2 : 1;
    default:
      return 1;
  }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// '?' is not a terminator, so "<?xml?>" first yields the name "?xml?", which startTag then trims.
bool endsName(char c) { return isBlank(c) || c == '/' || c == '<' || c == '=' || c == '>' || c == 0; }

// Case-insensitive; a null on either side never matches, so the unnamed document node matches no
// name.
bool sameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

struct ClearKind {
  const char* open;
  const char* close;
};
// Tried in this order at every '<', before end and start tags; strncmp is case-sensitive, so
// "<pre>" is parsed as an ordinary element.
const ClearKind clearKinds[] = {
    {"<![CDATA[", "]]>"},
    {"<!DOCTYPE", ">"},
    {"<!--", "-->"},
    {"<PRE>", "</PRE>"},
};

// Indexed by ResultCode value, so the entries must follow the enum order; getError bounds the
// index.
const char* const errorTexts[] = {
    "No error",
    "Warning: Unmatched end tag",
    "Warning: No XML tag found",
    "Error: No XML data",
    "Error: Missing start tag name",
    "Error: Missing end tag name",
    "Error: Unmatched end tag",
    "Error: Unmatched clear tag end",
    "Error: Unexpected token found",
    "Error: No elements found",
    "Error: File not found",
    "Error: First Tag not found",
    "Error: Unknown character entity",
    "Error: Character code above 255 is forbidden in MultiByte char mode.",
    "Error: unable to convert between WideChar and MultiByte chars",
    "Error: unable to open file for writing",
    "Error: cannot write into file",
    "Warning: Base64-string length is not a multiple of 4",
    "Error: Base64-string contains an illegal character",
    "Warning: Base64-string is truncated",
    "Error: Base64 decode output buffer is too small",
};

// Decodes one numeric reference body (after "&#") up to ';'. Returns the
// value, or -1 when malformed; *end points at the ';'.
long numericReference(const char* p, const char* limit, const char** end) {
  // Worked example: the body "x41;" is hex, and 4*16+1 gives 65.
  bool hex = p < limit && (*p == 'x' || *p == 'X');
  if (hex) p++;
  long value = 0;
  const char* digits = p;
  for (; p < limit && *p != ';'; p++) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (hex && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (hex && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else return -1;
    value = value * (hex ? 16 : 10) + d;
    if (value > 0x10FFFF) value = 0x110000;  // large enough to refuse, no overflow
  }
  // No digits ("&#;"), or no ';' before limit ("&#65" at the end), is malformed.
  if (p == digits || p >= limit) return -1;
  *end = p;
  return value;
}

}  // namespace

char* decodeEntities(const char* text, int length, int* code, int* errorOffset) {
  static const struct {
    const char* entity;
    char c;
  } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  *code = ErrorNone;
  std::string out;
  out.reserve(size_t(length));
  const char* p = text;
  const char* limit = text + length;
  while (p < limit) {
    if (*p != '&') {
      // Copies whole multi-byte characters, clamped at limit, so the later bytes of a character
      // are not tested for '&'.
      int n = charLength(static_cast<unsigned char>(*p));
      if (n > limit - p) n = int(limit - p);
      out.append(p, size_t(n));
      p += n;
      continue;
    }
    bool done = false;
    for (const auto& e : named) {
      size_t n = strlen(e.entity);
      // Named entities match in any case ("&AMP;", "&Gt;") and must fit inside the range with
      // their ';'.
      if (size_t(limit - p) >= n && strncasecmp(p, e.entity, n) == 0) {
        out.push_back(e.c);
        p += n;
        done = true;
        break;
      }
    }
    if (done) continue;
    const char* end = nullptr;
    long value = -1;
    // Any other form after '&' leaves value at -1, giving ErrorUnknownCharacterEntity, with the
    // offset at the '&'.
    if (limit - p >= 2 && p[1] == '#') value = numericReference(p + 2, limit, &end);
    if (value < 0 || value > 255) {
      *code = value < 0 ? ErrorUnknownCharacterEntity : ErrorCharCodeAbove255;
      if (errorOffset) *errorOffset = int(p - text);
      return nullptr;
    }
    // Worked example: 233 gives 0xC0|3 = 0xC3 and 0x80|41 = 0xA9, that code point's UTF-8 form;
    // other encodings store the value as a single byte.
    if (value >= 128 && options.encoding == EncodingUtf8) {
      out.push_back(char(0xC0 | (value >> 6)));
      out.push_back(char(0x80 | (value & 0x3F)));
    } else {
      out.push_back(char(value));
    }
    // end was set by numericReference whenever value is valid, and points at the ';'.
    p = end + 1;
  }
  // Returned as a NUL-terminated new[] array; addText passes it to plat::String::adopt or frees it
  // with delete[].
  char* result = new char[out.size() + 1];
  memcpy(result, out.data(), out.size());
  result[out.size()] = 0;
  return result;
}

class Parser {
public:
  // text must be NUL-terminated: most scans stop at len_, but the clear-section and quote searches
  // rely on the terminator.
  Parser(const char* text, NodeData* document)
      : text_(text), len_(strlen(text)), pos_(0), current_(document), document_(document) {}

  // Reads the whole text; the result code and its position are kept.
  void run();

  int code = ErrorNone;
  size_t errorPos = 0;

private:
  // Keeps the first warning; an error replaces a warning and stops.
  void record(int c, size_t position) {
    // Codes above WarningNoXmlTag are errors and always overwrite; a warning is kept only while
    // nothing is recorded, so the first warning's position wins.
    if (c > WarningNoXmlTag || code == ErrorNone) {
      code = c;
      errorPos = position;
    }
  }
  bool stopped() const { return code > WarningNoXmlTag; }

  bool clearSection();
  void endTag();
  void startTag();
  // Reads the attributes of element up to the end of its tag; returns true
  // when the element has content (it is then the current element).
  bool attributes(NodeData* element);
  void text();
  void addText(char* decoded);
  size_t nameEnd(size_t from) const {
    while (from < len_ && !endsName(text_[from])) from++;
    return from;
  }
  void skipBlanks() {
    while (pos_ < len_ && isBlank(text_[pos_])) pos_++;
  }
  // Moves up without a check; endTag closes only after making sure current_ is not the document.
  void close() { current_ = current_->parent; }

  const char* text_;
  size_t len_;
  size_t pos_;
  NodeData* current_;
  NodeData* document_;
};

void Parser::run() {
  // Every branch advances pos_ or records an error that ends the loop, so the loop always
  // progresses.
  while (pos_ < len_ && !stopped()) {
    if (text_[pos_] != '<') {
      text();
    } else if (clearSection()) {
      continue;
    } else if (pos_ + 1 < len_ && text_[pos_ + 1] == '/') {
      endTag();
    } else {
      startTag();
    }
  }
  // Elements still open at the end only warn; the tree built so far is kept.
  if (!stopped() && current_ != document_) record(WarningUnmatchedEndTag, len_);
}

bool Parser::clearSection() {
  for (const ClearKind& kind : clearKinds) {
    size_t openLen = strlen(kind.open);
    if (len_ - pos_ < openLen || strncmp(text_ + pos_, kind.open, openLen) != 0) continue;
    const char* body = text_ + pos_ + openLen;
    const char* close = kind.close;
    if (strcmp(kind.open, "<!DOCTYPE") == 0) {
      // An internal subset (a "<" before the first ">") ends with "]>".
      const char* gt = strchr(body, '>');
      const char* lt = strchr(body, '<');
      if (lt && (!gt || lt < gt)) close = "]>";
    }
    // For "<!DOCTYPE x [<!ENTITY e \"v\">]>", a '<' comes before the first '>', so the search
    // looks for "]>".
    const char* end = strstr(body, close);
    if (!end) {
      record(ErrorUnmatchedClearTag, pos_);
      return true;
    }
    // The order entry is pushed first, so its index, clears.size(), names the slot the clear is
    // about to take.
    growingPush(current_->order, int(current_->clears.size() << 2 | KindClear));
    growingPush(current_->clears, ClearData{kind.open, close, plat::String(body, int(end - body))});
    // Resumes after the closing delimiter, whose length depends on which one was chosen.
    pos_ = size_t(end - text_) + strlen(close);
    return true;
  }
  return false;
}

void Parser::endTag() {
  size_t tagPos = pos_;
  pos_ += 2;
  size_t end = nameEnd(pos_);
  if (end == pos_) {
    record(ErrorMissingEndTagName, tagPos);
    return;
  }
  std::string name(text_ + pos_, end - pos_);
  pos_ = end;
  skipBlanks();
  // Only blanks may stand between the end tag's name and its '>'.
  if (pos_ >= len_ || text_[pos_] != '>') {
    record(ErrorUnexpectedToken, pos_);
    return;
  }
  pos_++;
  // At top level there is no element for the end tag to close.
  if (current_ == document_) {
    record(ErrorUnmatchedEndTag, tagPos);
    return;
  }
  if (sameName(current_->name.get(), name.c_str())) {
    close();
    return;
  }
  // A mismatched end tag closes the current element, then every enclosing
  // one up to the one it names.
  record(WarningUnmatchedEndTag, tagPos);
  // For "<a>\n<b></a>": b is current, the warning is kept, b closes, then a matches and closes
  // too.
  close();
  while (current_ != document_) {
    bool match = sameName(current_->name.get(), name.c_str());
    close();
    if (match) return;
  }
  // No enclosing element had the name: all were closed up to the document, and this error replaces
  // the warning.
  record(ErrorUnmatchedEndTag, tagPos);
}

void Parser::startTag() {
  size_t tagPos = pos_;
  pos_++;
  size_t end = nameEnd(pos_);
  if (end == pos_) {
    record(ErrorMissingTagName, tagPos);
    return;
  }
  // The single reference belongs to the parent's children vector; the parent pointer adds none.
  NodeData* element = new NodeData;
  element->refs = 1;
  element->parent = current_;
  element->declaration = text_[pos_] == '?';
  size_t nameLen = end - pos_;
  // "<?xml?>": the closing question mark is not part of the name.
  if (element->declaration && nameLen > 1 && text_[end - 1] == '?' && end < len_ && text_[end] == '>') {
    nameLen--;
    end--;
  }
  element->name.assign(text_ + pos_, int(nameLen));
  // As in clearSection, the order entry takes children.size() before the push.
  growingPush(current_->order, int(current_->children.size() << 2 | KindElement));
  growingPush(current_->children, std::move(element));
  pos_ = end;
  // Only an element whose tag ended with '>' (or whose text ran out) becomes current; "/>", "?>"
  // and attribute errors leave it closed.
  if (attributes(current_->children.back())) current_ = current_->children.back();
}

bool Parser::attributes(NodeData* element) {
  for (;;) {
    skipBlanks();
    if (pos_ >= len_) {
      // The text ends inside the tag: the element stays open.
      return true;
    }
    char c = text_[pos_];
    if (c == '>') {
      pos_++;
      return true;
    }
    // "?>" ends only a declaration; on an ordinary element '?' goes on to attribute-name parsing.
    if ((c == '/' || (c == '?' && element->declaration)) && pos_ + 1 < len_ && text_[pos_ + 1] == '>') {
      pos_ += 2;
      return false;
    }
    size_t end = nameEnd(pos_);
    if (end == pos_) {
      record(ErrorUnexpectedToken, pos_);
      return false;
    }
    Attr attr;
    attr.name.assign(text_ + pos_, int(end - pos_));
    pos_ = end;
    skipBlanks();
    if (pos_ < len_ && text_[pos_] == '=') {
      pos_++;
      skipBlanks();
      size_t start = pos_, stop;
      if (pos_ < len_ && (text_[pos_] == '"' || text_[pos_] == '\'')) {
        // The closing quote is searched up to the terminator; the value excludes both quotes and
        // may hold '>' or blanks.
        const char* q = strchr(text_ + pos_ + 1, text_[pos_]);
        if (!q) {
          record(ErrorUnexpectedToken, pos_);
          return false;
        }
        start = pos_ + 1;
        stop = size_t(q - text_);
        pos_ = stop + 1;
      } else {
        // An unquoted value stops at a blank, '>' or "/>", so b=plain/> gives "plain".
        while (pos_ < len_ && !isBlank(text_[pos_]) && text_[pos_] != '>' &&
               !(text_[pos_] == '/' && pos_ + 1 < len_ && text_[pos_ + 1] == '>'))
          pos_++;
        stop = pos_;
      }
      int c2 = ErrorNone, offset = 0;
      char* value = decodeEntities(text_ + start, int(stop - start), &c2, &offset);
      if (!value) {
        // The decode offset is relative to the value, so start is added: in <a b="&#x100;"/> the
        // error sits at byte 6, which is column 7.
        record(c2, start + size_t(offset));
        return false;
      }
      attr.value.reset(value);
    }
    growingPush(element->attributes, std::move(attr));
  }
}

void Parser::text() {
  size_t start = pos_;
  while (pos_ < len_ && text_[pos_] != '<') {
    // Steps whole characters, so the later bytes of a multi-byte character are not tested for '<';
    // a step may pass len_, hence the clamp below.
    int n = charLength(static_cast<unsigned char>(text_[pos_]));
    pos_ += size_t(n);
  }
  if (pos_ > len_) pos_ = len_;
  size_t end = pos_;
  // Trimming drops a text made only of blanks; with dropWhiteSpace off, such a text is kept as it
  // stands.
  if (options.dropWhiteSpace) {
    while (start < end && isBlank(text_[start])) start++;
    while (end > start && isBlank(text_[end - 1])) end--;
    if (start == end) return;
  }
  int c = ErrorNone, offset = 0;
  char* decoded = decodeEntities(text_ + start, int(end - start), &c, &offset);
  if (!decoded) {
    record(c, start + size_t(offset));
    return;
  }
  addText(decoded);
}

void Parser::addText(char* decoded) {
  std::vector<int>& order = current_->order;
  size_t n = order.size();
  // For "three<!--c-->four", order ends with a text and a comment, so the comment is removed and
  // "four" is appended to "three".
  if (options.removeComments && n >= 2 && (order[n - 2] & 3) == KindText &&
      (order[n - 1] & 3) == KindClear && strcmp(current_->clears.back().open, "<!--") == 0) {
    // A comment between two texts goes; the texts join.
    current_->clears.pop_back();
    order.pop_back();
    // After the clear's entry is popped, the last entry is the earlier text, whose index is entry
    // >> 2.
    plat::String& previous = current_->texts[size_t(order.back() >> 2)];
    std::string joined = std::string(previous.str()) + decoded;
    delete[] decoded;
    previous.assign(joined.c_str());
    return;
  }
  growingPush(order, int(current_->texts.size() << 2 | KindText));
  growingPush(current_->texts, plat::String::adopt(decoded));
}

Node::Node(NodeData* d) : d_(d) {
  if (d_) d_->refs++;
}

Node::Node(const Node& other) : d_(other.d_) {
  if (d_) d_->refs++;
}

// The incoming count rises before the old one drops, so assigning a handle to itself never frees
// its record.
Node& Node::operator=(const Node& other) {
  if (other.d_) other.d_->refs++;
  releaseData(d_);
  d_ = other.d_;
  return *this;
}

Node::~Node() { releaseData(d_); }

Node Node::parseString(const char* text, const char* topTag, Results* results) {
  Results local;
  Results& r = results ? *results : local;
  // The caller's Results are reset, so a reused struct carries no old line or column.
  r = Results();
  if (!text) {
    r.code = ErrorNoElements;
    return Node();
  }
  Node document(new NodeData);
  Parser parser(text, document.d_);
  parser.run();
  r.code = parser.code;
  size_t position = parser.errorPos;

  Node result = document;
  NodeData* d = document.d_;
  // A lone element is returned directly; any sibling, such as a declaration or a DOCTYPE, keeps
  // the unnamed document as the result.
  if (d->children.size() == 1 && d->texts.empty() && d->clears.empty() && d->attributes.empty()) {
    result = Node(d->children[0]);
  } else if (d->children.empty()) {
    r.code = WarningNoXmlTag;
    if (parser.code == ErrorNone) position = strlen(text);
  }
  // Errors drop the tree; warnings keep it.
  if (r.code > WarningNoXmlTag) result = Node();

  // Only the result and its direct children are checked; on failure line and column stay 0.
  if (topTag && *topTag && !sameName(result.getName(), topTag)) {
    Node child = result.isEmpty() ? Node() : result.getChildNode(topTag);
    if (child.isEmpty()) {
      r.code = ErrorFirstTagNotFound;
      r.line = r.column = 0;
      return Node();
    }
    result = child;
  }
  if (r.code != ErrorNone) {
    // Lines and columns count characters from 1.
    r.line = r.column = 1;
    // Counts characters with charLength: in "<a>\xc3\xa9\xc3\xa9&bad;" two two-byte characters
    // come before the '&' at byte 7, so it is column 6.
    for (size_t i = 0; i < position && text[i];) {
      if (text[i] == '\n') {
        r.line++;
        r.column = 1;
        i++;
      } else {
        r.column++;
        i += size_t(charLength(static_cast<unsigned char>(text[i])));
      }
    }
  }
  return result;
}

const char* Node::getName() const { return d_ ? d_->name.get() : nullptr; }
bool Node::isDeclaration() const { return d_ && d_->declaration; }

int Node::nChildNode() const { return d_ ? int(d_->children.size()) : 0; }

Node Node::getChildNode(int i) const {
  if (!d_ || i < 0 || i >= int(d_->children.size())) return Node();
  return Node(d_->children[size_t(i)]);
}

Node Node::getChildNode(const char* name, int* index) const {
  if (!d_) return Node();
  // A negative or past-the-end *index finds nothing; after a match *index is one past it, so the
  // next call resumes there.
  for (int i = index ? *index : 0; i >= 0 && i < int(d_->children.size()); i++) {
    if (sameName(d_->children[size_t(i)]->name.get(), name)) {
      if (index) *index = i + 1;
      return Node(d_->children[size_t(i)]);
    }
  }
  return Node();
}

int Node::nChildNode(const char* name) const {
  int n = 0;
  if (d_)
    for (NodeData* c : d_->children)
      if (sameName(c->name.get(), name)) n++;
  return n;
}

int Node::nAttribute() const { return d_ ? int(d_->attributes.size()) : 0; }

const char* Node::getAttribute(const char* name, int* index) const {
  if (!d_) return nullptr;
  // Same resumable scan as getChildNode; an attribute written without '=' returns null just like
  // no match, and isAttributeSet tells the two apart.
  for (int i = index ? *index : 0; i >= 0 && i < int(d_->attributes.size()); i++) {
    const Attr& a = d_->attributes[size_t(i)];
    if (sameName(a.name.get(), name)) {
      if (index) *index = i + 1;
      return a.value.get();
    }
  }
  return nullptr;
}

bool Node::isAttributeSet(const char* name) const {
  if (d_)
    for (const Attr& a : d_->attributes)
      if (sameName(a.name.get(), name)) return true;
  return false;
}

const char* Node::getAttributeName(int i) const {
  return d_ && i >= 0 && i < int(d_->attributes.size()) ? d_->attributes[size_t(i)].name.get() : nullptr;
}

const char* Node::getAttributeValue(int i) const {
  return d_ && i >= 0 && i < int(d_->attributes.size()) ? d_->attributes[size_t(i)].value.get() : nullptr;
}

int Node::nText() const { return d_ ? int(d_->texts.size()) : 0; }

const char* Node::getText(int i) const {
  return d_ && i >= 0 && i < int(d_->texts.size()) ? d_->texts[size_t(i)].str() : nullptr;
}

int Node::nClear() const { return d_ ? int(d_->clears.size()) : 0; }

Clear Node::getClear(int i) const {
  if (!d_ || i < 0 || i >= int(d_->clears.size())) return Clear{nullptr, nullptr, nullptr};
  const ClearData& c = d_->clears[size_t(i)];
  return Clear{c.open, c.close, c.text.str()};
}

int Node::nElement() const {
  // The attributes first, then one order entry per child, text and clear section.
  return d_ ? int(d_->attributes.size() + d_->order.size()) : 0;
}

Contents Node::enumContents(int i) const {
  Contents item;
  if (!d_ || i < 0 || i >= nElement()) return item;
  if (i < int(d_->attributes.size())) {
    item.kind = KindAttribute;
    item.name = d_->attributes[size_t(i)].name.get();
    item.value = d_->attributes[size_t(i)].value.get();
    return item;
  }
  // Worked example: an entry of 10 is 2 << 2 | KindText, the third text.
  int entry = d_->order[size_t(i) - d_->attributes.size()];
  int index = entry >> 2;
  item.kind = ContentsKind(entry & 3);
  if (item.kind == KindElement) item.child = getChildNode(index);
  else if (item.kind == KindText) item.value = getText(index);
  else item.clear = getClear(index);
  return item;
}

const char* Node::getError(int code) {
  // Bounds the table index; any code outside 0 to 20 gets "Unknown".
  if (code < 0 || code > ErrorBase64DecodeBufferTooSmall) return "Unknown";
  return errorTexts[code];
}

bool Node::setGlobalOptions(int encoding, bool guessWideChars, bool dropWhiteSpace,
                            bool removeCommentsInMiddleOfText) {
  // The three flags change even when the encoding is refused below.
  options.guessWideChars = guessWideChars;
  options.dropWhiteSpace = dropWhiteSpace;
  options.removeComments = removeCommentsInMiddleOfText;
  if (encoding < EncodingUtf8 || encoding > EncodingGbk) return false;
  options.encoding = encoding;
  return true;
}

const char* EntityEncoder::encode(const char* text) {
  plat::String valid;
  // Malformed input is first replaced by a repaired copy, which the loop then reads instead.
  if (text && !plat::isValidUtf8(text)) {
    valid = plat::makeValidUtf8(text);
    text = valid.str();
  }
  std::string out;
  for (const char* p = text ? text : ""; *p;) {
    switch (*p) {
      case '&': out += "&amp;"; p++; continue;
      case '<': out += "&lt;"; p++; continue;
      case '>': out += "&gt;"; p++; continue;
      case '"': out += "&quot;"; p++; continue;
      case '\'': out += "&apos;"; p++; continue;
      default: break;
    }
    // Copies one whole character; strnlen stops at a NUL, so a sequence cut short at the end is
    // not read past the terminator.
    int n = charLength(static_cast<unsigned char>(*p));
    int avail = int(strnlen(p, size_t(n)));
    out.append(p, size_t(avail));
    p += avail;
  }
  // The buffer only grows and a shorter result reuses it, which is why the pointer holds only
  // until the next call.
  if (size_ < out.size() + 1) {
    release();
    size_ = out.size() + 1;
    buf_ = new char[size_];
  }
  memcpy(buf_, out.c_str(), out.size() + 1);
  return buf_;
}

void EntityEncoder::release() {
  delete[] buf_;
  buf_ = nullptr;
  size_ = 0;
}

}  // namespace xml
