// The download and install pages' common body: a spacer, a framed column
// with the status text "text" and the bar "progress", a spacer and then
// the page's "cancel" button, which the page makes next.
#pragma once

namespace mui {
class MuLayout;
class MuText;
}  // namespace mui
namespace muimisc {
class ProgressBar;
}

namespace tqSetup {

struct ProgressFrame {
  // Builds the elements in page; the caller centres its "cancel".
  explicit ProgressFrame(mui::MuLayout* page);

  mui::MuText* text;
  muimisc::ProgressBar* progress;
};

// The status text as the page shows it: a centred div of plain text.
void setStatusText(mui::MuText* text, const char* plain);

}  // namespace tqSetup
