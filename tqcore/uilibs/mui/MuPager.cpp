/*
 * Owns a list of pages, each an element and an optional title, and shows only the one at current
 * by making the others invisible. Pages arrive through addChild, which create functions call on
 * their parent, and leave through removeChild or deleteChildren; each of these deletes the element
 * only after it is off the list. A page is changed by setPage, the "select" command or the
 * back-end's pageSelected. Only the last two notify observers, and only the first two call
 * selectTab.
 */
#include "tqcore/uilibs/mui/MuPager.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tqcore/base/plat/AssertionFail.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/rdr/KeyValueLines.h"
#include "tqcore/uilibs/mui/MuFactory.h"

namespace mui {

namespace {

// A whole decimal number that fits an int: "7", "-1"; "", " 7", "7x",
// "x" and overlong numbers fail.
bool parseIndex(const char* text, int& value) {
  // Only a sign or digit may start the text, so strtol's skipping of leading spaces cannot let "
  // 7" through, and "+7" fails too.
  if (!text || !*text || !(*text == '-' || (*text >= '0' && *text <= '9'))) return false;
  errno = 0;
  char* end = nullptr;
  long parsed = strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || end == text) return false;
  // This check matters where long is wider than int; e.g. "3000000000" parses but fails here.
  if (parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = int(parsed);
  return true;
}

}  // namespace

MuPager::MuPager(MuContainer* parent, const char* id, int style)
    : MuContainer(parent, id), style(style) {}

MuPager::~MuPager() { deleteChildren(); }

MuPager* MuPager::create(MuContainer* parent, const char* id, int style) {
  MuPager* pager = MUI_FACTORY_CALL(muPagerFactory, parent, id, style);
  parent->addChild(pager);
  return pager;
}

MuElement* MuPager::getChild(int index) const {
  int count = int(pages.size());
  // E.g. with 3 pages, -1 becomes 2, and -4 becomes -1, which is out of range.
  if (index < 0) index += count;
  if (index < 0 || index >= count) return nullptr;
  return pages[size_t(index)].element.get();
}

int MuPager::getChildCount() const { return int(pages.size()); }

void MuPager::addChild(MuElement* element) {
  PLAT_ASSERT(element);
  pages.push_back(Page{std::unique_ptr<MuElement>(element), plat::String()});
}

void MuPager::removeChild(MuElement* element) {
  auto i = std::find_if(pages.begin(), pages.end(),
                        [element](const Page& page) { return page.element.get() == element; });
  PLAT_ASSERT(i != pages.end());
  int index = int(i - pages.begin());
  // E.g. with current 1, removing page 0 or 1 makes it 0 and removing page 2 keeps it 1. Removing
  // page 0 while current is 0 leaves 0.
  if (index <= current) current = std::max(0, current - 1);
  // The page is moved out first, so its element is deleted at the end of the function, when pages
  // no longer lists it.
  Page gone = std::move(*i);
  pages.erase(i);
}

void MuPager::layoutChildren() {
  for (size_t i = 0; i < pages.size(); i++) pages[i].element->setVisible(int(i) == current);
}

void MuPager::deleteChildren() {
  while (!pages.empty()) {
    Page gone = std::move(pages.back());
    pages.pop_back();
  }
  current = 0;
}

const char* MuPager::getTypeName() const { return "pager"; }

plat::String MuPager::getStateText() const {
  plat::DString text;
  text.append(MuContainer::getStateText().str());
  text.appendf("element Pager\npage %d\n", current);
  return plat::String(text.str());
}

plat::String MuPager::getItemsText() const {
  plat::DString lines;
  for (size_t i = 0; i < pages.size(); i++) {
    const char* title = pages[i].title.isNull() ? "" : pages[i].title.get();
    lines.appendf("%d:%s\n", int(i), plat::escapeLineBreaks(title).str());
  }
  return plat::String(lines.str());
}

int MuPager::performCommand(const char* command, const char* argument) {
  if (getFlags() != 0 || !command || strcmp(command, "select") != 0) return 0;
  // A page that does not exist is a failure, not a quiet success.
  int index = 0;
  if (!parseIndex(argument, index) || !isValid(index)) return 0;
  showPage(index);
  selectTab(index);
  notifyObservers(this, NotifyChanged);
  return 1;
}

void MuPager::pageTitleChanged(int) {}

void MuPager::selectTab(int) {}

void MuPager::showPage(int index) {
  current = index;
  layoutChildren();
}

void MuPager::setPage(int index) {
  if (!isValid(index)) return;
  showPage(index);
  selectTab(index);
}

void MuPager::setPageTitle(MuElement* element, const char* title) {
  auto i = std::find_if(pages.begin(), pages.end(),
                        [element](const Page& page) { return page.element.get() == element; });
  if (i == pages.end()) return;
  plat::String& stored = i->title;
  bool same = (stored.isNull() && !title) ||
              (!stored.isNull() && title && strcmp(stored.get(), title) == 0);
  if (!same) stored.assign(title);
  // Called even when the title was already the same.
  pageTitleChanged(int(i - pages.begin()));
}

void MuPager::pageSelected(int i) {
  PLAT_ASSERT(isValid(i));
  showPage(i);
  notifyObservers(this, NotifyChanged);
}

const char* MuPager::getPageTitle(int index) const {
  if (!isValid(index)) return nullptr;
  return pages[size_t(index)].title.isNull() ? nullptr : pages[size_t(index)].title.get();
}

}  // namespace mui
