// The dialog on the headless back-end: panels, self-sizing, placement,
// Return and Escape, closing, the clipboard and modal runs nested in the
// run loop.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tqcore/base/io/FdHandler.h"
#include "tqcore/base/io/IoRunLoopManager.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/plat/Timer.h"
#include "tqcore/uilibs/mui/MoveCallbacks.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuList.h"
#include "tqcore/uilibs/mui/MuStatic.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

using test::addLeaf;

// A leaf with a fixed preferred height.
class Tall : public MuElement {
public:
  // Stores the height that getPreferredHeight reports, so the dialog's layout and self-sizing can
  // be checked against known numbers.
  Tall(MuContainer* parent, const char* id, int height)
      : MuElement(parent, id, nullptr), height(height) {}
  // Ignores the width it is given, so the answer is the same for every width.
  int getPreferredHeight(int) const override { return height; }
  int height;
};

// Builds a Tall under parent and passes it through test::adopt, returning the same pointer typed
// as Tall.
Tall* addTall(MuContainer* parent, const char* id, int height) {
  return test::adopt(parent, new Tall(parent, id, height));
}

// Labels any failure with the element's id, or with a dash when it has none, so that in a test
// with several elements the message names the one that is off.
void expectGeometry(const MuElement* e, int x, int y, int w, int h) {
  SCOPED_TRACE(e->getId() ? e->getId() : "-");
  EXPECT_EQ(e->getPosition(), (Point{x, y}));
  EXPECT_EQ(e->getSize(), (Size{w, h}));
}

// Each test starts with 8 as the ppmm setting, a headless toolkit and a 400 x 300 dialog with the
// id dlg; positions in the following tests are reckoned on a 1920 x 1080 screen.
class Dialog : public ::testing::Test {
protected:
  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
};

// With a margin of 16, the top panel spans y 0 to 40 and the bottom one starts at 300 - 50 = 250,
// both at full width. The main panel gets x 16, y 40 + 16 = 56, width 400 - 2 * 16 = 368 and
// height 300 - 40 - 50 - 2 * 16 = 178. The relayout sends exactly one code 6 notification to the
// dialog's observers.
TEST_F(Dialog, PanelsDockAtTopAndBottomAroundTheMainPanel) {
  ASSERT_EQ(dialog->getMargin(), 16);
  MuElement* main = addTall(dialog.get(), "main", 5);
  Tall* top = addTall(dialog.get(), "top", 40);
  Tall* bottom = addTall(dialog.get(), "bottom", 50);
  dialog->setPanelPlacement(top, MuDialog::PlaceTop);
  dialog->setPanelPlacement(bottom, MuDialog::PlaceBottom);
  // Entries read id:code, as the dlg:6 and ok:1 checks show.
  test::NotificationLog recorder{true};
  dialog->setObserver(&recorder, true);
  dialog->relayout();
  expectGeometry(top, 0, 0, 400, 40);
  expectGeometry(bottom, 0, 250, 400, 50);
  expectGeometry(main, 16, 56, 368, 178);
  EXPECT_EQ(recorder.log, std::vector<std::string>{"dlg:6"});

  // A hidden top panel takes no room; a resize lays out again.
  top->setVisible(false);
  // Without the top panel, the 500 x 400 size puts the bottom panel at y 400 - 50 = 350. The main
  // panel moves up to y 16 and gets height 400 - 50 - 32 = 318.
  dialog->setSize(Size{500, 400});
  expectGeometry(bottom, 0, 350, 500, 50);
  expectGeometry(main, 16, 16, 468, 318);
  dialog->setObserver(&recorder, false);

  // Children keep the order they were added in (main, top, bottom), so index -1 gives the last one
  // and index 3 is past the end.
  EXPECT_EQ(dialog->getChild(-1), bottom);
  EXPECT_EQ(dialog->getChild(3), nullptr);
  // Only an element already counted among the dialog's panels can be placed; the dialog itself is
  // not one, so the lookup fails.
  EXPECT_DEATH(dialog->setPanelPlacement(dialog.get(), 1), "Assertion 'i != panels.end\\(\\)'");
  EXPECT_DEATH(dialog->addChild(nullptr), "Assertion 'element' failed");
  // Removing the main panel leaves the two docked ones.
  dialog->removeChild(main);
  EXPECT_EQ(dialog->getChildCount(), 2);
}

