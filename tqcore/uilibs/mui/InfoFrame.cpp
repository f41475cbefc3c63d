/*
 * Builds and updates an inline message box: a bordered frame holding a horizontal split of a kind
 * icon and a vertical text column, with a link row added to that column only while a link is
 * wanted. The constructor creates the fixed elements and hides the frame. setMessage swaps the
 * icon, rewrites the text markup, creates, updates or removes the spacer and link together, sets
 * the visibility and lays the column out again. The parent holds every element, so the destructor
 * only detaches the frame, and the stored id is used to build the link target.
 */
#include "tqcore/uilibs/mui/InfoFrame.h"

#include "tqcore/base/plat/DString.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuSpacer.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace mui {

const char* const InfoFrame::notifyName = "infoframe_notify";

namespace {

const char* const iconNames[] = {"infoframe_success", "infoframe_warning",
                                 "infoframe_error",   "infoframe_locked",
                                 "infoframe_default", "infoframe_preference"};

}  // namespace

InfoFrame::InfoFrame(MuContainer* parent, const char* id, plat::Markup::LinkCallback* owner)
    : parent(parent), owner(owner), id(id) {
  frame = MuFrame::create(parent, id, nullptr, MuFrame::Bordered);
  frame->setBackground("helpBg");
  int margin = Mui::scaled(20);
  frame->setMargins(Size{margin, margin});
  split = MuLayout::create(frame, "split", MuLayout::Horizontal);
  icon = MuImage::create(split, "icon", iconNames[Success], nullptr);
  split->setChildSpec(icon, MuLayout::Natural | MuLayout::AlignStart, 1);
  textLayout = MuLayout::create(split, "textLayout", MuLayout::Vertical);
  split->setChildSpec(textLayout, MuLayout::Stretch | MuLayout::AlignStart, 1);
  text = MuText::create(textLayout, "text", nullptr, owner, 0);
  frame->setVisible(false);
}

InfoFrame::~InfoFrame() { parent->removeChild(frame); }

void InfoFrame::setMessage(int kind, const char* message, const char* linkText) {
  // Kinds outside 0..Preference fall back to Default, so kind 9 shows "infoframe_default".
  icon->setImage(iconNames[kind >= 0 && kind <= Preference ? kind : Default], nullptr);

  plat::DString markup;
  plat::Markup::Style style;
  style.colour.assign("helpText");
  plat::Markup::appendDivStart(markup, 0, &style);
  markup.append(message ? message : "");
  // Closes the div opened by appendDivStart; the message is appended as it stands, as markup and
  // not escaped.
  markup.append("</div>");
  text->setText(markup.str());

  if (linkText) {
    plat::DString target;
    target.appendf("app://infoframe//%s", id.str());
    plat::DString linkMarkup;
    plat::Markup::appendLink(linkMarkup, linkText, target.str(), nullptr);
    if (!link) {
      int gap = Mui::scaled(6);
      // The spacer is added before the link, so the column reads text, gap, link.
      spacer = MuSpacer::create(textLayout, 0, gap);
      textLayout->setChildSpec(spacer, MuLayout::Fixed, gap);
      link = MuText::create(textLayout, "link", linkMarkup.str(), owner, 0);
    } else {
      link->setText(linkMarkup.str());
    }
  } else if (link) {
    textLayout->removeChild(link);
    textLayout->removeChild(spacer);
    link = nullptr;
    spacer = nullptr;
  }

  frame->setVisible(message && *message);
  textLayout->layoutChanged();
}

}  // namespace mui
