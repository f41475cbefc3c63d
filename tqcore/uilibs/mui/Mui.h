// mui::Mui: the process-wide toolkit object. It numbers the open dialogs
// for automation, attaches observers that watch every dialog, and keeps the
// eight layout metrics scaled to the display. A back-end builds its
// subclass once, before any element, and installs it with setInstance.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace mui {

class MuContainer;
class MuObserver;

class Mui {
public:
  // The layout metrics, in record order.
  struct Metrics {
    int32_t spacing;          // between the children of a layout, the buttons of a bar
    int32_t labelGap;         // between a control's label and the control
    int32_t dialogMargin;     // around a dialog's main panel
    int32_t frameMargin;      // inside a frame
    int32_t buttonHeight;     // preferred height of a push button
    int32_t buttonMinWidth;   // least width of a labelled push button
    int32_t listColumnWidth;  // default width of a list column
    int32_t sectionGap;       // a section break in a layout
  };
  // The generic design values: 16, 8, 16, 16, 48, 136, 32, 40.
  static const Metrics genericMetrics;

  // Empty tables; applies genericMetrics with setMetrics.
  Mui();
  // Empties the tables; stops being the instance when it is.
  virtual ~Mui();
  Mui(const Mui&) = delete;
  Mui& operator=(const Mui&) = delete;

  // Installs the singleton (not owned); null is the fatal assertion "mui_".
  static void setInstance(Mui* mui);
  // The singleton; none installed is the fatal assertion "mui".
  static Mui& instance();
  static bool hasInstance();

  // Stores the design record and scales each value v by the current "ppmm"
  // s: (v * s + 4) / 8, or (v * s - 4) / 8 when negative (halves away from
  // zero). With ppmm 12, 16 gives 24 and 1 gives 2. A later change of
  // "ppmm" does not rescale.
  static void setMetrics(const Metrics& design);
  // The design values last given to setMetrics.
  static const Metrics& getDesignMetrics();
  // The pixel values.
  static const Metrics& metrics();
  // One design value in pixels by the rule of setMetrics, with the current
  // "ppmm".
  static int32_t scaled(int32_t designValue);

  // add: gives the dialog the next number (numbers rise for the whole run,
  // never reused) and enters it; remove: erases its entry (a dialog not in
  // the table is ignored). Either way every dialog observer is attached to
  // (or detached from) the dialog.
  void registerDialog(MuContainer* dialog, bool add);
  // Attaches (or detaches) observer to every registered dialog in number
  // order, then appends it to (or removes every occurrence from) the
  // dialog observers, so that dialogs opened later get it too.
  void setDialogObserver(MuObserver* observer, bool add);

  // The open dialogs by number, for automation; also the root frames of
  // sliding panels, which automation lists as dialogs.
  const std::map<int32_t, MuContainer*>& getDialogs() const { return dialogs; }
  // The dialog with number, or null.
  MuContainer* findDialog(int32_t number) const;

private:
  std::map<int32_t, MuContainer*> dialogs;
  std::vector<MuObserver*> dialogObservers;
};

// Registers a dialog with the singleton for the guard's lifetime; a member
// of mui::MuDialog and of the back-ends' auto-hiders (for their root frames).
class DialogRegistration {
public:
  explicit DialogRegistration(MuContainer* dialog);
  ~DialogRegistration() { unregister(); }
  DialogRegistration(const DialogRegistration&) = delete;
  DialogRegistration& operator=(const DialogRegistration&) = delete;

  // Removes the dialog from the singleton's table now; later calls do nothing.
  void unregister();

private:
  MuContainer* dialog;
};

}  // namespace mui
