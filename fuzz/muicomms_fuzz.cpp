// The automation server's command reader and table (mui::MuiComms), fed
// over a socket pair in pieces against a tree like the demo's, pop-up menu
// and menu bar included. Every complete line gets exactly one answer, read
// by the shape of its command as the test client reads it; a line over
// 1024 bytes gets "0\n\n" and its connection is closed.
//
// Input: the first byte sets the piece size (1 to 64 bytes); the rest is
// what the client writes.
// fuzz-link: muiheadless muimisc ui mui tqutil rfb xml
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tqcore/base/io/FdSelectManager.h"
#include "tqcore/base/io/SocketUtil.h"
#include "tqcore/base/os/NamedPipe.h"
#include "tqcore/uilibs/mui/MuButtonBar.h"
#include "tqcore/uilibs/mui/MuCheck.h"
#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuEdit.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuList.h"
#include "tqcore/uilibs/mui/MuPager.h"
#include "tqcore/uilibs/mui/MuPopupMenu.h"
#include "tqcore/uilibs/mui/MuSplitter.h"
#include "tqcore/uilibs/mui/MuiComms.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"
#include "tqcore/uilibs/muimisc/ProgressBar.h"
#include "tqcore/uilibs/ui/Menu.h"
#include "tqcore/uilibs/ui/MenuBar.h"

namespace {

class Receiver : public ui::MenuActionCallback {
public:
  void menuAction(ui::Menu::Item*) override { actions++; }
  int actions = 0;
};

struct World {
  io::FdSelectManager manager;
  mui::MuiHeadless toolkit;
  Receiver receiver;
  mui::MuDialog* dialog = nullptr;
  std::unique_ptr<mui::MuButtonBar> bar;
  std::unique_ptr<mui::MuPopupMenu> popup;
  std::unique_ptr<mui::MuiComms> comms;

