/*
 * Builds and runs the about box. The constructor creates the dialog, a vertical layout with a row
 * of image and product-information text above an OK bar, registers itself as observer and fills in
 * the image and text. The image is reloaded whenever the dark-variant setting or the appearance
 * changes, taking the "_darkbg" name only in dark mode. An action from a button of the bar hides
 * the dialog. The destructor unregisters before deleting what it owns.
 */
#include "tqcore/uilibs/mui/MuAboutDialog.h"

#include <cstring>

#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/plat/Colors.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/base/tqutil/Usage.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"
#include "tqcore/uilibs/mui/MuiStrings.h"

namespace mui {

namespace {

// The toolkit's texts are there as soon as this unit is linked in.
[[maybe_unused]] const intptr_t registeredAtStart = addBuiltInMuiStrings(1);

plat::String title() {
  // Registers the toolkit strings before the title format is looked up.
  addBuiltInMuiStrings();
  return loc::formatArgs(LOC_TR_RAW("mui_aboutdlg_title_fmt"),
                         loc::FormatArgs().addText(os::AppInfo::getDisplayName(true)));
}

Size dialogSize() {
  int factor = plat::textSizeFactor.getInt();
  // The width is 9.5 times the factor and the height the factor itself: a factor of 100 gives
  // scaled(950) by scaled(100).
  return Size{Mui::scaled(factor * 950 / 100), Mui::scaled(factor)};
}

// How many "div" blocks markup opens and leaves open.
int openDivs(const char* markup) {
  int open = 0;
  for (const char* p = markup; (p = strstr(p, "div")) != nullptr; p += 3) {
    // Only "div" followed by '>', ' ' or '/' counts, so "<divider>" is skipped and
    // "<div><div>a</div>" gives 2 - 1 = 1.
    bool named = p[3] == '>' || p[3] == ' ' || p[3] == '/';
    if (named && p > markup && p[-1] == '<')
      ++open;
    else if (named && p - markup >= 2 && p[-1] == '/' && p[-2] == '<')
      --open;
  }
  return open;
}

}  // namespace

MuAboutDialog::MuAboutDialog(MuDialog* owner, NativeWindow parentWindow, const char* imageName)
    : imageName(imageName ? imageName : os::AppInfo::getApp(true)) {
  plat::String caption = title();
  dialog.reset(MuDialog::create("aboutdlg", caption.str(), dialogSize(),
                                MuDialog::FixedSize | MuDialog::NoHide | MuDialog::FitMainPanel,
                                owner, parentWindow));
  layout = MuLayout::create(dialog.get(), nullptr, MuLayout::Vertical);
  row = MuLayout::create(layout, nullptr, MuLayout::Horizontal);
  image = MuImage::create(row, "img", nullptr, nullptr);
  text = MuText::create(row, "text", nullptr, nullptr, 0);
  buttons.reset(new MuButtonBar(layout, MuButtonBar::Ok, true));
  // Escape closes the box as OK does.
  dialog->setButton(MuDialog::RoleCancel, buttons->findButton(MuButtonBar::Ok));
  dialog->setObserver(this, true);

  loadImage();
  // The product information is markup whose last block may be left open;
  // it is closed here, and only then: a surplus "</div>" would make the
  // whole text invalid markup.
  const char* info = tqutil::productInfo.str();
  if (*info) {
    plat::DString markup;
    markup.append(info);
    if (openDivs(info) > 0) markup.append("</div>");
    text->setText(markup.str());
  }
  text->setTextSize(120);

  row->setChildSpec(image, MuLayout::Natural | MuLayout::AlignStart, 1);
  row->setChildSpec(text, MuLayout::Stretch, 1);
  row->setSpacing(Mui::metrics().dialogMargin);
}

MuAboutDialog::~MuAboutDialog() {
  // Observing stops first so that no notify reaches a box being torn down; the bar is released
  // before the dialog it was built in.
  dialog->setObserver(this, false);
  buttons.reset();
  dialog.reset();
}

void MuAboutDialog::notify(MuElement* source, uint32_t code) {
  if (code == NotifyStyleApplied) {
    if (darkVariant) loadImage();
    return;
  }
  // Any action whose source the bar maps to a nonzero button code hides the box.
  if (code == NotifyAction && buttons->getButtonCode(source) != 0) dialog->setVisible(false);
}

void MuAboutDialog::setDarkVariant(bool darkVariant) {
  this->darkVariant = darkVariant;
  loadImage();
}

void MuAboutDialog::loadImage() {
  plat::String name(imageName.str());
  if (darkVariant && plat::isDarkMode()) name = plat::String::format("%s_darkbg", imageName.str());
  int side = Mui::scaled(96);
  Size size{side, side};
  image->setImage(name.str(), &size);
}

}  // namespace mui
