/*
 * Holds the toolkit singleton and its module-level state: the installed instance, a dialog
 * counter, and the design and pixel metric records. setMetrics converts design values to pixels
 * through scaleValue using the ppmm display parameter. registerDialog and setDialogObserver attach
 * dialogs and observers to each other whichever arrives first. DialogRegistration ties a dialog's
 * table entry to its own lifetime.
 */
#include "tqcore/uilibs/mui/Mui.h"

#include <algorithm>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/uilibs/mui/MuDialog.h"

namespace mui {

namespace {

Mui* theInstance = nullptr;
// Never reused within the run, so automation never meets a stale number.
int32_t nextDialogNumber = 0;
// Shared by every Mui object, since metrics() is static; each Mui constructor overwrites both
// records from genericMetrics.
Mui::Metrics designMetrics = Mui::genericMetrics;
Mui::Metrics pixelMetrics = Mui::genericMetrics;

// Lists every Metrics field so that setMetrics can scale all of them in one loop; a field missing
// here keeps its unscaled generic value in the pixel record.
int32_t Mui::Metrics::*const kFields[] = {
    &Mui::Metrics::spacing,         &Mui::Metrics::labelGap,     &Mui::Metrics::dialogMargin,
    &Mui::Metrics::frameMargin,     &Mui::Metrics::buttonHeight, &Mui::Metrics::buttonMinWidth,
    &Mui::Metrics::listColumnWidth, &Mui::Metrics::sectionGap,
};

// The multiplication is done in 64 bits so that value times scale cannot overflow int32. The
// result rounds to the nearest eighth, halves away from zero: -3 with scale 12 is -36, and (-36 -
// 4) / 8 gives -5.
int32_t scaleValue(int32_t value, int32_t scale) {
  int64_t product = int64_t(value) * scale;
  return int32_t(product >= 0 ? (product + 4) / 8 : (product - 4) / 8);
}

}  // namespace

const Mui::Metrics Mui::genericMetrics = {16, 8, 16, 16, 48, 136, 32, 40};

Mui::Mui() { setMetrics(genericMetrics); }

Mui::~Mui() {
  // Clearing the map only drops the pointers; the dialogs themselves are not deleted here.
  dialogs.clear();
  dialogObservers.clear();
  // Another instance that has since been installed is left in place.
  if (theInstance == this) theInstance = nullptr;
}

void Mui::setInstance(Mui* mui_) {
  PLAT_ASSERT(mui_);
  theInstance = mui_;
}

Mui& Mui::instance() {
  if (!theInstance) plat::assertionFailed(PLAT_ASSERTION("mui"));
  return *theInstance;
}

bool Mui::hasInstance() { return theInstance != nullptr; }

int32_t Mui::scaled(int32_t designValue) { return scaleValue(designValue, plat::ppmm.getValue()); }

void Mui::setMetrics(const Metrics& design) {
  designMetrics = design;
  int32_t scale = plat::ppmm.getValue();
  // With ppmm 8 every value stays the same: (16 * 8 + 4) / 8 = 16.
  for (auto field : kFields) pixelMetrics.*field = scaleValue(design.*field, scale);
}

const Mui::Metrics& Mui::getDesignMetrics() { return designMetrics; }

const Mui::Metrics& Mui::metrics() { return pixelMetrics; }

void Mui::registerDialog(MuContainer* dialog, bool add) {
  if (add) {
    // Post-increment, so the first dialog registered gets number 0.
    int32_t number = nextDialogNumber++;
    dialogs.emplace(number, dialog);
  } else {
    // The map is keyed by number, so the dialog is found by a linear search over the pointers;
    // only the first matching entry is erased.
    auto i = std::find_if(dialogs.begin(), dialogs.end(),
                          [dialog](const auto& entry) { return entry.second == dialog; });
    if (i != dialogs.end()) dialogs.erase(i);
  }
  // This also runs on removal, so observers are detached even from a dialog that was not in the
  // table.
  for (MuObserver* observer : dialogObservers) dialog->setObserver(observer, add);
}

void Mui::setDialogObserver(MuObserver* observer, bool add) {
  // Adding the same observer twice stores it twice, and registerDialog then attaches it twice to
  // each later dialog.
  for (const auto& entry : dialogs) entry.second->setObserver(observer, add);
  if (add) {
    dialogObservers.push_back(observer);
  } else {
    dialogObservers.erase(std::remove(dialogObservers.begin(), dialogObservers.end(), observer),
                          dialogObservers.end());
  }
}

MuContainer* Mui::findDialog(int32_t number) const {
  auto i = dialogs.find(number);
  return i == dialogs.end() ? nullptr : i->second;
}

DialogRegistration::DialogRegistration(MuContainer* dialog) : dialog(dialog) {
  Mui::instance().registerDialog(dialog, true);
}

void DialogRegistration::unregister() {
  if (!dialog) return;
  // The singleton may already be gone at the end of a run.
  if (Mui::hasInstance()) Mui::instance().registerDialog(dialog, false);
  dialog = nullptr;
}

}  // namespace mui
