// Building blocks for tests of element trees on the headless back-end: a
// container of any number of children, leaves and boxes with headless
// platform objects, and the fixture that installs the headless singleton.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tqcore/base/plat/DisplayParams.h"
#include "tqcore/uilibs/mui/MuContainer.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/headless/MuCommonHeadless.h"
#include "tqcore/uilibs/mui/headless/MuiHeadless.h"

namespace mui {
namespace test {

// A container whose children keep the order they were added in.
class TestBox : public MuContainer {
public:
  TestBox(MuContainer* parent, const char* id) : MuContainer(parent, id) {}
  ~TestBox() override { deleteChildren(); }

  MuElement* getChild(int index) const override {
    int count = int(children.size());
    if (index < 0) index += count;
    return index >= 0 && index < count ? children[size_t(index)].get() : nullptr;
  }
  int getChildCount() const override { return int(children.size()); }
  void addChild(MuElement* element) override { children.emplace_back(element); }
  void removeChild(MuElement* element) override {
    auto i = std::find_if(children.begin(), children.end(),
                          [element](const auto& child) { return child.get() == element; });
    if (i == children.end()) return;
    std::unique_ptr<MuElement> gone = std::move(*i);
    children.erase(i);
  }
  void deleteChildren() override {
    while (!children.empty()) {
      std::unique_ptr<MuElement> gone = std::move(children.back());
      children.pop_back();
    }
  }

private:
  std::vector<std::unique_ptr<MuElement>> children;
};

// Gives element a headless platform object and hands it to parent (when
// not null), as a creator and a generic create function would.
template <typename E>
E* adopt(MuContainer* parent, E* element) {
  element->setCommon(std::unique_ptr<MuCommon>(new MuCommonHeadless(element)));
  if (parent) parent->addChild(element);
  return element;
}

inline MuElement* addLeaf(MuContainer* parent, const char* id, const char* label = nullptr) {
  return adopt(parent, new MuElement(parent, id, label));
}

inline TestBox* addBox(MuContainer* parent, const char* id) {
  return adopt(parent, new TestBox(parent, id));
}

// Records each notification that reaches it as "<id>:<code>" ("-" for an
// element without an id); the dialog's layout notifications only when
// asked for.
class NotificationLog : public MuObserver {
public:
  explicit NotificationLog(bool withLayouts = false) : withLayouts_(withLayouts) {}

  void notify(MuElement* source, uint32_t code) override {
    if (code == NotifyDialogLayout && !withLayouts_) return;
    log.push_back(std::string(source->getId() ? source->getId() : "-") + ":" +
                  std::to_string(code));
  }
  // The records so far, which are then forgotten.
  std::vector<std::string> take() {
    std::vector<std::string> got;
    got.swap(log);
    return got;
  }

  std::vector<std::string> log;

private:
  bool withLayouts_;
};

// Sets "ppmm" at the command-line priority while it lives; build it before
// the toolkit, whose metrics it scales (8 gives the design values).
class PpmmSetting {
public:
  explicit PpmmSetting(int value) {
    plat::ppmm.setInt(value, plat::ConfigParameter::PriorityCommandLine);
  }
  ~PpmmSetting() { plat::ppmm.unset(plat::ConfigParameter::PriorityCommandLine, true); }
};

// The headless singleton with every creator installed, for one test.
class HeadlessToolkit {
public:
  HeadlessToolkit() {
    Mui::setInstance(&mui);
    installHeadlessCreators();
  }

  // A dialog through the generic create function: hidden, 400 x 300.
  std::unique_ptr<MuDialog> dialog(const char* id = "dlg", Size size = Size{400, 300}) {
    return std::unique_ptr<MuDialog>(MuDialog::create(id, "Title", size, 0, nullptr, nullptr));
  }

private:
  MuiHeadless mui;
};

}  // namespace test
}  // namespace mui
