// mui::MuDialogHeadless: the dialog of the headless back-end. It behaves as
// the Cocoa dialog does: it keeps its title, content size (at least 1 x 1),
// top-left position, shown flag and least size; showing lays it out and
// centres a dialog never positioned over its visible owner, else on the
// screen; a modal dialog (0x10) runs the current thread's run loop nested
// in the modal mode until it is hidden, so sockets and timers go on being
// served. A quit (a stop of the run loop) during a modal run ends every
// modal run and then the main run.
//
// The screen is 1920 x 1080 unless a test sets another size, and the
// clipboard is one process-wide text that tests read.
#pragma once

#include <memory>
#include <string>

#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/ui/MenuBar.h"

namespace mui {

class MuDialogHeadless : public MuDialog {
public:
  // Hidden, with a content size of at least 1 x 1.
  MuDialogHeadless(const char* id, const char* title, Size size, uint32_t flags,
                   MuDialog* owner);
  // Hides the dialog (ending its modal run) and deletes the panels.
  ~MuDialogHeadless() override;

  // Show: layoutChildren, layoutPanels, then place and show it; with 0x10
  // the call returns when the dialog is hidden (or the run loop quits).
  // Showing a modal dialog again during its own run is the fatal assertion
  // "!runningCodeModal". Hide: ends the modal run.
  void setVisible(bool shown) override;
  // The dialog's layout, then lays out again.
  void addChild(MuElement* element) override;
  void removeChild(MuElement* element) override;
  void setMinSize(Size size) override { minSize = size; }
  void setTitle(const char* title) override { this->title = title ? title : ""; }
  Size getScreenSize() const override;
  // Its screen position: the content has no insets here.
  Point getDialogPosition() const override { return getPosition(); }
  // The dialog itself stands for its window (an auto-hider attaches to it).
  NativeWindow getNativeWindow() override { return this; }
  // Fills the process-wide clipboard; nothing logs it.
  void copyToClipboard(const char* text) override;
  // A ui::MenuBarHeadless made on first use (later callbacks are ignored).
  // Like every menu bar it is the single instance: a second dialog's
  // request while one lives is the fatal assertion "!inst_".
  ui::MenuBar* getMenuBar(ui::MenuActionCallback* callback) override;

  const std::string& getTitle() const { return title; }
  Size getMinSize() const { return minSize; }
  // True while setVisible(true) runs this dialog's modal loop.
  bool isRunningModal() const { return runningCodeModal; }
  // The dialog's state, then "raised N" once mui::HeadlessBackend::raise
  // raised it.
  plat::String getStateText() const override;
  // How often mui::HeadlessBackend::raise raised it.
  int getRaiseCount() const { return raiseCount; }
  void countRaise() { raiseCount++; }

  // One modal run, kept on the stack of the showing call.
  struct ModalRun;

private:

  void place();
  void runModal();

  std::string title;
  Size minSize;
  bool runningCodeModal = false;
  int raiseCount = 0;
  ModalRun* modalRun = nullptr;
  std::unique_ptr<ui::MenuBar> menuBar;
};

// The screen size that dialogs centre on.
void setHeadlessScreenSize(Size size);
Size getHeadlessScreenSize();

// The text last put on the clipboard (empty before any); setting it is for
// tests.
std::string headlessClipboard();
void setHeadlessClipboard(const std::string& text);

// Delivers a key press as the Cocoa dialog does: for Return and Escape the
// focused element's handleSpecialKey is asked first, then the dialog's
// handleKey. True when something consumed the key.
bool headlessKey(MuDialog* dialog, uint32_t keysym, bool shift = false);

}  // namespace mui
