/*
 * Gives every page its own layout in the wizard's pager, observes that layout until the page is
 * retired or destroyed, and reports how tall the layout wants to be.
 */
#include "libs/tqSetup/Page.h"

#include "libs/tqSetup/Wizard.h"
#include "libs/tqSetup/TqSetupTranslations.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuPager.h"

namespace tqSetup {

namespace {
[[maybe_unused]] const intptr_t registered = registerTranslations(intptr_t(0));
}

Page::Page(Wizard* controller, const char* name)
    : controller_(controller),
      layout_(mui::MuLayout::create(controller->pager(), name, mui::MuLayout::Vertical)) {
  layout_->setObserver(this, true);
}

Page::~Page() {
  // A retired page has already stopped observing, and this flag keeps it from doing so a second
  // time.
  if (!retired_) layout_->setObserver(this, false);
}

void Page::retire() {
  if (retired_) return;
  retired_ = true;
  layout_->setObserver(this, false);
}

mui::Size Page::neededSize(mui::Size room) {
  return mui::Size{room.width, layout_->getPreferredHeight(room.width)};
}

}  // namespace tqSetup