  World() {
    mui::Mui::setInstance(&toolkit);
    mui::installHeadlessCreators();
    dialog = mui::MuDialog::create("demo", "Demo", mui::Size{640, 480}, 0, nullptr, nullptr);
    bar.reset(new mui::MuButtonBar(dialog, mui::MuButtonBar::Ok | mui::MuButtonBar::Cancel, true));
    mui::MuLayout* main = mui::MuLayout::create(dialog, "main", mui::MuLayout::Vertical);
    mui::MuEdit::create(main, "name", "Name", mui::MuEdit::Text, 0);
    mui::MuEdit::create(main, "pw", "Password", mui::MuEdit::Password, 0);
    mui::MuCheck::create(main, "check", "Check", mui::MuCheck::Normal);
    mui::MuChoice* choice = mui::MuChoice::create(main, "choice", "Choice", 0);
    choice->addItem(1, "one");
    choice->addItem(2, "two");
    mui::MuPager* pager = mui::MuPager::create(main, "pager", 1);
    mui::MuLayout::create(pager, "first", mui::MuLayout::Vertical);
    mui::MuLayout::create(pager, "second", mui::MuLayout::Vertical);
    mui::MuList* list = mui::MuList::create(main, "list", 0, 0);
    list->addColumn(1, mui::MuList::TextColumn, "A", -1);
    list->addColumn(2, mui::MuList::TextColumn, "B", -1);
    list->insertRowWithTexts(-1, {"a", "b"});
    list->insertRowWithTexts(-1, {"c\n1:\"x\"", "\\"});
    muimisc::ProgressBar::create(main, "progress")->setValue(32767);
    mui::MuSplitter* splitter = mui::MuSplitter::create(main, "split", false, 0, 0);
    mui::MuLayout::create(splitter, "left", mui::MuLayout::Vertical);
    mui::MuLayout::create(splitter, "right", mui::MuLayout::Vertical);
    popup.reset(mui::MuPopupMenu::create("actions", &receiver));
    ui::Menu::ItemManager& items = popup->getMenu()->getItems();
    items.insertItem("&Copy", nullptr, nullptr, 0, nullptr);
    items.insertItem("&Paste", nullptr, nullptr, 0, nullptr)->setEnabled(false);
    items.insertItem(nullptr, nullptr, nullptr, 0, nullptr);
    ui::Menu::Item* more = items.insertItem("More", nullptr, nullptr, ui::Menu::Submenu, nullptr);
    more->getSubmenu()->insertItem("Deep", nullptr, nullptr, 0, nullptr);
    dialog->getMenuBar(&receiver)->addFileItem("&Quit", 9, 0);
    dialog->setVisible(true);
    comms.reset(new mui::MuiComms(nullptr, -1, -1));
  }
};

// The complete lines of input as the server takes them (a CR right before
// the LF dropped, cut at a NUL); longLine tells whether a line over 1024
// bytes, not counting that CR, ends the input.
std::vector<std::string> linesOf(const std::string& input, bool& longLine) {
  std::vector<std::string> lines;
  std::string line;
  longLine = false;
  for (size_t i = 0; i < input.size(); i++) {
    if (input[i] == '\n') {
      lines.push_back(line.substr(0, line.find('\0')));
      line.clear();
      continue;
    }
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
    if (int(line.size()) >= mui::MuiComms::MaxLine) {
      longLine = true;
      break;
    }
    line += input[i];
  }
  return lines;
}

// Takes one answer off the front of output, read by the shape of command
// (as testsupport/MuiCommsClient.h reads it); false when output has none.
bool takeAnswer(std::string& output, const std::string& line) {
  std::string command = line.substr(0, line.find(' '));
  bool emptyListing = command == "dialogs" || command == "listitems" || command == "checklayout";
  std::string previous;
  size_t pos = 0;
  for (bool first = true;; first = false) {
    size_t lf = output.find('\n', pos);
    if (lf == std::string::npos) return false;
    std::string next = output.substr(pos, lf - pos);
    pos = lf + 1;
    bool percent = next.size() >= 2 && next.back() == '%' &&
                   next.find_first_not_of("0123456789") == next.size() - 1;
    if (first && command == "listitems" && percent) break;
    if (next.empty()) {
      if ((first && emptyListing) || (command == "state" && previous == "element Splitter")) {
        lf = output.find('\n', pos);
        if (lf == std::string::npos || lf != pos) return false;
        pos = lf + 1;
      }
      break;
    }
    previous = next;
  }
  output.erase(0, pos);
  return true;
}

void readAvailable(int fd, std::string& output, bool& ended) {
  char chunk[4096];
  for (;;) {
    ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      output.append(chunk, size_t(n));
      continue;
    }
    if (n == 0) ended = true;
    return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World* world = new World();  // for the whole run
  if (size < 1) return 0;
  size_t piece = size_t(data[0] % 64) + 1;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  world->comms->accept(new os::UnixIo(nullptr, pair[0]));
  int client = pair[1];
  std::string output;
  bool ended = false;
  for (size_t at = 0; at < input.size() && !ended; at += piece) {
    std::string part = input.substr(at, piece);
    if (send(client, part.data(), part.size(), MSG_NOSIGNAL) < 0) break;
    for (int i = 0; i < 3; i++) world->manager.processEvents(0);
    readAvailable(client, output, ended);
  }
  shutdown(client, SHUT_WR);
  // Passes without waiting first: the server usually has all it needs.
  for (int i = 0; i < 1000 && !ended; i++) {
    world->manager.processEvents(i < 20 ? 0 : 10);
    readAvailable(client, output, ended);
  }
  close(client);
  FUZZ_CHECK(ended);
  FUZZ_CHECK(world->comms->connectionCount() == 0);

  bool longLine = false;
  for (const std::string& line : linesOf(input, longLine)) FUZZ_CHECK(takeAnswer(output, line));
  if (longLine) {
    FUZZ_CHECK(output == "0\n\n");
  } else {
    FUZZ_CHECK(output.empty());
  }
  return 0;
}
