// The headless creators. Each element type adds its creator to
// installHeadlessCreators, and its dump value with setHeadlessDumpValue.
#include <algorithm>
#include <memory>

#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace mui {

namespace {

// A dialog starts hidden, with a content size of at least 1 x 1.
MuDialog* createDialog(const char* id, const char* title, Size size, uint32_t flags,
                       MuDialog* owner, NativeWindow) {
  std::unique_ptr<MuDialog> dialog(new MuDialog(id, title, size, flags, owner));
  dialog->setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(dialog.get(), false)));
  dialog->setSize(Size{std::max(size.width, 1), std::max(size.height, 1)});
  return dialog.release();
}

}  // namespace

void installHeadlessCreators() { muDialogFactory = &createDialog; }

}  // namespace mui
