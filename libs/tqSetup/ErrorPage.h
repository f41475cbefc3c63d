// tqSetup::ErrorPage ("error"): shows why the installation failed, with
// the installer's output on demand ("cmdOutBtn", a message box of plain
// text), a link to the help article and "retry", which goes back to the
// initial page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "libs/tqSetup/ColouredButton.h"
#include "libs/tqSetup/Page.h"
#include "tqcore/base/3rdparty/xml/Markup.h"

namespace mui {
class MuButton;
class MuMessageBox;
class MuText;
}  // namespace mui

namespace tqSetup {

class ErrorPage : public Page {
public:
  explicit ErrorPage(Wizard* controller);
  ~ErrorPage() override;

  // Shows text (null: none) and keeps the command output (empty: none,
  // every byte read, a NUL too), each with the addresses in it redacted
  // (io::redactAddressesIn); "cmdOutBtn" shows only with some output. The
  // output is what the box shows: the install page's tail of it
  // (OutputTail::text, at most OutputTail::BoxBound bytes after the line
  // that counts what it leaves out), redacted here once.
  void setError(const char* text, const std::string& output);
  // "retry": SetupDlg::showInitial; "cmdOutBtn": boxText of the output in
  // a modal message box (mui::MuMessageBox::OutputText), 1200 by 800 but no
  // wider than the wizard's window and within the screen.
  void notify(mui::MuElement* element, uint32_t code) override;

  const std::string& errorText() const { return text_; }
  const std::string& commandOutput() const { return output_; }
  // The last output box shown, or null.
  mui::MuMessageBox* outputBox() const { return outputBox_.get(); }

  // What the output box shows of output: each line holding a control byte
  // other than a tab (a NUL too), bytes that are no UTF-8 or a character
  // that changes how the text around it reads (plat::isPlainUtf8) written
  // as the log writes it (plat::escapeControlChars with "~"), so that every
  // line shows as it came and nothing ends the text; the rest as it is.
  // "a\0b\nc" gives "a~^@b\nc".
  static std::string boxText(const std::string& output);

  // The address of the help article on failed installations.
  static std::string helpArticleUri();

private:
  plat::LinkCbOpenUrl linkOpener_;
  mui::MuText* text1_;
  mui::MuText* text2_;
  mui::MuText* detail_;
  mui::MuButton* cmdOutBtn_;
  mui::MuText* support_;
  ColouredButton retry_;
  std::string text_;
  std::string output_;
  std::shared_ptr<mui::MuMessageBox> outputBox_;
};

}  // namespace tqSetup
