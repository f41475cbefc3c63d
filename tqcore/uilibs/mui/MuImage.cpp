/*
 * Keeps the image element's name, which back-end subclasses update through storeImageName, and
 * reports that name together with the element's size in the state text.
 */
#include "tqcore/uilibs/mui/MuImage.h"

#include <cstdio>
#include <cstring>

#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

MuImage::MuImage(MuContainer* parent, const char* id) : MuElement(parent, id, nullptr) {}

MuImage* MuImage::create(MuContainer* parent, const char* id, const char* imageName,
                         const Size* requestedSize) {
  MuImage* image = MUI_FACTORY_CALL(muImageFactory, parent, id, imageName, requestedSize);
  parent->addChild(image);
  return image;
}

const char* MuImage::getTypeName() const { return "image"; }

plat::String MuImage::getStateText() const {
  plat::DString text;
  text.append(MuElement::getStateText().str());
  const char* name = imageName.get();
  text.appendf("element Image\nvalue %s\n",
               name ? plat::escapeLineBreaks(name).str() : "<unknown>");
  // The imSize line reports the element's own size, not the loaded image's size from getImageSize.
  Size size = getSize();
  char pair[32];
  snprintf(pair, sizeof pair, "%d%s%d", size.width, ",", size.height);
  text.appendf("imSize %s\n", pair);
  return plat::String(text.str());
}

// Null and text always compare as different: null to null and "a" to "a" return false, while "a"
// to null or null to "a" store and return true.
bool MuImage::storeImageName(const char* name) {
  if (imageName.isNull() && !name) return false;
  if (!imageName.isNull() && name && strcmp(imageName.get(), name) == 0) return false;
  imageName.assign(name);
  return true;
}

}  // namespace mui
