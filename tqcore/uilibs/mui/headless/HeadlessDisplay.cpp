/*
 * Supplies the headless back-ends of images, lines, statics, rich texts, superboxes and
 * auto-hiders, and the dump values of their type names. Each constructor passes a MuCommonHeadless
 * (a LineCommon for lines) to setCommon as the element's platform object. Preferred sizes come
 * from the headless text metrics or from fixed numbers. The create functions match the mu*Factory
 * hooks, and installHeadlessDisplayCreators stores them together with one dump value function per
 * type name. Image pixels live in an ImgMac holder loaded at backing scale 1.
 */
#include "tqcore/uilibs/mui/headless/HeadlessDisplay.h"

#include <string>

#include "tqcore/base/plat/String.h"
#include "tqcore/base/rfb/PixelBuffer.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/HeadlessText.h"
#include "tqcore/uilibs/mui/headless/MuAutoHiderHeadless.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"

namespace mui {

namespace {

// Images are loaded for a display without backing scale.
const int kBackingScale = 1;

// A line's platform object: 1 px along its length (the line answers its
// thickness across itself).
class LineCommon : public MuCommonHeadless {
public:
  // Overrides only the preferred size, answering 1 x 1; all else is MuCommonHeadless's.
  explicit LineCommon(MuElement* element) : MuCommonHeadless(element) {}
  int getPreferredWidth(int) const override { return 1; }
  int getPreferredHeight(int) const override { return 1; }
};

MuImage* createImage(MuContainer* parent, const char* id, const char* imageName,
                     const Size* size) {
  return new MuImageHeadless(parent, id, imageName, size);
}

MuLine* createLine(MuContainer* parent, const char* id, bool horizontal, bool etched,
                   int thickness) {
  return new MuLineHeadless(parent, id, horizontal, etched, thickness);
}

MuStatic* createStatic(MuContainer* parent, const char* id, const char* text, int style) {
  return new MuStaticHeadless(parent, id, text, style);
}

// The text is set by the generic create function.
MuText* createText(MuContainer* parent, const char* id, const char*,
                   plat::Markup::LinkCallback* linkHandler, uint32_t flags) {
  // The unnamed text argument is dropped here, so the element starts without text.
  return new MuTextHeadless(parent, id, linkHandler, flags);
}

MuSuperbox* createSuperbox(MuContainer* parent, const char* id, const char* label,
                           MuSuperbox::KeyCallback* keyCallback, int popupHeight) {
  return new MuSuperboxHeadless(parent, id, label, keyCallback, popupHeight);
}

MuAutoHider* createAutoHider(const char* id, Size size, int edge, int visibleInset,
                             ui::AutoHider::Callback* target) {
  return new MuAutoHiderHeadless(id, size, edge, visibleInset, target);
}

std::string imageValue(const MuElement& element) {
  const MuImage* image = dynamic_cast<const MuImage*>(&element);
  // A null image name, as after setImageBuffer, gives "" rather than a null std::string.
  return image && image->getImageName() ? image->getImageName() : "";
}

std::string staticValue(const MuElement& element) {
  return element.getLabel() ? element.getLabel() : "";
}

std::string textValue(const MuElement& element) {
  // Casts to MuTextHeadless rather than MuText because getPlainText exists only on the headless
  // type; any other MuText dumps "".
  const MuTextHeadless* text = dynamic_cast<const MuTextHeadless*>(&element);
  return text ? text->getPlainText() : std::string();
}

std::string superboxValue(const MuElement& element) {
  const MuSuperbox* box = dynamic_cast<const MuSuperbox*>(&element);
  return box ? std::string(box->getText().str()) : std::string();
}

}  // namespace

MuImageHeadless::MuImageHeadless(MuContainer* parent, const char* id, const char* imageName,
                                 const Size* size)
    : MuImage(parent, id) {
  // The common is set before setImage, so the element has its platform object before any image is
  // loaded.
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
  setImage(imageName, size);
}

bool MuImageHeadless::setImage(const char* name, const Size* size) {
  // The name is stored whether or not the load succeeds, so a failed load still dumps the
  // asked-for name; the return value reports the load.
  storeImageName(name);
  return holder.load(name, size, kBackingScale);
}

void MuImageHeadless::setImageBuffer(rfb::PixelBuffer* buffer, bool owned) {
  // Clearing the name makes imageValue dump "" for an image given as a raw buffer.
  storeImageName(nullptr);
  holder.setBuffer(buffer, owned);
}

Size MuImageHeadless::getImageSize() const {
  const rfb::PixelBuffer* buffer = holder.getBuffer();
  // Without a buffer the image prefers 0 x 0.
  if (!buffer) return Size();
  return Size{buffer->width() / kBackingScale, buffer->height() / kBackingScale};
}

MuLineHeadless::MuLineHeadless(MuContainer* parent, const char* id, bool horizontal, bool etched,
                               int thickness)
    : MuLine(parent, id, horizontal, etched, thickness) {
  setCommon(std::unique_ptr<MuCommon>(new LineCommon(this)));
}

MuStaticHeadless::MuStaticHeadless(MuContainer* parent, const char* id, const char* text,
                                   int style)
    : MuStatic(parent, id, text, style) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
  setText(text, false, false);
  // textSizeOf finds this own style first, so these sizes drive measureText. For example, a
  // heading at size 140 gets an advance of 9 and a line height of 19.
  if (style == Heading) {
    ownStyle().weight = 700;
    ownStyle().size = 140;
  } else if (style == Detail) {
    ownStyle().size = 110;
  }
}

