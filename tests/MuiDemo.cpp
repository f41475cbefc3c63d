// A program with one dialog "demo" for the automation server
// (mui::MuiComms), on the back-end the wizard would choose (uiapp: TQ_UI,
// else GNUstep when a display opens): with the test key in the user's
// store directory
// ("$HOME/.ploxa/config.d/muidemo.d/TestFeaturesEnableKey") it serves the
// line protocol on its socket; tests drive it from outside.
//
// The dialog holds a button bar (ok, cancel) and a layout "main" with an
// edit "name", a check "enableok" (on: the ok button is enabled), a choice,
// a pager, a list, a progress bar and a button "box" that runs a modal
// message box. A pop-up menu "actions" (Copy, a disabled Paste, and a
// submenu More with Deep) and a menu bar with File > Quit log the items
// picked. Every notification is logged on the source "MuiDemo"; the
// log goes to standard error. SIGINT and SIGTERM end the program with 0;
// on the headless back-end the state dump (mui::headlessDump) is logged
// first. A back-end that cannot be had (TQ_UI=gnustep without a display)
// is logged and ends the program with 1.
//
// Usage: muidemo [small]   ("small" makes the dialog too small for its
// contents, so that "checklayout" has something to report)
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/AppLoop.h"
#include "tqcore/base/os/SignalHandler.h"
#include "tqcore/base/os/SysInfo.h"
#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/LogDestFile.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuList.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"
#include "tqcore/uilibs/mui/MuPager.h"
#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/mui/MuiComms.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/muimisc/ProgressBar.h"
#include "tqcore/uilibs/ui/Menu.h"
#include "tqcore/uilibs/ui/MenuBar.h"
#include "tqcore/uilibs/uiapp/UiBackend.h"

namespace {

plat::LogSrc& logSrc() {
  static plat::LogSrc src("MuiDemo");
  return src;
}
// Made before main, so that the log setting reaches it.
plat::LogSrc& registeredSrc = logSrc();

#if __has_include("tqcore/uilibs/mui/MuText.h")
// The toolkit's message box: a modal dialog "messagebox" with its OK button
// at "main.buttons.ok".
class MessageBox {
public:
  explicit MessageBox(mui::MuDialog* owner)
      : box(owner, "Hello from the demo", mui::MuMessageBox::ButtonsOk, nullptr, nullptr, true,
            nullptr) {}
  int run() { return box.run(true); }

private:
  mui::MuMessageBox box;
};
#else
// Where the toolkit's message box cannot be built yet (it needs the rich
// text element), a modal box of the same shape: a dialog "messagebox" with
// an OK button at "main.buttons.ok"; run answers 1 when OK ended it.
class MessageBox : public mui::MuObserver {
public:
  explicit MessageBox(mui::MuDialog* owner) {
    dialog.reset(mui::MuDialog::create("messagebox", "Demo", mui::Size{300, 120},
                                       mui::MuDialog::Modal, owner, nullptr));
    mui::MuLayout* main = mui::MuLayout::create(dialog.get(), "main", mui::MuLayout::Vertical);
    bar.reset(new mui::MuButtonBar(main, mui::MuButtonBar::Ok, true));
    dialog->setObserver(this, true);
  }
  ~MessageBox() override {
    dialog->setObserver(this, false);
    bar.reset();
  }

  int run() {
    result = 0;
    dialog->setVisible(true);
    return result;
  }

  void onAction(mui::MuElement* element) override {
    if (bar->getButtonCode(element) != mui::MuButtonBar::Ok) return;
    result = 1;
    dialog->setVisible(false);
  }

private:
  std::unique_ptr<mui::MuDialog> dialog;
  std::unique_ptr<mui::MuButtonBar> bar;
  int result = 0;
};
#endif

class Demo : public mui::MuObserver, public ui::MenuActionCallback {
public:
  explicit Demo(bool small) {
    mui::Size size = small ? mui::Size{120, 60} : mui::Size{640, 480};
    dialog.reset(mui::MuDialog::create("demo", "Demo", size, 0, nullptr, nullptr));
    bar.reset(new mui::MuButtonBar(dialog.get(), mui::MuButtonBar::Ok | mui::MuButtonBar::Cancel,
                                   true));
    mui::MuLayout* main = mui::MuLayout::create(dialog.get(), "main", mui::MuLayout::Vertical);
    mui::MuEdit::create(main, "name", "&Name", mui::MuEdit::Text, 0);
    enableOk = mui::MuCheck::create(main, "enableok", "Enable &OK", mui::MuCheck::Normal);
    enableOk->setState(true);
    mui::MuChoice* choice = mui::MuChoice::create(main, "choice", "&Choice", 0);
    choice->addItem(1, "one");
    choice->addItem(2, "two");
    mui::MuPager* pager = mui::MuPager::create(main, "pager", 1);
    mui::MuLayout::create(pager, "first", mui::MuLayout::Vertical);
    mui::MuLayout::create(pager, "second", mui::MuLayout::Vertical);
    makeList(main);
    muimisc::ProgressBar::create(main, "progress")->setValue(32767);
    box = mui::MuButton::create(main, "box", "&Box", 0, 0);
    makeMenus();
    dialog->setObserver(this, true);
    dialog->setVisible(true);
  }
  ~Demo() override {
    dialog->setObserver(this, false);
    bar.reset();
  }

