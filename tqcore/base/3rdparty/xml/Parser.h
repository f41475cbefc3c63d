// A forgiving DOM parser for XML text held in memory (version "v2.43"): it
// reads a whole document into a tree of reference-counted nodes and reports
// a result code with a line and a column instead of throwing. The XML
// configuration files and the markup reader use it, together with its
// entity encoder; the markup reader walks a node's contents in document
// order.
//
// The parse options are process-wide and not locked: no two parses may run
// at the same time (every parse in the system runs on the main thread).
#pragma once

#include <cstddef>

namespace xml {

const char* const Version = "v2.43";

// Result codes of a parse or an entity decoding; getError gives the texts.
enum ResultCode {
  ErrorNone = 0,
  WarningUnmatchedEndTag = 1,
  WarningNoXmlTag = 2,
  ErrorNoXmlData = 3,
  ErrorMissingTagName = 4,
  ErrorMissingEndTagName = 5,
  ErrorUnmatchedEndTag = 6,
  ErrorUnmatchedClearTag = 7,
  ErrorUnexpectedToken = 8,
  ErrorNoElements = 9,
  ErrorFileNotFound = 10,
  ErrorFirstTagNotFound = 11,
  ErrorUnknownCharacterEntity = 12,
  ErrorCharCodeAbove255 = 13,
  ErrorCharConversion = 14,
  ErrorCannotOpenWriteFile = 15,
  ErrorCannotWriteFile = 16,
  WarningBase64DataSizeIsNotMultipleOf4 = 17,
  ErrorBase64DecodeIllegalCharacter = 18,
  WarningBase64DecodeTruncatedData = 19,
  ErrorBase64DecodeBufferTooSmall = 20,
};

// Character encodings, for the length table that keeps multi-byte
// characters whole.
enum Encoding {
  EncodingUtf8 = 1,
  EncodingSingleByte = 2,
  EncodingShiftJis = 3,
  EncodingGb2312 = 4,
  EncodingBig5 = 5,
  EncodingGbk = 6,
};

// Where a parse stopped: code, and line and column counted from 1 (0 and 0
// for ErrorNoElements and ErrorFirstTagNotFound).
struct Results {
  int code = ErrorNone;
  int line = 0;
  int column = 0;
};

// The kinds of a contents item.
enum ContentsKind {
  KindElement = 0,
  KindAttribute = 1,
  KindText = 2,
  KindClear = 3,
  KindNone = 4,
};

class Node;
struct NodeData;

// A clear section: its verbatim text with the delimiters it was found with
// ("<![CDATA[" and "]]>", "<!DOCTYPE" and ">" or "]>", "<!--" and "-->",
// "<PRE>" and "</PRE>").
struct Clear {
  const char* openTag;
  const char* closeTag;
  const char* text;
};

// A handle to a shared node record: copies share the record, which is freed
// with its last handle. An empty handle stands for "no node".
class Node {
public:
  Node() : d_(nullptr) {}
  Node(const Node& other);
  Node& operator=(const Node& other);
  ~Node();

  // Parses text into a tree. A null text gives ErrorNoElements. When the
  // document holds exactly one element and nothing else, that element is
  // the result, else the unnamed document node. With topTag (not empty) the
  // result must be named topTag (any case) or have a direct child of that
  // name, which is then the result; else ErrorFirstTagNotFound. A code
  // above WarningNoXmlTag gives an empty handle.
  //   parseString("<?xml version=\"1.0\"?><config/>", "config") gives config.
  static Node parseString(const char* text, const char* topTag = nullptr,
                          Results* results = nullptr);

  bool isEmpty() const { return d_ == nullptr; }
  // The element name; null for the document node and an empty handle.
  const char* getName() const;
  // Whether the element is a declaration (its name begins with "?").
  bool isDeclaration() const;

  // Child elements: count, by number (empty when out of range), by name
  // (any case) starting at *index (0 without it), which then moves past
  // the match so that repeated calls enumerate them.
  int nChildNode() const;
  Node getChildNode(int i) const;
  Node getChildNode(const char* name, int* index = nullptr) const;
  int nChildNode(const char* name) const;

  // Attributes: the value of the first (from *index on) of that name, null
  // when absent or written without "="; whether one is present at all.
  int nAttribute() const;
  const char* getAttribute(const char* name, int* index = nullptr) const;
  bool isAttributeSet(const char* name) const;
  const char* getAttributeName(int i) const;
  const char* getAttributeValue(int i) const;

  int nText() const;
  const char* getText(int i = 0) const;
  int nClear() const;
  Clear getClear(int i = 0) const;

  // The contents in document order: the attributes first, then child
  // elements, texts and clear sections as they stood in the text.
  int nElement() const;
  struct Contents enumContents(int i) const;

  // The text of a result code; "Unknown" outside 0 to 20.
  static const char* getError(int code);
  // Sets the process-wide options. An encoding outside 1 to 6 changes only
  // the three flags and returns false. Defaults: UTF-8, all flags on.
  static bool setGlobalOptions(int encoding = EncodingUtf8, bool guessWideChars = true,
                               bool dropWhiteSpace = true, bool removeCommentsInMiddleOfText = true);

private:
  friend class Parser;
  explicit Node(NodeData* d);

  NodeData* d_;
};

// One item of Node::enumContents.
struct Contents {
  ContentsKind kind = KindNone;
  Node child;
  const char* name = nullptr;   // attribute
  const char* value = nullptr;  // attribute value, or text
  Clear clear = {nullptr, nullptr, nullptr};
};

// Decodes the five named entities (any case) and numeric references of the
// first length bytes of text into a new[] text. A numeric reference of 128
// to 255 becomes that code point's UTF-8 bytes in UTF-8 mode, its byte
// otherwise; 256 and above give ErrorCharCodeAbove255, any other "&" form
// ErrorUnknownCharacterEntity. On error, null, *code set and *errorOffset
// (when given) at the "&". decodeEntities("&#65;&AMP;", 10, &c) gives "A&".
char* decodeEntities(const char* text, int length, int* code, int* errorOffset = nullptr);

// Encodes "&", "<", ">", the double quote and the apostrophe as entities,
// after replacing each malformed UTF-8 sequence by U+FFFD. The result stays
// in the encoder's buffer, reused by the next call.
class EntityEncoder {
public:
  EntityEncoder() : buf_(nullptr), size_(0) {}
  ~EntityEncoder() { release(); }
  EntityEncoder(const EntityEncoder&) = delete;
  EntityEncoder& operator=(const EntityEncoder&) = delete;

  // The encoded text (null gives ""), valid until the next call.
  const char* encode(const char* text);
  void release();

private:
  char* buf_;
  size_t size_;
};

}  // namespace xml
