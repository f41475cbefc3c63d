// plat::Markup: the rich text in which components hand styled text with
// links to the user interface, a small subset of HTML (div, span, font, b,
// i, u, br, a). The writer operations build it; a Markup::Parser turns it
// into paragraphs of styled runs for a Markup::Handler (the toolkit's text
// element, the attributed-string builder, Markup::Stripper).
//
// In the plat namespace, kept in the xml library because reading markup
// needs the XML parser. Markup is parsed on the user-interface thread only:
// the parser's options are process-wide.
#pragma once

#include <string>
#include <vector>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/String.h"

namespace plat {

class Markup {
public:
  // The style of a run of text.
  struct Style {
    enum Flags : unsigned { Italic = 1, Underline = 2, Link = 4 };
    unsigned flags = 0;
    int size = 120;      // in 1/120 of the normal size
    int weight = 400;    // 400 normal, 700 bold
    String colour;       // a colour name or "#rrggbb", or null
    String background;   // the same, or null

    bool isDefault() const;
    // "font-size:%d%%;font-weight:%d;" then the italic, underline, colour
    // and background properties that apply: size 180 gives "font-size:150%;...".
    String css() const;
  };

  struct Run {
    String text;  // UTF-8, may hold "\n"
    String link;  // the target, or null
    Style style;
  };

  struct Paragraph {
    int alignment = 0;  // 0 left, 1 center, 2 right, 3 justify
    double paddingLeft = 0;
    double paddingRight = 0;
    std::vector<Run> runs;
  };
  typedef std::vector<Paragraph> ParagraphList;

  // Receives the paragraphs of parsed markup.
  class Handler {
  public:
    virtual ~Handler() {}
    virtual void startParagraph(int alignment, double paddingLeft, double paddingRight) = 0;
    virtual void endParagraph(bool isLast) = 0;
    virtual void addText(const Style& style, const char* text) = 0;
    virtual void addLink(const Style& style, const char* url, const char* text) = 0;
    // Markup without any paragraph.
    virtual void handleEmpty() = 0;
  };

  class Parser {
  public:
    virtual ~Parser() {}
    // Reads text (null reads as empty) and reports it to handler (may be
    // null). Invalid markup is logged on "MarkupParser" as
    // "Invalid markup (<message>): ### <text> ###", the handler gets
    // nothing, and the result is false.
    virtual bool parse(const char* text, Handler* handler);
    // Fills list with the paragraphs of text, or throws plat::Exception.
    virtual void parseParagraphs(const char* text, ParagraphList& list) = 0;
  };

  // The parser of the HTML subset; one stateless process-wide object.
  class ParserHtml : public Parser {
  public:
    static ParserHtml& instance();
    void parseParagraphs(const char* text, ParagraphList& list) override;
  };

  // The plain text of markup: the texts of all runs (a link without text
  // gives its url); invalid markup leaves it empty.
  class Stripper : public DString, public Handler {
  public:
    explicit Stripper(const char* markup);
    void startParagraph(int, double, double) override {}
    void endParagraph(bool) override {}
    void addText(const Style&, const char* text) override { append(text); }
    void addLink(const Style&, const char* url, const char* text) override { append(text ? text : url); }
    void handleEmpty() override {}
  };

  // Told when the user clicks a link.
  class LinkCallback {
  public:
    virtual ~LinkCallback() {}
    virtual bool linkClicked(const char* url) = 0;
  };

  // A link's text as every back-end shows it: each space a no-break space
  // (U+00A0), so that a link is never broken across lines and, where it
  // does not fit, moves to the next whole. Null gives "".
  static std::string unbrokenLinkText(const char* text);

  // The writers append to out; texts are plain UTF-8 that they make valid
  // and entity-encode ("a&b" becomes "a&amp;b"); a null text appends nothing.
  static void appendText(DString& out, const char* text);
  // markup bare for the default style, else "<span style=\"<css>\">markup</span>".
  static void appendSpan(DString& out, const char* markup, const Style& style);
  static void appendTextSpan(DString& out, const char* text, const Style& style);
  // Bare without colour at size 120, else a span of that colour and size.
  static void appendColouredSpan(DString& out, const char* markup, const char* colour, int size);
  static void appendTextColouredSpan(DString& out, const char* text, const char* colour, int size);
  // "<b>text</b>" through appendColouredSpan.
  static void appendBold(DString& out, const char* text, const char* colour, int size);
  // "<div style=\"text-align:<left|center|right|justify>[;<css>]\">"; the
  // caller closes it with "</div>".
  static void appendDivStart(DString& out, int alignment, const Style* style);
  // "<a href=\"url\"[ style=\"color:<colour>\"]>text</a>", the url as text
  // when text is null.
  static void appendLink(DString& out, const char* text, const char* url, const char* colour);
  static void appendStyledLink(DString& out, const char* text, const char* url, const Style& style);
};

// Opens a clicked link with the system's URL opener.
class LinkCbOpenUrl : public Markup::LinkCallback {
public:
  bool linkClicked(const char* url) override;
};

}  // namespace plat