  void notify(mui::MuElement* source, uint32_t code) override {
    plat::String path = source ? source->getPath() : plat::String();
    logSrc().info("Notification %s code %u", path.empty() ? "-" : path.str(), unsigned(code));
    mui::MuObserver::notify(source, code);
  }
  void onChange(mui::MuElement* element) override {
    if (element != enableOk) return;
    bar->findButton(mui::MuButtonBar::Ok)->setEnabled(enableOk->getState());
  }
  void menuAction(ui::Menu::Item* item) override {
    logSrc().info("Menu action %s", item->getTitle() ? item->getTitle() : "-");
  }
  void onAction(mui::MuElement* element) override {
    if (element != box) return;
    MessageBox messageBox(dialog.get());
    int result = messageBox.run();
    logSrc().info("Message box answered %d", result);
  }

private:
  void makeMenus() {
    popup.reset(mui::MuPopupMenu::create("actions", this));
    ui::Menu::ItemManager& items = popup->getMenu()->getItems();
    items.insertItem("&Copy", nullptr, nullptr, 0, nullptr);
    items.insertItem("&Paste", nullptr, nullptr, 0, nullptr)->setEnabled(false);
    items.insertItem(nullptr, nullptr, nullptr, 0, nullptr);
    ui::Menu::Item* more = items.insertItem("More", nullptr, nullptr, ui::Menu::Submenu, nullptr);
    more->getSubmenu()->insertItem("Deep", nullptr, nullptr, 0, nullptr);
    dialog->getMenuBar(this)->addFileItem("&Quit", 9, 0);
  }

  static void makeList(mui::MuContainer* parent) {
    mui::MuList* list = mui::MuList::create(parent, "list", 0, 0);
    list->addColumn(1, mui::MuList::TextColumn, "Key", -1);
    list->addColumn(2, mui::MuList::TextColumn, "Value", -1);
    list->insertRowWithTexts(-1, {"a", "b"});
    list->insertRowWithTexts(-1, {"c", ""});
    list->insertRowWithTexts(-1, {"two\nlines", "back\\slash"});
  }

  std::unique_ptr<mui::MuDialog> dialog;
  std::unique_ptr<mui::MuButtonBar> bar;
  mui::MuCheck* enableOk = nullptr;
  mui::MuButton* box = nullptr;
  std::unique_ptr<mui::MuPopupMenu> popup;
};

// "$HOME/.ploxa", made private when missing, as the setup application's
// user configuration directory.
std::string userConfigDir() {
  const char* home = getenv("HOME");
  std::string dir = std::string(home && *home ? home : "/tmp") + "/.ploxa";
  mkdir(dir.c_str(), 0700);
  mkdir((dir + "/config.d").c_str(), 0700);
  return dir;
}

int run(int argc, char** argv) {
  bool small = argc > 1 && strcmp(argv[1], "small") == 0;
  os::AppInfo::set("muidemo", "Ploxa", "ploxa", nullptr, "Mui Demo");
  os::AppInfo::setUserConfigDir(userConfigDir().c_str());
  plat::initLogDestStderr("muidemo", os::getLocalHostName().str());
  plat::setLogOverride("*:stderr:100");

  // The texts of the toolkit in English, whatever the environment says.
  loc::LocaleSetter english("en");
  uiapp::Backend chosen = uiapp::chooseBackend();
  std::unique_ptr<mui::Backend> backend = uiapp::makeBackend(chosen);
  std::unique_ptr<os::AppLoop> loop = backend->makeAppLoop();
  os::SignalHandlerApp signals(&logSrc());
  os::SignalHandler::instance().setCallback(SIGINT, &signals, true);
  os::SignalHandler::instance().setCallback(SIGTERM, &signals, true);
  backend->installToolkit();
  mui::MuiComms::init(nullptr, -1, -1);
  if (mui::MuiComms* comms = mui::MuiComms::instance()) {
    if (comms->isListening()) logSrc().info("Listening on %s", comms->getEndpointName());
  }

  int code;
  {
    Demo demo(small);
    code = loop->run();
    if (chosen == uiapp::BackendHeadless)
      logSrc().writeLines(plat::LogLevelInfo, mui::headlessDump().c_str());
  }
  mui::MuiComms::destroy();
  os::SignalHandler::instance().setCallback(SIGINT, &signals, false);
  os::SignalHandler::instance().setCallback(SIGTERM, &signals, false);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const plat::Exception& e) {
    logSrc().error("%s", e.str());
    return 1;
  }
}
