// mui::MuText: rich text given as plat::Markup, whose links can be clicked.
// The markup is the element's label; setText parses it to collect the link
// targets in document order. A click on a link hands its target, as text,
// to the link handler; nothing here opens it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tqcore/base/3rdparty/xml/Markup.h"
#include "tqcore/uilibs/mui/MuElement.h"

namespace mui {

class MuText : public MuElement, public plat::Markup::Handler {
public:
  // No text yet: the generic create function sets it. linkHandler is not
  // owned and may be null; flags belong to the back-end.
  MuText(MuContainer* parent, const char* id, plat::Markup::LinkCallback* linkHandler,
         uint32_t flags);

  // The generic create function ("muTextFactory"): adds the text to parent,
  // then sets markup with setText (once; creators never set it).
  static MuText* create(MuContainer* parent, const char* id, const char* markup,
                        plat::Markup::LinkCallback* linkHandler, uint32_t flags);
  // Plain text, right-aligned and entity-encoded; flags 1, no handler.
  static MuText* createWithText(MuContainer* parent, const char* id, const char* text);
  // Plain text in bold at the normal size; flags 1, no handler.
  static MuText* createWithMarkup(MuContainer* parent, const char* id, const char* text);

  // Replaces the markup when it differs, then collects its links again.
  // Invalid markup leaves no links (the parser logs it).
  virtual void setText(const char* markup);
  // Appends a copy of target to the links.
  virtual void addLink(const char* target);

  // plat::Markup::Handler: links are collected, the rest is the back-end's.
  void startParagraph(int alignment, double paddingLeft, double paddingRight) override;
  void endParagraph(bool isLast) override;
  void addText(const plat::Markup::Style& style, const char* text) override;
  void addLink(const plat::Markup::Style& style, const char* url, const char* text) override;
  void handleEmpty() override;

  // "text".
  const char* getTypeName() const override;
  // The base lines, then "element Text" and one line "%d %s" per link (line
  // breaks in the target escaped).
  plat::String getStateText() const override;
  // "click" with a decimal link index: the handler gets that link's target
  // and the answer is 1; anything else (no handler, no such link) answers
  // 0. The disabled and locked flags are not consulted.
  int performCommand(const char* command, const char* argument) override;

  const std::vector<std::string>& getLinks() const { return links; }
  plat::Markup::LinkCallback* getLinkHandler() const { return linkHandler; }
  void setLinkHandler(plat::Markup::LinkCallback* handler) { linkHandler = handler; }
  uint32_t getTextFlags() const { return flags; }

private:
  std::vector<std::string> links;
  plat::Markup::LinkCallback* linkHandler;
  uint32_t flags;
};

}  // namespace mui
