// The element tree on the headless back-end: dotted paths, containers,
// observers and notifications, state texts, styles and focus.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tqcore/uilibs/mui/MuContainerSingle.h"
#include "tqcore/uilibs/mui/MuScroll.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

using test::addBox;
using test::addLeaf;
using test::adopt;
using test::TestBox;

// Same setup as the dialog tests: ppmm 8, a headless toolkit and a 400 x 300 dialog with the id
// dlg.
class ElementTree : public ::testing::Test {
protected:
  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> dialog = toolkit.dialog();
};

std::string pathOf(const MuElement* element) {
  return element ? element->getPath().str() : "<none>";
}

TEST_F(ElementTree, PathsFindAndNameElements) {
  MuElement* ok = addLeaf(addBox(dialog.get(), "buttons"), "ok");
  TestBox* unnamed = addBox(dialog.get(), nullptr);
  MuElement* name = addLeaf(unnamed, "name");
  MuElement* anonymous = addLeaf(unnamed, nullptr);
  TestBox* firstA = addBox(dialog.get(), "a");
  MuElement* ax = addLeaf(firstA, "x");
  MuElement* ab = addLeaf(addBox(addBox(dialog.get(), nullptr), "a"), "b");

  // A box without an id adds nothing to a path, so name is found at the top level, and a box
  // nested in an unnamed box answers to a. Each dotted part must match a child at its depth: ok
  // alone misses because it sits in buttons, and empty parts, as in buttons., an empty string or
  // .ok, match nothing.
  struct Case {
    const char* path;
    MuElement* expected;
    const char* expectedPath;
  } cases[] = {
      {"buttons.ok", ok, "buttons.ok"},
      {"name", name, "name"},
      // "a" first matches the box without "b"; the search goes on.
      {"a.b", ab, "a.b"},
      {"a.x", ax, "a.x"},
      {"a", firstA, "a"},
      {"buttons", ok->getParent(), "buttons"},
      {"ok", nullptr, nullptr},
      {"buttons.ok.more", nullptr, nullptr},
      {"buttons.", nullptr, nullptr},
      {"", nullptr, nullptr},
      {".ok", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    MuElement* found = dialog->findByPath(c.path);
    EXPECT_EQ(found, c.expected) << c.path << " found " << pathOf(found);
    if (c.expected) {
      EXPECT_EQ(pathOf(found), c.expectedPath) << c.path;
    }
  }
  // A null path names the element it was asked of, and a search from ok looks only below ok.
  EXPECT_EQ(dialog->findByPath(nullptr), dialog.get());
  EXPECT_EQ(ok->findByPath(nullptr), ok);
  EXPECT_EQ(ok->findByPath("x"), nullptr);
  // The dialog has no path whatever its id; an element without id has its
  // parent's path.
  EXPECT_TRUE(dialog->getPath().isNull());
  EXPECT_TRUE(unnamed->getPath().isNull());
  EXPECT_EQ(pathOf(anonymous), "");
  // An id-less leaf in buttons takes its parent's path.
  MuElement* inButtons = addLeaf(static_cast<MuContainer*>(ok->getParent()), nullptr);
  EXPECT_EQ(pathOf(inButtons), "buttons");
}

// Sets a flag when destroyed.
class Tracked : public MuElement {
public:
  // Lets a test see when its container deletes it.
  Tracked(MuContainer* parent, const char* id, bool* destroyed)
      : MuElement(parent, id, nullptr), destroyed(destroyed) {}
  ~Tracked() override { *destroyed = true; }

private:
  bool* destroyed;
};

// Holds at most one child. Indexes 0 and -1 both reach it, any other index gives null, and
// adopting a second child deletes the first.
TEST_F(ElementTree, SingleChildContainer) {
  MuContainerSingle* single = adopt(dialog.get(), new MuContainerSingle(dialog.get(), "frame"));
  EXPECT_EQ(single->getChildCount(), 0);
  EXPECT_EQ(single->getChild(0), nullptr);

  bool firstGone = false, secondGone = false;
  Tracked* first = adopt(single, new Tracked(single, "first", &firstGone));
  EXPECT_EQ(single->getChildCount(), 1);
  EXPECT_EQ(single->getChild(0), first);
  EXPECT_EQ(single->getChild(-1), first);
  EXPECT_EQ(single->getChild(1), nullptr);
  EXPECT_EQ(single->getChild(-2), nullptr);
  EXPECT_EQ(pathOf(dialog->findByPath("frame.first")), "frame.first");

  Tracked* second = adopt(single, new Tracked(single, "second", &secondGone));
  EXPECT_TRUE(firstGone);
  EXPECT_EQ(single->getChild(-1), second);

  EXPECT_DEATH(single->remove(nullptr), "Assertion 'element' failed");
  // Built with single as its parent but never adopted, so it is not the held child, and removing
  // it trips the assertion.
  MuElement stranger(single, "stranger", nullptr);
  EXPECT_DEATH(single->removeChild(&stranger), "Assertion 'element == child.get\\(\\)' failed");

  // remove deletes the child, as the flag shows, and leaves the container empty.
  single->remove(second);
  EXPECT_TRUE(secondGone);
  EXPECT_EQ(single->getChildCount(), 0);
}

// Records what reaches it; an optional action runs inside notify.
class Recorder : public MuObserver {
public:
  explicit Recorder(std::string name, std::vector<std::string>* log) : name(name), log(log) {}

  // Logs first, then lets the base notify hand the code to the matching handler, so a handler's
  // entry always follows its notify entry.
  void notify(MuElement* source, uint32_t code) override {
    log->push_back(name + " notify " + std::to_string(code) + " " + pathOf(source));
    MuObserver::notify(source, code);
    // Last: the action may delete the source. A copy runs, so that the
    // action may replace itself.
    if (action) {
      std::function<void()> run = action;
      run();
    }
  }
  void onAction(MuElement* element) override { log->push_back(name + " action " + pathOf(element)); }
  void onChange(MuElement* element) override { log->push_back(name + " change " + pathOf(element)); }
  void onDialogClosed(MuDialog* dialog) override {
    log->push_back(name + " closed " + (dialog ? dialog->getId() : "null"));
  }
  void onDialogLayout(MuDialog* dialog) override {
    log->push_back(name + " layout " + (dialog ? dialog->getId() : "null"));
  }

  std::function<void()> action;

private:
  std::string name;
  std::vector<std::string>* log;
};

typedef std::vector<std::string> Log;

// Codes 0, 1, 3 and 6 reach onChange, onAction, onDialogClosed and onDialogLayout. The closed and
// layout handlers get the dialog, logged as dlg, rather than the source. The observer on ok runs
// before the box's, then the dialog's, as the code bubbles up.
TEST_F(ElementTree, NotificationsDispatchAndBubbleToTheDialog) {
  MuElement* ok = addLeaf(addBox(dialog.get(), "buttons"), "ok");
  Log log;
  Recorder leaf("leaf", &log), box("box", &log), root("root", &log);
  ok->setObserver(&leaf, true);
  ok->getParent()->setObserver(&box, true);
  dialog->setObserver(&root, true);

  struct Case {
    uint32_t code;
    Log expected;
  } cases[] = {
      {0, {"leaf notify 0 buttons.ok", "leaf change buttons.ok", "box notify 0 buttons.ok",
           "box change buttons.ok", "root notify 0 buttons.ok", "root change buttons.ok"}},
      {1, {"leaf notify 1 buttons.ok", "leaf action buttons.ok", "box notify 1 buttons.ok",
           "box action buttons.ok", "root notify 1 buttons.ok", "root action buttons.ok"}},
      {3, {"leaf notify 3 buttons.ok", "leaf closed dlg", "box notify 3 buttons.ok",
           "box closed dlg", "root notify 3 buttons.ok", "root closed dlg"}},
      {6, {"leaf notify 6 buttons.ok", "leaf layout dlg", "box notify 6 buttons.ok",
           "box layout dlg", "root notify 6 buttons.ok", "root layout dlg"}},
  };
  for (const Case& c : cases) {
    log.clear();
    ok->notifyObservers(ok, c.code);
    EXPECT_EQ(log, c.expected) << "code " << c.code;
  }
  // Codes the base dispatcher ignores reach notify and none of the handlers.
  for (uint32_t code : {2u, 4u, 5u, 7u, 8u, 0xFFFFFFFFu}) {
    log.clear();
    ok->notifyObservers(ok, code);
    std::string c = std::to_string(code);
    EXPECT_EQ(log, (Log{"leaf notify " + c + " buttons.ok", "box notify " + c + " buttons.ok",
                        "root notify " + c + " buttons.ok"}))
        << "code " << code;
  }
}

// Attaching the same observer twice makes two entries, and a single detach removes both.
TEST_F(ElementTree, AnObserverAttachedTwiceIsCalledTwiceAndRemovedAtOnce) {
  MuElement* ok = addLeaf(dialog.get(), "ok");
  Log log;
  Recorder twice("twice", &log);
  ok->setObserver(&twice, true);
  ok->setObserver(&twice, true);
  ok->notifyObservers(ok, 4);
  EXPECT_EQ(log, (Log{"twice notify 4 ok", "twice notify 4 ok"}));

  log.clear();
  ok->setObserver(&twice, false);
  ok->notifyObservers(ok, 4);
  EXPECT_TRUE(log.empty());
}

TEST_F(ElementTree, ObserversChangedDuringANotification) {
  MuElement* ok = addLeaf(dialog.get(), "ok");
  Log log;
  Recorder first("first", &log), second("second", &log), third("third", &log),
      late("late", &log);
  ok->setObserver(&first, true);
  ok->setObserver(&second, true);
  ok->setObserver(&third, true);
  // The first removes the third and adds a late one: the third is skipped
  // in this pass, the late one waits for the next.
  first.action = [&] {
    ok->setObserver(&third, false);
    ok->setObserver(&late, true);
    first.action = nullptr;
  };
  ok->notifyObservers(ok, 5);
  EXPECT_EQ(log, (Log{"first notify 5 ok", "second notify 5 ok"}));
  log.clear();
  ok->notifyObservers(ok, 5);
  EXPECT_EQ(log, (Log{"first notify 5 ok", "second notify 5 ok", "late notify 5 ok"}));

  // A nested notification: removing an observer reaches the outer pass too.
  log.clear();
  // Clears its own action before the nested pass so it does not recurse. late is removed before
  // either pass reaches it, so neither the nested code 7 pass nor the rest of the outer pass calls
  // it, and third stays gone.
  second.action = [&] {
    second.action = nullptr;
    ok->setObserver(&late, false);
    ok->notifyObservers(ok, 7);
  };
  ok->notifyObservers(ok, 5);
  EXPECT_EQ(log, (Log{"first notify 5 ok", "second notify 5 ok", "first notify 7 ok",
                      "second notify 7 ok"}));
}

TEST_F(ElementTree, DeletingTheElementInANotificationEndsIt) {
  TestBox* box = addBox(dialog.get(), "box");
  MuElement* ok = addLeaf(box, "ok");
  Log log;
  Recorder killer("killer", &log), after("after", &log), parent("parent", &log);
  ok->setObserver(&killer, true);
  ok->setObserver(&after, true);
  box->setObserver(&parent, true);
  // Removing ok from its box inside the first observer's notify deletes it, and the pass stops
  // right there.
  killer.action = [&] { box->remove(ok); };
  ok->notifyObservers(ok, 0);
  // Neither the next observer nor the parent hears of it.
  EXPECT_EQ(log, (Log{"killer notify 0 box.ok", "killer change box.ok"}));
  EXPECT_EQ(box->getChildCount(), 0);

  // Deleting the whole dialog from a bubbled notification ends it too.
  MuElement* leaf = addLeaf(box, "leaf");
  log.clear();
  // root sits above the box, so it would hear the code next had deleting the dialog not ended the
  // pass.
  parent.action = [&] { dialog.reset(); };
  Recorder root("root", &log);
  dialog->setObserver(&root, true);
  leaf->notifyObservers(leaf, 4);
  EXPECT_EQ(log, (Log{"parent notify 4 box.leaf"}));
  EXPECT_EQ(dialog, nullptr);
}

TEST_F(ElementTree, AThrowingObserverLeavesTheElementUsable) {
  MuElement* ok = addLeaf(dialog.get(), "ok");
  Log log;
  Recorder thrower("thrower", &log), other("other", &log);
  // The exception leaves notifyObservers while the pass is still in progress.
  thrower.action = [] { throw std::runtime_error("observer failed"); };
  ok->setObserver(&thrower, true);
  ok->setObserver(&other, true);
  EXPECT_THROW(ok->notifyObservers(ok, 1), std::runtime_error);
  // No record of the failed pass is left behind to be touched.
  ok->setObserver(&other, false);
  thrower.action = nullptr;
  log.clear();
  ok->notifyObservers(ok, 4);
  EXPECT_EQ(log, (Log{"thrower notify 4 ok"}));
}

TEST_F(ElementTree, StateTexts) {
  dialog->setVisible(true);
  TestBox* box = addBox(dialog.get(), "box");
  MuElement* ok = addLeaf(box, "ok", "O&K");
  ok->setPosition(Point{3, 4});
  ok->setSize(Size{10, 20});
  // Each line of the state text is a key and a value. The label line appears only when a label was
  // set, and the label is printed as given, ampersand included.
  EXPECT_STREQ(ok->getStateText().str(),
               "shown 1\nenabled 1\nlocked 0\npos 3,4\nsize 10,20\nlabel O&K\n");

  // A locked element is enabled but disabled on screen.
  ok->setLocked(true);
  EXPECT_STREQ(ok->getStateText().str(),
               "shown 1\nenabled 1\nlocked 1\npos 3,4\nsize 10,20\nlabel O&K\n");
  // The platform object sees the element as disabled while it is locked or not enabled, and as
  // enabled only once both clear.
  EXPECT_FALSE(MuCommonHeadless::of(ok)->isEnabled());
  ok->setEnabled(false);
  ok->setLocked(false);
  EXPECT_FALSE(MuCommonHeadless::of(ok)->isEnabled());
  ok->setEnabled(true);
  EXPECT_TRUE(MuCommonHeadless::of(ok)->isEnabled());

  // Hidden parent: shown 0, although the element itself is visible.
  box->setVisible(false);
  EXPECT_TRUE(ok->isVisible());
  EXPECT_STREQ(ok->getStateText().str(),
               "shown 0\nenabled 1\nlocked 0\npos 3,4\nsize 10,20\nlabel O&K\n");

  // A panel of the dialog is laid out when added.
  MuElement* multi = addLeaf(dialog.get(), "multi", "two\nlines\\");
  // Laid out inside the 16 margins: 400 - 32 = 368 by 300 - 32 = 268. In the label, a newline
  // prints as \n and a backslash as \\.
  EXPECT_STREQ(multi->getStateText().str(),
               "shown 1\nenabled 1\nlocked 0\npos 16,16\nsize 368,268\nlabel two\\nlines\\\\\n");
  // No label, no platform object: no label line, zero geometry, not shown.
  MuElement bare(dialog.get(), "bare", nullptr);
  EXPECT_STREQ(bare.getStateText().str(), "shown 0\nenabled 1\nlocked 0\npos 0,0\nsize 0,0\n");
  // Type names tell containers, plain elements and dialogs apart.
  EXPECT_STREQ(box->getTypeName(), "container");
  EXPECT_STREQ(ok->getTypeName(), "element");
  EXPECT_STREQ(dialog->getTypeName(), "dialog");
}

TEST_F(ElementTree, LockedContainersAndFocus) {
  TestBox* box = addBox(dialog.get(), "box");
  MuElement* a = addLeaf(box, "a");
  MuElement* b = addLeaf(dialog.get(), "b");
  // Locking a child makes every container above it report locked; once the locked child is hidden,
  // its box no longer does.
  a->setLocked(true);
  EXPECT_TRUE(box->isLocked());
  EXPECT_TRUE(dialog->isLocked());
  a->setVisible(false);
  EXPECT_FALSE(box->isLocked());

  EXPECT_EQ(dialog->getFocused(), nullptr);
  a->setFocus();
  EXPECT_TRUE(a->hasFocus());
  EXPECT_EQ(dialog->getFocused(), a);
  b->setFocus();
  EXPECT_FALSE(a->hasFocus());
  EXPECT_EQ(dialog->getFocused(), b);
  // Each dialog has its own focus.
  std::unique_ptr<MuDialog> other = toolkit.dialog("other");
  MuElement* c = addLeaf(other.get(), "c");
  c->setFocus();
  // Focusing c in the other dialog leaves b focused in its own dialog.
  EXPECT_TRUE(b->hasFocus());
  EXPECT_TRUE(c->hasFocus());
  // The focused element going away leaves the dialog without focus.
  dialog->remove(b);
  EXPECT_EQ(dialog->getFocused(), nullptr);
}

TEST_F(ElementTree, StylesAreInheritedAndApplied) {
  TestBox* box = addBox(dialog.get(), "box");
  MuElement* ok = addLeaf(box, "ok");
  // Without a style of its own, ok uses the dialog's own style object itself, with size 120 and
  // weight 400.
  EXPECT_EQ(&ok->getStyle(), dialog->getOwnStyle());
  EXPECT_EQ(ok->getStyle().size, 120);
  EXPECT_EQ(ok->getStyle().weight, 400);

  // A container's style reaches its children, and it is applied once to each of them.
  box->setTextSize(180);
  EXPECT_EQ(ok->getStyle().size, 180);
  EXPECT_EQ(MuCommonHeadless::of(box)->getApplyStyleCount(), 1);
  // A container applies its children's styles before its own.
  EXPECT_EQ(MuCommonHeadless::of(ok)->getApplyStyleCount(), 1);

  ok->setTextColour("linkText");
  EXPECT_STREQ(ok->getStyle().colour.str(), "linkText");
  EXPECT_EQ(ok->getStyle().size, 120);  // its own style starts from the defaults
  ok->setBackground("#102030");
  EXPECT_STREQ(ok->getOwnStyle()->background.str(), "#102030");
  ok->setTextColour(nullptr);
  EXPECT_TRUE(ok->getStyle().colour.isNull());
  // Each of the three setters since then applied ok's style once more: 1 + 3 = 4.
  EXPECT_EQ(MuCommonHeadless::of(ok)->getApplyStyleCount(), 4);

  plat::Markup::Style bold;
  bold.weight = 700;
  // Fields not set in the given style keep the defaults, so size stays 120.
  box->setStyle(bold);
  EXPECT_EQ(box->getStyle().weight, 700);
  EXPECT_EQ(box->getStyle().size, 120);

  MuElement orphan(nullptr, "orphan", nullptr);
  // Reading the style of an element with no parent stops on the assertion.
  EXPECT_DEATH(orphan.getStyle(), "Assertion 'parent' failed");
}

TEST_F(ElementTree, GeometryAndRepaintsReachThePlatformObject) {
  MuElement* ok = addLeaf(dialog.get(), "ok");
  MuCommonHeadless* common = MuCommonHeadless::of(ok);
  // With ppmm 8 and text size 120, the preferred size is 8 by 16. Doubling the text size to 240
  // doubles both, to 16 by 32, whatever width is passed.
  EXPECT_EQ(ok->getPreferredWidth(-1), 8);
  EXPECT_EQ(ok->getPreferredHeight(-1), 16);
  EXPECT_EQ(ok->getDefaultWidth(), 8);
  ok->setTextSize(240);
  EXPECT_EQ(ok->getPreferredWidth(-1), 16);
  EXPECT_EQ(ok->getPreferredHeight(100), 32);

  // Every call is counted, even the empty one, but the area joins only the non-empty rectangles:
  // left 0, top 10, right 20 and bottom 30 from the two.
  ok->repaint(Rect{10, 10, 20, 20});
  ok->repaint(Rect{0, 15, 5, 30});
  ok->repaint(Rect{});
  EXPECT_EQ(common->getRepaintCount(), 3);
  EXPECT_EQ(common->getRepaintArea(), (Rect{0, 10, 20, 30}));
  ok->scrollToVisible(Rect{1, 2, 3, 4});
  EXPECT_EQ(common->getScrolledTo(), (Rect{1, 2, 3, 4}));
  ok->setToolTip("tip");
  EXPECT_EQ(common->getToolTip(), "tip");

  MuElement orphan(nullptr, "orphan", nullptr);
  // getDialogPosition needs a parent as well.
  EXPECT_DEATH(orphan.getDialogPosition(), "Assertion 'parent' failed");
}

class Reports : public MuLayoutCheckObserver {
public:
  // Logs each report as the element's path and the message.
  void report(MuElement* element, const char* message) override {
    lines.push_back(pathOf(element) + ": " + message);
  }
  std::vector<std::string> lines;
};

TEST_F(ElementTree, LayoutCheckReportsOverflowingVisibleElements) {
  TestBox* box = addBox(dialog.get(), "box");
  // With ppmm 8 a leaf prefers a height of 16, so a height of 10 is 6 short, while 16 fits
  // exactly. The hidden leaf is not checked.
  addLeaf(box, "short")->setSize(Size{8, 10});
  addLeaf(box, "fits")->setSize(Size{8, 16});
  MuElement* hidden = addLeaf(box, "hidden");
  hidden->setSize(Size{8, 1});
  hidden->setVisible(false);
  Reports reports;
  dialog->checkLayout(reports);
  EXPECT_EQ(reports.lines, (std::vector<std::string>{"box.short: Overflowing by 6 units"}));
}

TEST_F(ElementTree, LayoutCheckReportsShownElementsOutsideTheDialog) {
  dialog->setVisible(true);
  TestBox* box = addBox(dialog.get(), "box");
  struct Case {
    const char* id;
    Point position;
    Size size;
  } cases[] = {
      {"inside", {0, 0}, {380, 50}},
      {"below", {0, 40}, {100, 30}},
      {"right", {300, 0}, {90, 20}},
      {"left", {-25, 0}, {10, 20}},
      {"above", {0, -270}, {10, 20}},
  };
  std::vector<MuElement*> leaves;
  for (const Case& c : cases) leaves.push_back(addLeaf(box, c.id));
  MuElement* hidden = addLeaf(box, "hidden");
  hidden->setVisible(false);
  MuScroll* scroll =
      adopt(dialog.get(), new MuScroll(dialog.get(), "scroll", MuScroll::ScrollVertical));
  MuElement* scrolled = addLeaf(scroll, "content");
  // The dialog's content is 400 x 300; positions add up through the box.
  box->setPosition(Point{20, 250});
  // With the box at 20, 250: below ends at 250 + 40 + 30 = 320, 20 past 300; right ends at 20 +
  // 300 + 90 = 410, 10 past 400; left starts at 20 - 25 = -5; above starts at 250 - 270 = -20.
  // inside ends exactly at 400, 300 and is not reported.
  for (size_t i = 0; i < leaves.size(); i++) {
    leaves[i]->setPosition(cases[i].position);
    leaves[i]->setSize(cases[i].size);
  }
  // The hidden leaf would end at 250 + 120 = 370 but is not checked. The scroll's content also
  // reaches far outside and is not reported either.
  hidden->setPosition(Point{0, 100});
  hidden->setSize(Size{10, 20});
  scroll->setPosition(Point{0, 0});
  scroll->setSize(Size{100, 100});
  scrolled->setPosition(Point{0, -500});
  scrolled->setSize(Size{100, 1000});
  Reports reports;
  dialog->checkLayout(reports);
  EXPECT_EQ(reports.lines, (std::vector<std::string>{"box.below: Outside the dialog by 20 units",
                                                     "box.right: Outside the dialog by 10 units",
                                                     "box.left: Outside the dialog by 5 units",
                                                     "box.above: Outside the dialog by 20 units"}));
  // A hidden box hides what it holds.
  box->setVisible(false);
  Reports none;
  dialog->checkLayout(none);
  EXPECT_EQ(none.lines, std::vector<std::string>{});
}

class Clicks : public tqutil::MouseCallback {
public:
  // Records each event's code and claims the event.
  bool mouseEvent(const tqutil::MouseEvent& event) override {
    codes.push_back(event.code);
    return true;
  }
  std::vector<int> codes;
};

TEST_F(ElementTree, MouseEventsGoToTheMouseCallback) {
  MuElement* ok = addLeaf(dialog.get(), "ok");
  tqutil::MouseEvent click;
  click.code = tqutil::MouseEvent::Click;
  // Without a callback, the element leaves the click unhandled.
  EXPECT_FALSE(ok->mouseEvent(click));
  Clicks clicks;
  ok->setMouseCallback(&clicks);
  // With one set, the call goes through to Clicks, which records the Click code, 3.
  EXPECT_TRUE(static_cast<tqutil::MouseCallback*>(ok)->mouseEvent(click));
  EXPECT_EQ(clicks.codes, (std::vector<int>{3}));
}

}  // namespace
}  // namespace mui