// With 0x1, the height becomes the docked panels plus the height asked for: 40 + 50 + 300 = 390.
// With 0x40, it becomes the docked panels plus the main panel's preferred 5 plus two margins of
// 16: 90 + 5 + 32 = 127. Adding 0x1000 to either keeps the created 400 x 300.
TEST_F(Dialog, SelfSizingFollowsTheFlags) {
  struct Case {
    uint32_t flags;
    int height;  // after layoutPanels; the width stays 400
  } cases[] = {
      {0, 300},                   // sizes nothing
      {0x1, 40 + 50 + 300},       // docked panels plus the panel height
      {0x40, 40 + 50 + 5 + 32},   // the main panel's preferred height plus margins
      {0x1001, 300},              // never resizes itself
      {0x1040, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The arguments are id, title, size, flags and owner; no owner is given here.
    std::unique_ptr<MuDialog> d(MuDialog::create("d", "T", Size{400, 300}, c.flags, nullptr,
                                                  nullptr));
    addTall(d.get(), "main", 5);
    d->setPanelPlacement(addTall(d.get(), "top", 40), MuDialog::PlaceTop);
    d->setPanelPlacement(addTall(d.get(), "bottom", 50), MuDialog::PlaceBottom);
    d->relayout();
    EXPECT_EQ(d->getSize(), (Size{400, c.height}));
  }
}

// An unpositioned 400 x 300 dialog is centred on the 1920 x 1080 screen at (1920 - 400) / 2 = 760
// and (1080 - 300) / 2 = 390. Centring does not count as positioning it.
TEST_F(Dialog, ShowingCentresUntilPositioned) {
  dialog->setVisible(true);
  EXPECT_EQ(dialog->getPosition(), (Point{760, 390}));
  EXPECT_FALSE(dialog->isPositioned());
  dialog->setVisible(false);

  // Over a visible owner; over the screen when the owner is hidden.
  std::unique_ptr<MuDialog> child(
      MuDialog::create("child", "C", Size{100, 50}, 0, dialog.get(), nullptr));
  dialog->setPosition(Point{10, 20});
  dialog->setVisible(true);
  child->setVisible(true);
  // The child is centred over its shown owner: 10 + (400 - 100) / 2 = 160 and 20 + (300 - 50) / 2
  // = 145.
  EXPECT_EQ(child->getPosition(), (Point{10 + 150, 20 + 125}));
  child->setVisible(false);
  dialog->setVisible(false);
  setHeadlessScreenSize(Size{1001, 601});
  child->setVisible(true);
  // On a 1001 x 601 screen the halves round down: (1001 - 100) / 2 = 450.5 gives 450, and (601 -
  // 50) / 2 = 275.5 gives 275.
  EXPECT_EQ(child->getPosition(), (Point{450, 275}));
  child->setVisible(false);
  // Restores the screen size that the later placement checks are computed from.
  setHeadlessScreenSize(Size{1920, 1080});

  // Positioned dialogs stay where they were put.
  child->setPosition(Point{3, 4});
  child->setVisible(true);
  EXPECT_EQ(child->getPosition(), (Point{3, 4}));
  EXPECT_TRUE(child->isPositioned());

  // Tiny dialogs are 1 x 1.
  std::unique_ptr<MuDialog> tiny = toolkit.dialog("tiny", Size{0, 0});
  // A requested 0 x 0 is raised to 1 x 1.
  EXPECT_EQ(tiny->getSize(), (Size{1, 1}));
}

// A shown dialog grows and shrinks alike on opposite sides and stays on
// the screen; a hidden one only takes the size.
TEST_F(Dialog, ResizingAboutTheCentreKeepsItWhereItWasOnTheScreen) {
  // The hidden dialog only takes the new size. Showing it then centres 500 x 300 at (1920 - 500) /
  // 2 = 710, 390.
  dialog->resizeAboutCentre(Size{500, 300});
  dialog->setVisible(true);
  EXPECT_EQ(dialog->getPosition(), (Point{710, 390}));
  dialog->resizeAboutCentre(Size{600, 400});
  EXPECT_EQ(dialog->getSize(), (Size{600, 400}));
  // Growing by 100 x 100 moves the corner back by half of that on each axis (710 - 50 = 660, 390 -
  // 50 = 340), so the centre stays put. Shrinking back returns the corner to 710, 390 and still
  // leaves the dialog unpositioned.
  EXPECT_EQ(dialog->getPosition(), (Point{660, 340}));
  dialog->resizeAboutCentre(Size{500, 300});
  EXPECT_EQ(dialog->getPosition(), (Point{710, 390}));
  EXPECT_FALSE(dialog->isPositioned());

  // Near the screen's corner it stops at the edges; one larger than the
  // screen keeps its top-left corner on it.
  dialog->setPosition(Point{1400, 700});
  dialog->resizeAboutCentre(Size{600, 400});
  // From 1400, 700 the centred corner would be 1350, 650. But 1350 + 600 passes the right edge at
  // 1920, so x stops at 1920 - 600 = 1320; 650 + 400 = 1050 still fits, so y keeps 650.
  EXPECT_EQ(dialog->getPosition(), (Point{1320, 650}));
  dialog->resizeAboutCentre(Size{2000, 1200});
  // At 2000 x 1200 no placement fits on the screen, so the top-left corner is pinned at 0, 0.
  EXPECT_EQ(dialog->getPosition(), (Point{0, 0}));
  dialog->setVisible(false);
  dialog->setPosition(Point{5, 6});
  dialog->resizeAboutCentre(Size{300, 200});
  // Once hidden again, the dialog keeps the position set by hand and only takes the new size.
  EXPECT_EQ(dialog->getPosition(), (Point{5, 6}));
  EXPECT_EQ(dialog->getSize(), (Size{300, 200}));
}

// The state text lists the common element state first, then the element type and one line per
// dialog flag. 0x1017 turns on all five flags; the fixture's default dialog has none of them.
TEST_F(Dialog, StateTextAndDumpValue) {
  std::unique_ptr<MuDialog> d(
      MuDialog::create("d", "Hello", Size{10, 10}, 0x1017, nullptr, nullptr));
  EXPECT_STREQ(d->getStateText().str(),
               "shown 0\nenabled 1\nlocked 0\npos 0,0\nsize 10,10\n"
               "element Dialog\nfixedsize 1\ndisableclose 1\nnohide 1\nmodal 1\n"
               "absfixedsize 1\n");
  d->setTitle("Bye");
  // The dump line carries the type, geometry, shown and enabled states and the current title.
  EXPECT_EQ(headlessDumpTree(*d), "dialog - pos 0,0 size 10,10 shown 0 enabled 1 Bye\n");
  // Skips the five common lines, whose pos and size differ between the two dialogs, to compare
  // only the dialog part.
  EXPECT_STREQ(dialog->getStateText().str() + strlen("shown 0\nenabled 1\nlocked 0\npos 0,0\n"
                                                     "size 400,300\n"),
               "element Dialog\nfixedsize 0\ndisableclose 0\nnohide 0\nmodal 0\n"
               "absfixedsize 0\n");
}

TEST_F(Dialog, ReturnAndEscapeReachTheRoleButtons) {
  MuElement* ok = addLeaf(dialog.get(), "ok");
  MuElement* cancel = addLeaf(dialog.get(), "cancel");
  test::NotificationLog recorder{true};
  dialog->setObserver(&recorder, true);
  // Returns the notifications logged since the last call, minus the code 6 layout entries, and
  // empties the log for the next check.
  auto actions = [&] {
    std::vector<std::string> got;
    for (const std::string& entry : recorder.log) {
      if (entry.back() != '6') got.push_back(entry);
    }
    recorder.log.clear();
    return got;
  };

  // No buttons: nothing handles the keys.
  EXPECT_FALSE(headlessKey(dialog.get(), MuDialog::KeyEscape));
  EXPECT_FALSE(headlessKey(dialog.get(), MuDialog::KeyReturn));
  dialog->setButton(MuDialog::RoleDefault, ok);
  dialog->setButton(MuDialog::RoleCancel, cancel);
  // Return clicks the default button and Escape the cancel one, each showing up as a code 1
  // notification from that button. Any other key stays unhandled.
  EXPECT_TRUE(headlessKey(dialog.get(), MuDialog::KeyReturn));
  EXPECT_TRUE(headlessKey(dialog.get(), MuDialog::KeyEscape));
  EXPECT_FALSE(headlessKey(dialog.get(), 'a'));
  EXPECT_EQ(actions(), (std::vector<std::string>{"ok:1", "cancel:1"}));

  // A disabled or locked default button is not handled.
  ok->setEnabled(false);
  EXPECT_FALSE(headlessKey(dialog.get(), MuDialog::KeyReturn));
  ok->setEnabled(true);
  ok->setLocked(true);
  EXPECT_FALSE(headlessKey(dialog.get(), MuDialog::KeyReturn));
  ok->setLocked(false);
  EXPECT_EQ(actions(), std::vector<std::string>{});

  // The key callback comes first.
  struct Keys : MuDialog::KeyCallback {
    // Escape reaches handleRole as role 1 and Return as role 0. Taking role 1 keeps the cancel
    // button from being clicked; declining role 0 lets the dialog click ok itself.
    bool handleRole(int role, MuDialog*) override {
      roles.push_back(role);
      return role == 1;
    }
    std::vector<int> roles;
  } keys;
  dialog->setKeyCallback(&keys);
  EXPECT_TRUE(headlessKey(dialog.get(), MuDialog::KeyEscape));
  EXPECT_TRUE(headlessKey(dialog.get(), MuDialog::KeyReturn));
  EXPECT_EQ(keys.roles, (std::vector<int>{1, 0}));
  EXPECT_EQ(actions(), std::vector<std::string>{"ok:1"});
  dialog->setKeyCallback(nullptr);

  // The focused element's handleSpecialKey is asked before the dialog.
  struct Special : MuElement {
    using MuElement::MuElement;
    // Records key * 10 + shift, so Escape with shift gives 11 and plain Return gives 0. Claiming
    // Escape keeps cancel from being clicked, while Return, declined here, goes on to the dialog
    // and clicks ok.
    bool handleSpecialKey(int key, bool shift) override {
      keys.push_back(key * 10 + shift);
      return key == KeyEscape;
    }
    std::vector<int> keys;
  };
  Special* edit = test::adopt(dialog.get(), new Special(dialog.get(), "edit", nullptr));
  // Focus decides which element is asked about the key before the dialog.
  edit->setFocus();
  EXPECT_TRUE(headlessKey(dialog.get(), MuDialog::KeyEscape, true));
  EXPECT_TRUE(headlessKey(dialog.get(), MuDialog::KeyReturn));
  EXPECT_EQ(edit->keys, (std::vector<int>{11, 0}));
  EXPECT_EQ(actions(), std::vector<std::string>{"ok:1"});
  dialog->setObserver(&recorder, false);

  // Only roles 0 and 1 exist; any other role stops on the assertion.
  EXPECT_DEATH(dialog->setButton(2, ok), "Assertion 'role == 0 \\|\\| role == 1' failed");
}

TEST_F(Dialog, ARefusingCloseCallbackKeepsTheDialogOpen) {
  struct Closer : MuDialog::CloseCallback {
    // The dialog asks canClose before hiding. A false answer makes close return false, leaves the
    // dialog shown and sends nothing; a true one hides it with a single code 3 notification.
    bool canClose(MuDialog*) override { return allow; }
    bool allow = false;
  } closer;
  test::NotificationLog recorder{true};
  dialog->setObserver(&recorder, true);
  dialog->setCloseCallback(&closer);
  dialog->setVisible(true);
  // Drops what showing the dialog logged, so only what close sends is checked.
  recorder.log.clear();
  EXPECT_FALSE(dialog->close());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(recorder.log, std::vector<std::string>{});
  closer.allow = true;
  EXPECT_TRUE(dialog->close());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(recorder.log, std::vector<std::string>{"dlg:3"});
  dialog->setObserver(&recorder, false);
}

// Each case gives the expected canMove of both callbacks for a press at 5, 5 on that element, with
// a null element standing for the dialog's background. Buttons and links refuse with both
// callbacks; check boxes, radio buttons and lists refuse only with the controls one; everything
// else may move the dialog.
TEST_F(Dialog, ReadyMadeMoveCallbacksLeaveButtonsOrEveryControlToClicks) {
  MuLayout* panel = MuLayout::create(dialog.get(), "panel", MuLayout::Vertical);
  MuCheck* check = MuCheck::create(panel, "check", "Check", 0);
  struct Case {
    const char* what;
    MuElement* element;
    bool exceptButtons;
    bool exceptControls;
  } cases[] = {
      {"the background", nullptr, true, true},
      {"a layout", panel, true, true},
      {"a static text", MuStatic::create(panel, "text", "Text", 0), true, true},
      {"an edit", MuEdit::create(panel, "edit", "Edit", 0, 0), true, true},
      {"a choice", MuChoice::create(panel, "choice", "Choice", 0), true, true},
      {"a button", MuButton::create(panel, "ok", "OK", 0, 0), false, false},
      {"a link", MuButton::create(panel, "link", "Link", 2, 0), false, false},
      {"a check box", check, true, false},
      {"a radio button", MuCheck::create(panel, "radio", "Radio", 1, check), true, false},
      {"a list", MuList::create(panel, "list", 0, 0), true, false},
  };
  // instance hands out one shared object per kind, as the address checks at the end confirm.
  MuDialog::MoveCallback& exceptButtons = MoveCallbackExceptButtons::instance();
  MuDialog::MoveCallback& exceptControls = MoveCallbackExceptControls::instance();
  for (const Case& c : cases) {
    EXPECT_EQ(exceptButtons.canMove(dialog.get(), c.element, Point{5, 5}), c.exceptButtons) << c.what;
    EXPECT_EQ(exceptControls.canMove(dialog.get(), c.element, Point{5, 5}), c.exceptControls) << c.what;
  }
  EXPECT_EQ(&MoveCallbackExceptButtons::instance(), &exceptButtons);
  EXPECT_EQ(&MoveCallbackExceptControls::instance(), &exceptControls);
}

TEST_F(Dialog, CopyToClipboardFillsTheProcessClipboard) {
  // Empties the clipboard first, so the check cannot pass on text left behind by another test.
  setHeadlessClipboard("");
  dialog->copyToClipboard("secret \xc3\xa9");
  EXPECT_EQ(headlessClipboard(), "secret \xc3\xa9");
  // A null text clears the clipboard to an empty string.
  dialog->copyToClipboard(nullptr);
  EXPECT_EQ(headlessClipboard(), "");
}

// Runs action when its timer fires.
struct Step : plat::Timer::Callback {
  // action is declared before timer, so it is built first and destroyed last; the timer never
  // fires into a half-built Step.
  explicit Step(std::function<void()> action) : action(std::move(action)) {}
  // Runs inside the loop's timer dispatch, so an action that shows a modal dialog blocks here
  // until that nested run ends.
  bool handleTimeout(plat::Timer*) override {
    action();
    return false;
  }
  std::function<void()> action;
  plat::Timer timer{this};
};

// One end of a socket pair; reads one byte a call.
struct ByteReader : io::FdHandler {
  // Registers with the current FdManager and asks only for readability, so it has to be built
  // where the test's loop will serve it. The destructor unregisters it.
  explicit ByteReader(int fd, std::function<void()> onByte) : FdHandler(fd), onByte(onByte) {
    io::FdManager::current()->registerHandler(this, true);
    io::FdManager::current()->setInterest(this, true, false, false, false, false);
  }
  ~ByteReader() override { io::FdManager::current()->registerHandler(this, false); }
  // Takes a single byte per readiness, so two bytes queued at once lead to two calls on separate
  // passes of the loop. A failed or empty read calls nothing.
  void fdReadable() override {
    char byte;
    if (read(fd, &byte, 1) == 1) onByte();
  }
  std::function<void()> onByte;
};

struct SocketPair {
  // Bytes are written to fds[1], and the readers watch fds[0].
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
  void send(int n) {
    for (int i = 0; i < n; i++) EXPECT_EQ(write(fds[1], "x", 1), 1);
  }
  ~SocketPair() { close(fds[1]); }
  int fds[2];
};

// Ends a test loop that hangs.
struct Watchdog {
  // If a test's loop has not ended after 20000 on the timer's clock, quitting with 99 makes run
  // return a code that no test expects.
  Step step{[] { os::AppLoop::quit(99); }};
  Watchdog() { step.timer.start(20000); }
};

// The modal box's nested run must still deliver the timer and the socket byte queued before it was
// shown. Only when both have arrived is closer started, which dumps the still-shown box at (1920 -
// 200) / 2 = 860, (1080 - 100) / 2 = 490 and then hides it, ending the run so setVisible returns.
TEST_F(Dialog, AModalRunKeepsServingTimersAndSockets) {
  os::AppLoop loop;
  Watchdog watchdog;
  std::unique_ptr<MuDialog> box(
      MuDialog::create("box", "Box", Size{200, 100}, MuDialog::Modal, nullptr, nullptr));
  std::vector<std::string> log;
  SocketPair pair;
  bool timerRan = false;
  bool byteRead = false;
  Step closer([&] {
    log.push_back(headlessDumpTree(*box));
    box->setVisible(false);
  });
  auto maybeClose = [&] {
    // Closing waits for both events, whichever of them comes last.
    if (timerRan && byteRead) closer.timer.start(0);
  };
  Step second([&] {
    timerRan = true;
    maybeClose();
  });
  ByteReader reader(pair.fds[0], [&] {
    byteRead = true;
    maybeClose();
  });
  Step opener([&] {
    second.timer.start(1);
    pair.send(1);
    // Blocks in the modal run until closer hides the box.
    box->setVisible(true);
    log.push_back("returned");
    // Ends the main run with 0, but only after the modal one has returned.
    os::AppLoop::quit(0);
  });
  opener.timer.start(0);
  // run returns the code passed to quit.
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{
                     "dialog - pos 860,490 size 200,100 shown 1 enabled 1 Box modal\n",
                     "returned"}));
  // No modal run is left marked once the box has been hidden.
  EXPECT_FALSE(static_cast<MuDialogHeadless*>(box.get())->isRunningModal());
}

