/*
 * Builds the wizard's first page: logo, the EULA and privacy sentence, the install button, the
 * package-choice link and a language list read from two resources. Codes from langs.txt and
 * descriptions from langDescs.txt are paired by position, and the list preselects the code that
 * matches the first locale. Choosing a language stores it as the Locale configuration and rebuilds
 * the texts through setTexts, which the constructor also runs once; install and choose-package
 * actions go to the wizard.
 */
#include "libs/tqSetup/InitialPage.h"

#include "libs/tqSetup/PageParts.h"
#include "libs/tqSetup/Wizard.h"
#include "tqcore/base/http/ProductUri.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/ConfigParameter.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/plat/LogSrc.h"
#include "tqcore/base/plat/Resource.h"
#include "tqcore/uilibs/mui/MuDialog.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuChoice.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuText.h"

namespace tqSetup {

namespace {

plat::LogSrc vlog("InitialPage");

// The resource name whole, or "" when it is missing or unreadable.
std::string resourceText(const char* name) {
  // A failed read is logged and gives the empty string, as does a null data pointer, so the page
  // is still built, with no languages when langs.txt gives nothing.
  try {
    plat::ResourceData data = plat::getResource(name);
    if (data.data) return std::string(reinterpret_cast<const char*>(data.data), data.size);
  } catch (const plat::Exception& e) {
    vlog.error("Could not read %s: %s", name, e.str());
  }
  return std::string();
}

// The non-empty pieces of text between any of the separators.
std::vector<std::string> split(const std::string& text, const char* separators) {
  std::vector<std::string> pieces;
  // Example: "en  de\n" with separators " \n" gives "en" and "de"; the empty pieces between the
  // two spaces and after the newline are dropped, and pos moving past the end stops the loop.
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of(separators, pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) pieces.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return pieces;
}

mui::MuImage* makeImage(mui::MuLayout* layout) {
  addSpacer(layout, 0, 40);
  mui::MuImage* image = mui::MuImage::create(layout, nullptr, "ploxaconnect", nullptr);
  addSpacer(layout, 0, 4);
  return image;
}

mui::MuText* makeEula(mui::MuLayout* layout, plat::Markup::LinkCallback* opener) {
  mui::MuText* text = mui::MuText::create(layout, "eula", "", opener, 0);
  addSpacer(layout, 0, 14);
  return text;
}

}  // namespace

InitialPage::InitialPage(Wizard* controller)
    : Page(controller, "initial"),
      codes_(split(resourceText("langs.txt"), " \t\r\n\f\v")),
      descs_(split(resourceText("langDescs.txt"), "\r\n")),
      image_(makeImage(layout())),
      eula_(makeEula(layout(), &linkOpener_)),
      install_(ColouredButton::Blue, layout(), "install", nullptr) {
  addSpacer(layout(), 0, 6);
  choosePkg_ = mui::MuButton::create(layout(), "choosePkg", nullptr, mui::MuButton::Hyperlink, 0);
  addSpacer(layout(), 0, 4);
  langs_ = mui::MuChoice::create(layout(), "langs", nullptr, 0);
  addSpacer(layout(), 0, 16);
  for (size_t i = 0; i < descs_.size(); i++) langs_->addItem(int(i), descs_[i].c_str());
  langs_->setSelection(currentLanguageIndex());
  // With no codes a change could set no locale, so the list is hidden.
  if (codes_.empty()) langs_->setVisible(false);
  setTexts();
  layout()->setChildSpec(install_.button(), mui::MuLayout::AlignCentre, 1);
  layout()->setChildSpec(choosePkg_, mui::MuLayout::AlignCentre, 1);
  layout()->setChildSpec(langs_, mui::MuLayout::AlignCentre, 1);
}

int InitialPage::currentLanguageIndex() const {
  std::vector<std::string> locales = loc::Localize::instance()->getLocales();
  if (locales.empty()) return 0;
  const std::string& first = locales[0];
  // Example: a first locale "de_DE.UTF-8" gives the language "de"; an exact "de_DE.UTF-8" code
  // wins, else the first "de", else the first entry.
  std::string language = first.substr(0, first.find_first_of("_-.@"));
  for (size_t i = 0; i < codes_.size(); i++)
    if (codes_[i] == first) return int(i);
  for (size_t i = 0; i < codes_.size(); i++)
    if (codes_[i] == language) return int(i);
  return 0;
}

void InitialPage::setTexts() {
  controller()->dialog()->setTitle(LOC_TR("tqSetup_setupdlg_title"));
  plat::DString eulaUri = http::productUri("/legal/#eulas");
  plat::DString privacyUri = http::productUri("/legal/#privacy");
  plat::String sentence =
      loc::formatArgs(LOC_TR_RAW("tqSetup_initial_eula_pp_html_fmt"),
                      loc::FormatArgs().addText(eulaUri.str()).addText(privacyUri.str()));
  plat::DString markup;
  plat::Markup::appendDivStart(markup, 1, nullptr);
  plat::Markup::appendColouredSpan(markup, sentence.str(), nullptr, 120);
  markup.append("</div>");
  eula_->setText(markup.str());
  install_.button()->setLabel(LOC_TR("tqSetup_initial_accept_and_install"));
  choosePkg_->setLabel(LOC_TR("tqSetup_initial_choosepkg"));
  // Labels and the EULA text change length with the language, so the dialog is laid out again.
  controller()->dialog()->relayout();
}

void InitialPage::notify(mui::MuElement* element, uint32_t code) {
  if (code == mui::NotifyAction) {
    if (element == install_.button())
      controller()->installAll();
    else if (element == choosePkg_)
      controller()->showChoosePkg();
  } else if (code == mui::NotifyChanged && element == langs_) {
    // descs_ may be longer than codes_: a selection past the last code is clamped, so selection 3
    // with 3 codes uses codes_[2], and a negative one uses codes_[0].
    if (codes_.empty()) return;
    int index = langs_->getSelection();
    if (index > int(codes_.size()) - 1) index = int(codes_.size()) - 1;
    if (index < 0) index = 0;
    vlog.info("Language %s chosen", codes_[size_t(index)].c_str());
    // Stored under Locale at policy priority before setTexts runs, so the texts are rebuilt after
    // the choice is set.
    plat::Configuration::global().set("Locale", codes_[size_t(index)].c_str(),
                                      plat::ConfigParameter::PriorityPolicy);
    setTexts();
  }
}

}  // namespace tqSetup
