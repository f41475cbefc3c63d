// tqSetup::Page: the base of every wizard page. It gives the page its own
// vertical layout, named after the page, inside the wizard's pager and
// observes it, so the page hears of every button, check and link in it
// (code 1 an action, code 0 a change).
//
// The wizard controller replaces pages from inside their own callbacks (a
// step timer, a button, a package's report), so it never deletes a page
// there: it retires it first (the page stops hearing and acting) and
// deletes it from the loop a moment later. The page's layout stays in the
// pager, hidden.
#pragma once

#include "tqcore/uilibs/mui/Geometry.h"
#include "tqcore/uilibs/mui/MuObserver.h"

namespace mui {
class MuLayout;
}

namespace tqSetup {

class Wizard;

class Page : public mui::MuObserver {
public:
  // Makes the layout "name" in the controller's pager (which owns it) and
  // observes it.
  Page(Wizard* controller, const char* name);
  // Stops observing the layout; the layout stays in the pager.
  ~Page() override;
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  // Stops observing the layout; pages with timers or requests override it
  // to cancel them (calling this one too). Nothing the page started
  // reaches the controller afterwards.
  virtual void retire();
  bool retired() const { return retired_; }
  // The controller has shown another page in this one's place. Pages whose
  // timers belong to their being shown override it to stop them; the page
  // stays in its slot.
  virtual void left() {}
  // The room the page needs where its layout has room: room's width, and
  // the layout's preferred height for it (wrapped labels and messages
  // included). Pages with a row that needs more width override it, and
  // may fit their own parts to the width they will have.
  virtual mui::Size neededSize(mui::Size room);

  mui::MuLayout* layout() const { return layout_; }
  Wizard* controller() const { return controller_; }

private:
  Wizard* controller_;
  mui::MuLayout* layout_;
  bool retired_ = false;
};

}  // namespace tqSetup
