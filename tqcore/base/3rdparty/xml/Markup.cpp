/*
 * Turns the HTML-subset markup into paragraphs of styled runs, and writes such markup from plain
 * text and styles. ParserHtml wraps the text in a body element and has the XML parser build a
 * tree. A Walker then descends that tree, mapping tags and style attributes onto Style values and
 * cutting paragraphs at each div. Parser::parse replays the finished list to a Handler, so a
 * failure partway reports nothing. The writers entity-encode text and emit span, div and a tags
 * whose style attributes Style::css renders in the units applyStyle reads back, so a size of 180
 * becomes 150% and parses to 180 again.
 */
#include "tqcore/base/3rdparty/xml/Markup.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tqcore/base/3rdparty/xml/Parser.h"
#include "tqcore/base/os/Url.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogSrc.h"

namespace plat {

namespace {

LogSrc& markupLog() {
  static LogSrc src("MarkupParser");
  return src;
}
// Calling markupLog here creates the log source during static initialization rather than at the
// first invalid markup.
LogSrc& forceMarkupLog = markupLog();

// Rounds value / divisor to the nearest integer, halves away from zero.
int roundedDiv(long long value, long long divisor) {
  // Half the divisor is added with the sign of value before the truncating division: 5 / 2 gives
  // (5+1)/2 = 3, and -5 / 2 gives (-5-1)/2 = -3.
  long long half = divisor / 2;
  return int((value + (value >= 0 ? half : -half)) / divisor);
}

// The decimal integer text begins with, when it fits 32 bits; end receives
// where it stopped.
bool leadingInt(const char* text, int& value, const char** end = nullptr) {
  // strtol skips leading white space and stops at the first non-digit, so "150%" gives 150 with
  // end at the '%'. Text without digits, or a value outside int's range, fails and leaves value
  // and end unchanged.
  if (!text) return false;
  char* stop = nullptr;
  errno = 0;
  long v = strtol(text, &stop, 10);
  if (stop == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = int(v);
  if (end) *end = stop;
  return true;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool contains(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// Applies the properties of a style attribute to style; for a div, also the
// alignment and paddings of its paragraph.
void applyStyle(const char* css, Markup::Style& style, Markup::Paragraph* div) {
  if (!css) return;
  std::string all(css);
  size_t start = 0;
  // Splits at ';' into "name:value" items. After the last item, start becomes size()+1, which ends
  // the loop; a trailing ';' yields one empty item, which is skipped for lacking a colon.
  while (start <= all.size()) {
    size_t semi = all.find(';', start);
    std::string item = all.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    start = semi == std::string::npos ? all.size() + 1 : semi + 1;
    size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    std::string name = trimmed(item.substr(0, colon));
    std::string value = trimmed(item.substr(colon + 1));
    int number = 0;
    const char* end = nullptr;
    // Names are matched by substring in this order, and the first match wins; the paragraph
    // properties apply only when div is given. A text-align value other than right, center or
    // justify, such as "left", leaves the alignment as it was.
    if (div && contains(name, "text-align")) {
      if (value == "right") div->alignment = 2;
      else if (value == "center") div->alignment = 1;
      else if (value == "justify") div->alignment = 3;
    } else if (div && contains(name, "padding-left")) {
      // atof reads the leading number, so "4" and "4px" both give 4.
      div->paddingLeft = atof(value.c_str());
    } else if (div && contains(name, "padding-right")) {
      div->paddingRight = atof(value.c_str());
    } else if (contains(name, "font-style")) {
      if (value == "normal") style.flags = 0;
      else if (value == "italic") style.flags |= Markup::Style::Italic;
    } else if (contains(name, "font-size")) {
      // A percentage is rescaled to 1/120 units, "150%" giving 150*120/100 = 180. A bare number
      // such as "90" is taken as is, and an unreadable size leaves size unchanged.
      if (leadingInt(value.c_str(), number, &end))
        style.size = *end == '%' ? roundedDiv(number * 120LL, 100) : number;
    } else if (contains(name, "font-weight")) {
      // An unreadable weight becomes 0, not the default 400.
      style.weight = leadingInt(value.c_str(), number) ? number : 0;
    } else if (contains(name, "text-decoration")) {
      if (value == "underline") style.flags |= Markup::Style::Underline;
    } else if (contains(name, "color")) {
      style.colour = String(value.c_str());
    }
  }
}

bool named(const char* name, const char* want) { return name && strcasecmp(name, want) == 0; }

void resetParagraph(Markup::Paragraph& p) {
  p.runs.clear();
  p.alignment = 0;
  p.paddingLeft = p.paddingRight = 0;
}

// Walks the parsed tree depth-first, appending runs to the current paragraph and pushing each
// finished paragraph to list_.
class Walker {
public:
  explicit Walker(Markup::ParagraphList& list) : list_(list) {}

  void walk(const xml::Node& element, Markup::Paragraph& para, Markup::Style& s);

private:
  void child(const xml::Node& element, Markup::Paragraph& para, Markup::Style& s, Markup::Style& c);

  Markup::ParagraphList& list_;
};

// s is the style handed down by the caller, and c is this element's copy for its own text. A style
// attribute changes only c, while color and size attributes set both, so they also reach the
// caller's level. Any other attribute is ignored on div, span, a and body (an a's href, body's
// class) and rejected on every other element.
void Walker::walk(const xml::Node& element, Markup::Paragraph& para, Markup::Style& s) {
  Markup::Style c = s;
  const char* name = element.getName();
  bool styledElement = named(name, "div") || named(name, "span") || named(name, "a") || named(name, "body");
  for (int i = 0; i < element.nElement(); i++) {
    xml::Contents item = element.enumContents(i);
    switch (item.kind) {
      case xml::KindAttribute:
        if (named(item.name, "style")) {
          applyStyle(item.value, c, nullptr);
        } else if (named(item.name, "color")) {
          c.colour = String(item.value);
          s.colour = c.colour;
        } else if (named(item.name, "size")) {
          if (!leadingInt(item.value, c.size)) c.size = 0;
          s.size = c.size;
        } else if (!styledElement) {
          throw ExceptionFmt("Unexpected attribute (%s = %s)", item.name, item.value ? item.value : "");
        }
        break;
      case xml::KindElement:
        child(item.child, para, s, c);
        break;
      case xml::KindText: {
        Markup::Run run;
        run.text = String(item.value);
        run.style = c;
        // Text directly inside an a becomes a run with the element's href as its link and the Link
        // flag set.
        if (named(name, "a")) {
          run.link = String(element.getAttribute("href"));
          run.style.flags |= Markup::Style::Link;
        }
        para.runs.push_back(std::move(run));
        break;
      }
      default:
        // Any other content kind, such as an XML comment, rejects the whole markup.
        throw ExceptionFmt("Unexpected node type %d", int(item.kind));
    }
  }
}

void Walker::child(const xml::Node& element, Markup::Paragraph& para, Markup::Style& s,
                   Markup::Style& c) {
  const char* name = element.getName();
  if (named(name, "div")) {
    // Text before the div becomes its own paragraph, so "before<div>in</div>after" yields three
    // paragraphs.
    if (!para.runs.empty()) {
      list_.push_back(para);
      resetParagraph(para);
    }
    // The div starts from the default style, not the one around it, and its alignment and paddings
    // go into para.
    s = Markup::Style();
    applyStyle(element.getAttribute("style"), s, &para);
    walk(element, para, s);
    // The div's paragraph is pushed even without runs, so "<div></div>" still reports one empty
    // paragraph.
    list_.push_back(para);
    resetParagraph(para);
    s = Markup::Style();
  } else if (named(name, "span")) {
    applyStyle(element.getAttribute("style"), s, nullptr);
    walk(element, para, s);
    // s is set to the default style afterwards, not to the value it had before the span.
    s = Markup::Style();
  } else if (named(name, "font") || named(name, "b") || named(name, "i") || named(name, "u") ||
             named(name, "br") || named(name, "a")) {
    if (named(name, "b")) {
      c.weight = 700;
    } else if (named(name, "i")) {
      c.flags |= Markup::Style::Italic;
    } else if (named(name, "u")) {
      c.flags |= Markup::Style::Underline;
    } else if (named(name, "br")) {
      // A br adds "\n" to the last run, so "x<br/>" gives the run "x\n". With no run yet, it
      // starts one in the default Style rather than in c.
      if (para.runs.empty()) {
        para.runs.push_back(Markup::Run());
        para.runs.back().text = String("\n");
      } else {
        String& text = para.runs.back().text;
        text = String::format("%s\n", text.str());
      }
    } else if (named(name, "a") && !element.isAttributeSet("href")) {
      // An a without href rejects the whole markup.
      throw Exception("Invalid hyperlink spec!");
    }
    // c becomes the walk's s, so a color or size attribute on a font lands in c and is undone by
    // the restore below, ending the tag's effect at its close.
    walk(element, para, c);
    c = s;
  } else {
    throw ExceptionFmt("Unexpected tag %s", name ? name : "");
  }
}

// A null text appends nothing; other text goes through xml::EntityEncoder, so "a&b<c" becomes
// "a&amp;b&lt;c".
void appendEncoded(DString& out, const char* text) {
  if (!text) return;
  xml::EntityEncoder encoder;
  out.append(encoder.encode(text));
}

String encoded(const char* text) {
  xml::EntityEncoder encoder;
  return String(encoder.encode(text));
}

}  // namespace

// True only for the values a default-constructed Style has, which lets appendSpan write the markup
// bare.
bool Markup::Style::isDefault() const {
  return flags == 0 && size == 120 && weight == 400 && colour.isNull() && background.isNull();
}

String Markup::Style::css() const {
  DString out;
  // size is rendered as a percentage of 120, so 180 gives 150% and 120 gives 100%; font-weight is
  // always written.
  out.appendf("font-size:%d%%;font-weight:%d;", roundedDiv(size * 100LL, 120), weight);
  if (flags & Italic) out.append("font-style:italic;");
  if (flags & Underline) out.append("text-decoration:underline;");
  if (!colour.isNull()) out.appendf("color:%s;", colour.str());
  if (!background.isNull()) out.appendf("background-color:%s;", background.str());
  return String::adopt(out.release());
}

// The whole list is built before the handler sees anything, so invalid markup reports no partial
// paragraphs; with a null handler the call only validates.
bool Markup::Parser::parse(const char* text, Handler* handler) {
  ParagraphList list;
  try {
    parseParagraphs(text, list);
  } catch (Exception& e) {
    markupLog().error("Invalid markup (%s): ### %s ###", e.str(), text ? text : "");
    return false;
  }
  if (!handler) return true;
  // Markup that yields no paragraph, such as "" or a link with empty text, gets handleEmpty only.
  if (list.empty()) {
    handler->handleEmpty();
    return true;
  }
  for (size_t p = 0; p < list.size(); p++) {
    const Paragraph& para = list[p];
    handler->startParagraph(para.alignment, para.paddingLeft, para.paddingRight);
    for (const Run& run : para.runs) {
      if (!run.link.isNull()) handler->addLink(run.style, run.link.str(), run.text.get());
      else handler->addText(run.style, run.text.str());
    }
    handler->endParagraph(p + 1 == list.size());
  }
  return true;
}

Markup::ParserHtml& Markup::ParserHtml::instance() {
  static ParserHtml parser;
  return parser;
}

void Markup::ParserHtml::parseParagraphs(const char* text, ParagraphList& list) {
  String document = String::format("%s\n<body class=\"mui-markup\">%s</body>", "<?xml version=\"1.0\"?>",
                                   text ? text : "");
  xml::Results results;
  // Markup keeps its white space as written.
  xml::Node::setGlobalOptions(xml::EncodingUtf8, true, false, true);
  xml::Node body = xml::Node::parseString(document.str(), "body", &results);
  // The parser options are process-wide, so they are set back right after the parse and before any
  // error is thrown.
  xml::Node::setGlobalOptions(xml::EncodingUtf8, true, true, true);
  if (results.code != xml::ErrorNone)
    throw Exception(0, "XML error %i:%i %s", results.line, results.column,
                    xml::Node::getError(results.code));
  Paragraph para;
  Style style;
  Walker(list).walk(body, para, style);
  // Runs after the last div form a final paragraph; an empty one is dropped.
  if (!para.runs.empty()) list.push_back(para);
}

Markup::Stripper::Stripper(const char* markup) {
  // Reserves as many bytes as the markup plus one. Invalid markup leaves the text empty, since
  // parse then reports nothing.
  reserve(int(markup ? strlen(markup) : 0) + 1);
  ParserHtml::instance().parse(markup, this);
}

std::string Markup::unbrokenLinkText(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; p++) {
    // Each ASCII space becomes the two UTF-8 bytes of a no-break space; every other byte,
    // multibyte sequences included, is copied unchanged.
    if (*p == ' ')
      out += "\xc2\xa0";
    else
      out += *p;
  }
  return out;
}

void Markup::appendText(DString& out, const char* text) { appendEncoded(out, text); }

void Markup::appendSpan(DString& out, const char* markup, const Style& style) {
  if (style.isDefault()) {
    out.append(markup);
    return;
  }
  out.appendf("<span style=\"%s\">%s</span>", style.css().str(), markup ? markup : "");
}

void Markup::appendTextSpan(DString& out, const char* text, const Style& style) {
  if (!text) return;
  appendSpan(out, encoded(text).str(), style);
}

void Markup::appendColouredSpan(DString& out, const char* markup, const char* colour, int size) {
  // Only no colour at size 120 takes the bare path; otherwise the span's css also carries
  // font-size and font-weight:400.
  if (!colour && size == 120) {
    out.append(markup);
    return;
  }
  Style style;
  style.size = size;
  style.colour = String(colour);
  appendSpan(out, markup, style);
}

void Markup::appendTextColouredSpan(DString& out, const char* text, const char* colour, int size) {
  if (!text) return;
  appendColouredSpan(out, encoded(text).str(), colour, size);
}

void Markup::appendBold(DString& out, const char* text, const char* colour, int size) {
  if (!text) return;
  String bold = String::format("<b>%s</b>", encoded(text).str());
  appendColouredSpan(out, bold.str(), colour, size);
}

void Markup::appendDivStart(DString& out, int alignment, const Style* style) {
  static const char* const names[] = {"left", "center", "right"};
  // Alignments outside 0 to 2, 3 included, are written as justify.
  out.appendf("<div style=\"text-align:%s", alignment >= 0 && alignment <= 2 ? names[alignment] : "justify");
  if (style) out.appendf(";%s", style->css().str());
  out.append("\">");
}

void Markup::appendLink(DString& out, const char* text, const char* url, const char* colour) {
  // The url is entity-encoded in href and again where it stands in for missing text; colour is
  // written as given.
  out.appendf("<a href=\"%s\"", encoded(url).str());
  if (colour) out.appendf(" style=\"color:%s\"", colour);
  out.appendf(">%s</a>", encoded(text ? text : url).str());
}

void Markup::appendStyledLink(DString& out, const char* text, const char* url, const Style& style) {
  out.appendf("<a href=\"%s\" style=\"%s\">%s</a>", encoded(url).str(), style.css().str(),
              encoded(text ? text : url).str());
}

bool LinkCbOpenUrl::linkClicked(const char* url) { return os::openUrl(url); }

}  // namespace plat
