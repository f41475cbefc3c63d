/*
 * Implements the rich-text element. Creation goes through the muTextFactory hook and then setText,
 * which stores the markup as the label and runs the HTML markup parser with this object as its
 * handler. Of the parser's callbacks, only the links are recorded. The collected targets feed the
 * state report and the "click" command, which passes one of them to the link handler.
 */
#include "tqcore/uilibs/mui/MuText.h"

#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuDecimal.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuText::MuText(MuContainer* parent, const char* id, plat::Markup::LinkCallback* linkHandler,
               uint32_t flags)
    : MuElement(parent, id, nullptr), linkHandler(linkHandler), flags(flags) {}

MuText* MuText::create(MuContainer* parent, const char* id, const char* markup,
                       plat::Markup::LinkCallback* linkHandler, uint32_t flags) {
  MuText* text = MUI_FACTORY_CALL(muTextFactory, parent, id, markup, linkHandler, flags);
  parent->addChild(text);
  text->setText(markup);
  return text;
}

MuText* MuText::createWithText(MuContainer* parent, const char* id, const char* text) {
  // create first calls setText with null markup; the div built below then replaces it.
  MuText* element = create(parent, id, nullptr, nullptr, 1);
  plat::DString markup;
  plat::Markup::appendDivStart(markup, 2, nullptr);
  plat::Markup::appendText(markup, text);
  markup.append("</div>");
  element->setText(markup.str());
  return element;
}

MuText* MuText::createWithMarkup(MuContainer* parent, const char* id, const char* text) {
  MuText* element = create(parent, id, nullptr, nullptr, 1);
  plat::DString markup;
  plat::Markup::appendBold(markup, text, nullptr, 120);
  element->setText(markup.str());
  return element;
}

void MuText::setText(const char* markup) {
  replaceLabel(markup);
  // The links are cleared before parsing because addLink only appends; without this, a second
  // setText would keep the old targets ahead of the new ones.
  links.clear();
  plat::Markup::ParserHtml::instance().parse(markup, this);
}

// A null target is stored as an empty string, so that link indices stay aligned with the links'
// order in the markup.
void MuText::addLink(const char* target) { links.push_back(target ? target : ""); }

void MuText::startParagraph(int, double, double) {}

void MuText::endParagraph(bool) {}

void MuText::addText(const plat::Markup::Style&, const char*) {}

// Only the url is kept; the style and the link text are dropped.
void MuText::addLink(const plat::Markup::Style&, const char* url, const char*) { addLink(url); }

void MuText::handleEmpty() {}

const char* MuText::getTypeName() const { return "text"; }

plat::String MuText::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  text.append("element Text\n");
  // Line breaks in a target are escaped, so that it stays one line.
  for (size_t i = 0; i < links.size(); i++) {
    // i is the number that "click" expects: link 0 is the first link in the markup.
    text.appendf("%d %s\n", int(i), plat::escapeLineBreaks(links[i].c_str()).str());
  }
  return plat::String(text.str());
}

int MuText::performCommand(const char* command, const char* argument) {
  // The command fails before any parsing when there is no handler, so a text without a handler
  // never answers 1.
  if (!command || strcmp(command, "click") != 0 || !argument || !linkHandler) return 0;
  int index = 0;
  if (!parseDecimalArgument(argument, index)) return 0;
  // With 3 links, only 0 to 2 are accepted; -1 and 3 answer 0.
  if (index < 0 || size_t(index) >= links.size()) return 0;
  // A copy: the handler may set another text, which empties the links.
  std::string target = links[size_t(index)];
  linkHandler->linkClicked(target.c_str());
  return 1;
}

}  // namespace mui
