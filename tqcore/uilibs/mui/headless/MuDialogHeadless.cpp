#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"

#include <algorithm>

#include "CoreFoundation/CFRunLoop.h"
#include "tqcore/base/io/FdManager.h"
#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/uilibs/mui/headless/MenuHeadless.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"

namespace mui {

namespace {

// AppKit's modal panel mode, which the run loop counts among its common
// modes: everything the fd manager schedules is served in it.
const CFRunLoopMode modalMode = CFSTR("NSModalPanelRunLoopMode");

Size& screenSize() {
  static Size size{1920, 1080};
  return size;
}

std::string& clipboard() {
  static std::string text;
  return text;
}

}  // namespace

// One modal run on the stack of runModal, innermost first.
struct MuDialogHeadless::ModalRun {
  MuDialogHeadless* dialog;  // null once the dialog is gone
  bool done;
  ModalRun* outer;
};

namespace {

MuDialogHeadless::ModalRun* innermostRun = nullptr;

// The fd manager's run-loop timer cannot fire while its own call-out runs,
// which it does when a timer callback shows a modal dialog. A relay timer
// in the modal mode serves the manager's timers during the run instead.
class TimerRelay {
public:
  TimerRelay() : manager(io::FdManager::current()) {
    if (!manager) return;
    CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
    timer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + 1e9, 1e9, 0, 0,
                                 &TimerRelay::fire, &context);
    CFRunLoopAddTimer(CFRunLoopGetCurrent(), timer, modalMode);
  }
  ~TimerRelay() {
    if (!timer) return;
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
  }
  TimerRelay(const TimerRelay&) = delete;
  TimerRelay& operator=(const TimerRelay&) = delete;

  // Aims the relay at the manager's next timer.
  void arm() {
    if (!timer) return;
    int ms = manager->timerManager().msUntilNextTimer();
    double delay = ms < 0 ? 1e9 : ms / 1000.0;
    CFRunLoopTimerSetNextFireDate(timer, CFAbsoluteTimeGetCurrent() + delay);
  }

private:
  static void fire(CFRunLoopTimerRef, void* info) {
    TimerRelay* relay = static_cast<TimerRelay*>(info);
    relay->manager->dispatch();
    relay->arm();
  }

  io::FdManager* manager;
  CFRunLoopTimerRef timer = nullptr;
};

}  // namespace

MuDialogHeadless::MuDialogHeadless(const char* id, const char* title, Size size,
                                   uint32_t flags, MuDialog* owner)
    : MuDialog(id, title, size, flags, owner), title(title ? title : "") {
  setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(this, false)));
  MuElement::setSize(Size{std::max(size.width, 1), std::max(size.height, 1)});
}

MuDialogHeadless::~MuDialogHeadless() {
  setVisible(false);
  if (modalRun) modalRun->dialog = nullptr;
  deleteChildren();
}

void MuDialogHeadless::addChild(MuElement* element) {
  MuDialog::addChild(element);
  layoutChildren();
}

void MuDialogHeadless::removeChild(MuElement* element) {
  MuDialog::removeChild(element);
  layoutChildren();
}

Size MuDialogHeadless::getScreenSize() const { return screenSize(); }

void MuDialogHeadless::copyToClipboard(const char* text) { clipboard() = text ? text : ""; }

ui::MenuBar* MuDialogHeadless::getMenuBar(ui::MenuActionCallback* callback) {
  if (!menuBar) menuBar.reset(new ui::MenuBarHeadless(callback));
  return menuBar.get();
}

void MuDialogHeadless::place() {
  Size size = getSize();
  MuDialog* owner = getOwner();
  Point at;
  if (owner && owner->isVisible()) {
    Point ownerAt = owner->getPosition();
    Size ownerSize = owner->getSize();
    at.x = ownerAt.x + (ownerSize.width - size.width) / 2;
    at.y = ownerAt.y + (ownerSize.height - size.height) / 2;
  } else {
    Size screen = getScreenSize();
    at.x = (screen.width - size.width) / 2;
    at.y = (screen.height - size.height) / 2;
  }
  // Centring does not count as positioning.
  MuElement::setPosition(at);
}

void MuDialogHeadless::setVisible(bool shown) {
  uint32_t flags = getDialogFlags();
  bool withOwner = getOwner() != nullptr;
  bool visible = isVisible();
  if (!shown) {
    if (!visible) return;
    MuDialog::setVisible(false);
    if (modalRun) {
      modalRun->done = true;
      // An inner modal run ends first; the outer one stops when it has.
      if (innermostRun == modalRun) CFRunLoopStop(CFRunLoopGetCurrent());
    }
    return;
  }
  if (visible && withOwner && (flags & (Sheet | Modal | 0x20))) return;

  layoutChildren();
  layoutPanels();
  // Sheets and child windows sit on their owner; the rest are centred
  // until positioned.
  bool onOwner = withOwner && (flags & (Sheet | Modal | 0x20));
  if (!onOwner && !isPositioned() && !visible) place();
  MuDialog::setVisible(true);
  if (flags & Modal) {
    PLAT_ASSERT(!runningCodeModal);
    runModal();
  }
}

void MuDialogHeadless::runModal() {
  ModalRun run{this, false, innermostRun};
  innermostRun = &run;
  modalRun = &run;
  runningCodeModal = true;
  bool quit = false;
  // Restores the modal stack however the run ends (a call-out may throw).
  struct Unwind {
    ModalRun* run;
    ~Unwind() {
      innermostRun = run->outer;
      if (run->dialog) {
        run->dialog->modalRun = nullptr;
        run->dialog->runningCodeModal = false;
      }
    }
  } unwind{&run};

  TimerRelay relay;
  while (!run.done) {
    // A socket call-out may start timers: the run returns after each one so
    // that the relay follows them.
    relay.arm();
    CFRunLoopRunResult result = CFRunLoopRunInMode(modalMode, 1e10, true);
    if (run.done) break;
    if (result == kCFRunLoopRunStopped) {
      // Nobody hid the dialog: the application loop is quitting.
      quit = true;
      break;
    }
    // Nothing is scheduled, so nothing could ever end the run.
    if (result == kCFRunLoopRunFinished) break;
  }
  // Pass a quit outward; an outer modal run whose dialog was hidden
  // meanwhile ends now.
  if (quit || (run.outer && run.outer->done)) CFRunLoopStop(CFRunLoopGetCurrent());
}

void setHeadlessScreenSize(Size size) { screenSize() = size; }

Size getHeadlessScreenSize() { return screenSize(); }

std::string headlessClipboard() { return clipboard(); }

void setHeadlessClipboard(const std::string& text) { clipboard() = text; }

bool headlessKey(MuDialog* dialog, uint32_t keysym, bool shift) {
  PLAT_ASSERT(dialog);
  MuDialog::KeyEvent event;
  event.keysym = keysym;
  event.shift = shift;
  bool isCancel = false;
  if (MuDialog::isCloseKey(event, isCancel)) {
    MuElement* focused = dialog->getFocused();
    if (focused && focused->handleSpecialKey(isCancel ? MuElement::KeyEscape : MuElement::KeyReturn,
                                             shift)) {
      return true;
    }
  }
  return dialog->handleKey(event);
}

plat::String MuDialogHeadless::getStateText() const {
  plat::String state = MuDialog::getStateText();
  if (raiseCount == 0) return state;
  return plat::String::format("%sraised %d\n", state.str(), raiseCount);
}

}  // namespace mui