// Two bytes are queued for the first reader. Its first call shows the box, and within that modal
// run only the second reader is served, although a byte still waits on the first socket. The first
// reader's second call comes only after the box returns, and it quits.
TEST_F(Dialog, ASocketWhoseCallBackRunsAModalBoxWaitsUntilItReturns) {
  os::AppLoop loop;
  Watchdog watchdog;
  std::unique_ptr<MuDialog> box(
      MuDialog::create("box", "Box", Size{200, 100}, MuDialog::Modal, nullptr, nullptr));
  SocketPair first;
  SocketPair second;
  std::vector<std::string> log;
  int firstReads = 0;
  ByteReader opener(first.fds[0], [&] {
    firstReads++;
    log.push_back("first " + std::to_string(firstReads));
    if (firstReads == 1) {
      second.send(1);
      box->setVisible(true);
      log.push_back("box returned");
    } else {
      os::AppLoop::quit(0);
    }
  });
  ByteReader closer(second.fds[0], [&] {
    log.push_back("second sees " + std::to_string(firstReads));
    box->setVisible(false);
  });
  first.send(2);
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second sees 1", "box returned",
                                           "first 2"}));
}

// An action queued before a modal show fires during the nested run and shows the same box again,
// which stops the process on the assertion.
TEST_F(Dialog, ShowingAModalDialogDuringItsOwnRunIsFatal) {
  EXPECT_DEATH(
      {
        os::AppLoop loop;
        std::unique_ptr<MuDialog> box(
            MuDialog::create("box", "Box", Size{20, 10}, MuDialog::Modal, nullptr, nullptr));
        Step again([&] { box->setVisible(true); });
        Step opener([&] {
          again.timer.start(0);
          box->setVisible(true);
        });
        opener.timer.start(0);
        loop.run();
      },
      "Assertion '!runningCodeModal' failed");
}

