#include "libs/tqSetup/ErrorPage.h"

#include <algorithm>

#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/SetupShared.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/io/RedactText.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Utf8.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuMessageBox.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/Mui.h"

namespace tqSetup {

namespace {

const char* const HelpArticlePath = "/hc/en-us/articles/360002254738";

// A centred div of plain text, in style when given.
std::string centredDiv(const char* plain, const plat::Markup::Style* style) {
  plat::DString markup;
  plat::Markup::appendDivStart(markup, 1, style);
  plat::Markup::appendText(markup, plain);
  markup.append("</div>");
  return markup.str();
}

mui::MuText* makeText(mui::MuLayout* layout, const char* id, const std::string& markup,
                      int spaceAfter, plat::Markup::LinkCallback* links = nullptr) {
  mui::MuText* text = mui::MuText::create(layout, id, markup.c_str(), links, 0);
  addSpacer(layout, 0, spaceAfter);
  return text;
}

std::string headline() {
  plat::Markup::Style style;
  style.size = 140;
  style.weight = 700;
  return centredDiv(LOC_TR("tqSetup_error_install_failed"), &style);
}

std::string supportMarkup() {
  plat::String sentence = loc::formatArgs(
      LOC_TR_RAW("tqSetup_error_support_html_fmt"),
      loc::FormatArgs().addText(ErrorPage::helpArticleUri().c_str()));
  plat::DString markup;
  plat::Markup::appendDivStart(markup, 1, nullptr);
  plat::Markup::appendColouredSpan(markup, sentence.str(), nullptr, 120);
  markup.append("</div>");
  return markup.str();
}

mui::MuLayout* afterSpacer(mui::MuLayout* layout, int height) {
  addSpacer(layout, 0, height);
  return layout;
}

// Whether the box cannot show line as it is: a control byte other than a
// tab, DEL, bytes that are no UTF-8, or a character that changes how the
// text around it reads (a C1 control, a separator, a bidirectional control).
bool needsEscape(const char* line, size_t length) {
  for (size_t i = 0; i < length; i++) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
  }
  return !plat::isPlainUtf8(line, line + length);
}

}  // namespace

std::string ErrorPage::boxText(const std::string& output) {
  std::string text;
  text.reserve(output.size());
  for (size_t start = 0; start < output.size();) {
    size_t end = output.find('\n', start);
    const bool ended = end != std::string::npos;
    if (!ended) end = output.size();
    // A "\r\n" ends its line as "\n" does.
    size_t length = end - start;
    if (ended && length > 0 && output[end - 1] == '\r') length--;
    if (needsEscape(output.data() + start, length)) {
      text.append(plat::escapeControlChars(output.data() + start, length, '~').str());
    } else {
      text.append(output, start, length);
    }
    if (ended) text += '\n';
    start = end + 1;
  }
  return text;
}

std::string ErrorPage::helpArticleUri() { return tqSetup::helpArticleUri(HelpArticlePath); }

ErrorPage::ErrorPage(Wizard* controller)
    : Page(controller, "error"),
      text1_(makeText(afterSpacer(layout(), 60), "text1", headline(), 20)),
      text2_(makeText(layout(), "text2",
                      centredDiv(LOC_TR("tqSetup_error_install_failed_more"), nullptr), 10)),
      detail_(makeText(layout(), "detail", "", 10)),
      cmdOutBtn_(mui::MuButton::create(layout(), "cmdOutBtn", LOC_TR("tqSetup_error_cmdoutbtn"),
                                       mui::MuButton::Normal, 0)),
      support_(makeText(afterSpacer(layout(), 20), "support", supportMarkup(), 40, &linkOpener_)),
      retry_(ColouredButton::Blue, layout(), "retry", LOC_TR("tqSetup_error_retrybtn")) {
  cmdOutBtn_->setVisible(false);
  layout()->setChildSpec(cmdOutBtn_, mui::MuLayout::AlignCentre, 1);
  layout()->setChildSpec(retry_.button(), mui::MuLayout::AlignCentre, 1);
}

ErrorPage::~ErrorPage() = default;

void ErrorPage::setError(const char* text, const std::string& output) {
  // Error texts and a command's output may quote an address with its ticket
  // or password: the page shows them as the log writes them. The output is
  // read whole: cut at a NUL, an address would lose its "@".
  text_ = io::redactAddressesIn(text ? text : "");
  output_ = io::redactAddressesIn(output);
  detail_->setText(centredDiv(text_.c_str(), nullptr).c_str());
  cmdOutBtn_->setVisible(!output_.empty());
  layout()->relayout();
}

void ErrorPage::notify(mui::MuElement* element, uint32_t code) {
  if (code != mui::NotifyAction) return;
  if (element == retry_.button()) {
    controller()->showInitial();
  } else if (element == cmdOutBtn_) {
    // The output is plain text in a view of its own, which opens on its
    // last lines; nothing in it is read as markup.
    outputBox_.reset();
    std::shared_ptr<mui::MuMessageBox> box(new mui::MuMessageBox(
        controller()->dialog(), boxText(output_).c_str(), mui::MuMessageBox::OutputText,
        LOC_TR("tqSetup_error_cmdout"), nullptr, true, nullptr));
    outputBox_ = box;
    // No wider than the wizard's window, over which it shows, and within
    // the screen.
    int width = std::min(mui::Mui::scaled(1200), controller()->dialog()->getSize().width);
    box->setSize(mui::Size{width, mui::Mui::scaled(800)});
    // The loop runs while the box is shown and may retire this page: the
    // box lives on here until it is closed, and nothing of the page is
    // touched after.
    box->run(true);
  }
}

}  // namespace tqSetup
