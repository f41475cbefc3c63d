// tqSetup::ErrorPage ("error"): shows why the installation failed, with
// the installer's output on demand, and "retry", which goes back to the
// initial page.
#pragma once

#include <string>

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"

namespace tqSetup {

class ErrorPage : public Page {
public:
  explicit ErrorPage(SetupDlg* controller);

  // Shows text (null: none) and keeps the command output (null: none).
  void setError(const char* text, const char* output);
  // "retry": SetupDlg::showInitial.
  void notify(mui::MuElement* element, uint32_t code) override;

  const std::string& errorText() const { return text_; }
  const std::string& commandOutput() const { return output_; }

private:
  ColouredButton retry_;
  std::string text_;
  std::string output_;
};

}  // namespace tqSetup