// A sheet over a shown owner becomes visible at once and starts no modal run.
TEST_F(Dialog, ASheetShowsWithoutANestedRun) {
  dialog->setVisible(true);
  std::unique_ptr<MuDialog> sheet(
      MuDialog::create("sheet", "S", Size{20, 10}, MuDialog::Sheet, dialog.get(), nullptr));
  sheet->setVisible(true);  // returns at once
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_FALSE(static_cast<MuDialogHeadless*>(sheet.get())->isRunningModal());
  sheet->setVisible(false);
  EXPECT_FALSE(sheet->isVisible());
}

// Two nested modal runs; the quit in the inner one ends both and the main
// run, which returns the code. In a child process, as the loop must not
// leave a pending stop behind.
TEST_F(Dialog, QuitDuringModalRunsEndsThemAllAndTheMainRun) {
  // A quit from the innermost run makes the inner show return first, then the outer one, then the
  // main run with code 5, and neither dialog is hidden. Any other order or visibility exits with
  // 50, so only the expected path yields 5.
  EXPECT_EXIT(
      {
        os::AppLoop loop;
        std::unique_ptr<MuDialog> outer(
            MuDialog::create("outer", "O", Size{20, 10}, MuDialog::Modal, nullptr, nullptr));
        std::unique_ptr<MuDialog> inner(
            MuDialog::create("inner", "I", Size{20, 10}, MuDialog::Modal, nullptr, nullptr));
        std::string order;
        Watchdog watchdog;
        Step quitter([&] { os::AppLoop::quit(5); });
        Step innerOpener([&] {
          // Queued here so that it fires inside the inner modal run.
          quitter.timer.start(0);
          inner->setVisible(true);
          order += "i";
        });
        Step outerOpener([&] {
          innerOpener.timer.start(0);
          // This show is still blocked when the inner one returns, so i is appended before o.
          outer->setVisible(true);
          order += "o";
        });
        outerOpener.timer.start(0);
        int code = loop.run();
        bool sound = order == "io" && outer->isVisible() && inner->isVisible();
        exit(sound ? code : 50);
      },
      ::testing::ExitedWithCode(5), "");
}