// Width -1 never wraps, so the result is the longest line split only at "\n".
int MuStaticHeadless::getPreferredWidth(int) const {
  return headless::measureText(getLabel(), -1, headless::textSizeOf(*this)).width;
}

int MuStaticHeadless::getPreferredHeight(int width) const {
  return headless::measureText(getLabel(), width, headless::textSizeOf(*this)).height;
}

MuTextHeadless::MuTextHeadless(MuContainer* parent, const char* id,
                               plat::Markup::LinkCallback* linkHandler, uint32_t flags)
    : MuText(parent, id, linkHandler, flags) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

int MuTextHeadless::getPreferredWidth(int) const {
  // Measures the markup's plain text, not its raw tags.
  return headless::measureMarkup(getLabel(), -1, headless::textSizeOf(*this)).width;
}

int MuTextHeadless::getPreferredHeight(int width) const {
  return headless::measureMarkup(getLabel(), width, headless::textSizeOf(*this)).height;
}

std::string MuTextHeadless::getPlainText() const {
  // The Stripper removes the markup, leaving only the text for the dump.
  plat::Markup::Stripper plain(getLabel());
  return plain.str();
}

MuSuperboxHeadless::MuSuperboxHeadless(MuContainer* parent, const char* id, const char* label,
                                       KeyCallback* keyCallback, int popupHeight)
    : MuSuperbox(parent, id, label, keyCallback, popupHeight) {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this)));
}

// A fixed 24 px box at the top left, as wide as the element.
Rect MuSuperboxHeadless::getBoxRect() const { return Rect{0, 0, getSize().width, 24}; }

int MuSuperboxHeadless::getPreferredWidth(int) const {
  // Leaves 200 px for the box beside the label column.
  return headlessLabelColumn(*this) + 200;
}

int MuSuperboxHeadless::getPreferredHeight(int) const { return 24; }

// Defaults to the width of the label alone.
int MuSuperboxHeadless::getDefaultWidth() const { return headlessLabelWidth(*this); }

void installHeadlessDisplayCreators() {
  // Each assignment replaces whatever creator the hook held before.
  muImageFactory = &createImage;
  muLineFactory = &createLine;
  muStaticFactory = &createStatic;
  muTextFactory = &createText;
  muSuperboxFactory = &createSuperbox;
  muAutoHiderFactory = &createAutoHider;
  setHeadlessDumpValue("image", &imageValue);
  setHeadlessDumpValue("static", &staticValue);
  setHeadlessDumpValue("text", &textValue);
  setHeadlessDumpValue("superbox", &superboxValue);
  // A later setHeadlessDumpValue with the same name replaces earlier entries. This runs last from
  // installHeadlessCreators, so "frame" dumps through the auto-hider's function.
  setHeadlessDumpValue("frame", &MuAutoHiderHeadless::frameDumpValue);
}

}  // namespace mui