// Hiding the outer dialog during the inner run does not end the inner run. The outer show returns
// only after closeInner hides the inner dialog, giving c, then i, then o.
TEST_F(Dialog, HidingTheOuterOfTwoModalRunsEndsItWhenTheInnerEnds) {
  os::AppLoop loop;
  Watchdog watchdog;
  std::unique_ptr<MuDialog> outer(
      MuDialog::create("outer", "O", Size{20, 10}, MuDialog::Modal, nullptr, nullptr));
  std::unique_ptr<MuDialog> inner(
      MuDialog::create("inner", "I", Size{20, 10}, MuDialog::Modal, nullptr, nullptr));
  std::string order;
  Step closeInner([&] {
    order += "c";
    inner->setVisible(false);
  });
  Step hideOuter([&] {
    // Runs within the inner run, while the outer dialog's run waits below it.
    outer->setVisible(false);
    closeInner.timer.start(0);
  });
  Step innerOpener([&] {
    hideOuter.timer.start(0);
    inner->setVisible(true);
    order += "i";
  });
  Step outerOpener([&] {
    innerOpener.timer.start(0);
    outer->setVisible(true);
    order += "o";
    os::AppLoop::quit(0);
  });
  outerOpener.timer.start(0);
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(order, "cio");
}

}  // namespace
}  // namespace mui
