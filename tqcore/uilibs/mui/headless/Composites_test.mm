// The about box, the information frame, the auto-hider and the "mui_"
// catalogue on the headless back-end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testsupport/InterfaceStyle.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/os/AppInfo.h"
#include "tqcore/base/os/PlatformSysColors.h"
#include "tqcore/base/plat/Configuration.h"
#include "tqcore/base/tqutil/Usage.h"
#include "tqcore/uilibs/mui/InfoFrame.h"
#include "tqcore/uilibs/mui/MuAboutDialog.h"
#include "tqcore/uilibs/mui/MuAutoHider.h"
#include "tqcore/uilibs/mui/MuButton.h"
#include "tqcore/uilibs/mui/MuFrame.h"
#include "tqcore/uilibs/mui/MuImage.h"
#include "tqcore/uilibs/mui/MuLayout.h"
#include "tqcore/uilibs/mui/MuText.h"
#include "tqcore/uilibs/mui/MuiStrings.h"
#include "tqcore/uilibs/mui/headless/HeadlessDisplay.h"
#include "tqcore/uilibs/mui/headless/HeadlessDump.h"
#include "tqcore/uilibs/mui/headless/MuAutoHiderHeadless.h"
#include "tqcore/uilibs/mui/headless/MuDialogHeadless.h"
#include "tqcore/uilibs/mui/headless/testdata/TestTree.h"

namespace mui {
namespace {

void selectLocale(const char* value) {
  loc::Localize::instance()->init({});
  plat::Configuration::global().set("Locale", value, plat::ConfigParameter::PriorityCommandLine);
}

class Composites : public ::testing::Test {
protected:
  Composites() {
    os::AppInfo::setApp("ploxaconnectsetup");
    os::AppInfo::setDisplayName("Ploxa Setup");
    main->setVisible(true);
  }
  ~Composites() override { selectLocale(""); }

  test::PpmmSetting ppmm{8};
  test::HeadlessToolkit toolkit;
  std::unique_ptr<MuDialog> main = toolkit.dialog("main");
};

TEST_F(Composites, AboutBoxIsTitledSizedAndClosedByOkAndEscape) {
  tqutil::productInfo.clear();
  tqutil::productInfo.append("<div>Ploxa Setup 1.0<br/>&amp; more");
  selectLocale("en");
  MuAboutDialog about(main.get(), nullptr, nullptr);
  MuDialogHeadless* box = static_cast<MuDialogHeadless*>(about.getDialog());
  EXPECT_EQ(box->getTitle(), "Ploxa Setup - About");
  EXPECT_STREQ(box->getId(), "aboutdlg");
  EXPECT_EQ(box->getDialogFlags(), 0x43u);
  EXPECT_EQ(box->getOwner(), main.get());
  EXPECT_EQ(box->getSize(), (Size{1092, 115}));  // ppmm 8, "TextSizeFactor" 115
  EXPECT_STREQ(about.getImage()->getImageName(), "ploxaconnectsetup");
  EXPECT_EQ(box->findByPath("img"), about.getImage());
  EXPECT_EQ(box->findByPath("text"), about.getText());
  EXPECT_EQ(static_cast<MuTextHeadless*>(about.getText())->getPlainText(),
            "Ploxa Setup 1.0\n& more");
  EXPECT_EQ(about.getText()->getOwnStyle()->size, 120);

  MuButton* ok = static_cast<MuButton*>(box->findByPath("buttons.ok"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(box->getButton(MuDialog::RoleDefault), ok);
  EXPECT_EQ(box->getButton(MuDialog::RoleCancel), ok);
  box->setVisible(true);
  EXPECT_TRUE(headlessKey(box, MuDialog::KeyEscape));
  EXPECT_FALSE(box->isVisible());
  box->setVisible(true);
  EXPECT_EQ(ok->performCommand("click", nullptr), 1);
  EXPECT_FALSE(box->isVisible());
  box->setVisible(true);
  EXPECT_TRUE(headlessKey(box, MuDialog::KeyReturn));
  EXPECT_FALSE(box->isVisible());

  // Information whose blocks are all closed, as the product builds it,
  // gets no surplus "</div>" (that would make the whole text invalid).
  tqutil::productInfo.clear();
  tqutil::productInfo.append("<div>One</div><div>Two <a href=\"x\">div</a></div>");
  MuAboutDialog closed(nullptr, nullptr, nullptr);
  EXPECT_EQ(static_cast<MuTextHeadless*>(closed.getText())->getPlainText(), "OneTwo div");

  selectLocale("de");
  MuAboutDialog german(nullptr, nullptr, "logo");
  EXPECT_EQ(static_cast<MuDialogHeadless*>(german.getDialog())->getTitle(), "Ploxa Setup - Info");
  EXPECT_STREQ(german.getImage()->getImageName(), "logo");
  tqutil::productInfo.clear();
}

TEST_F(Composites, AboutBoxDarkVariantFollowsTheAppearance) {
  os::installPlatformSysColors();
  MuAboutDialog about(main.get(), nullptr, "logo");
  EXPECT_STREQ(about.getImage()->getImageName(), "logo");
  testsupport::setInterfaceStyle("Dark");
  about.getDialog()->notifyObservers(about.getDialog(), NotifyStyleApplied);
  EXPECT_STREQ(about.getImage()->getImageName(), "logo");  // no dark variant yet
  about.setDarkVariant(true);
  EXPECT_STREQ(about.getImage()->getImageName(), "logo_darkbg");
  testsupport::setInterfaceStyle(nullptr);
  about.getDialog()->notifyObservers(about.getDialog(), NotifyStyleApplied);
  EXPECT_STREQ(about.getImage()->getImageName(), "logo");
}

class LinkRecorder : public plat::Markup::LinkCallback {
public:
  bool linkClicked(const char* url) override {
    clicked.push_back(url);
    return true;
  }
  std::vector<std::string> clicked;
};

TEST_F(Composites, InformationFrameShowsKindTextAndLink) {
  MuLayout* layout = MuLayout::create(main.get(), "page", MuLayout::Vertical);
  LinkRecorder owner;
  std::unique_ptr<InfoFrame> info(new InfoFrame(layout, "info", &owner));
  MuFrame* frame = info->getFrame();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(frame->getFrameStyle(), uint32_t(MuFrame::Bordered));
  EXPECT_EQ(frame->getMargins(), (Size{20, 20}));
  EXPECT_STREQ(frame->getOwnStyle()->background.str(), "helpBg");
  EXPECT_STREQ(info->getIcon()->getImageName(), "infoframe_success");
  EXPECT_EQ(main->findByPath("page.info.split.textLayout.text"), info->getText());

  const char* icons[] = {"infoframe_success", "infoframe_warning", "infoframe_error",
                         "infoframe_locked",  "infoframe_default", "infoframe_preference",
                         "infoframe_default"};
  for (int kind = 0; kind < 7; kind++) {
    info->setMessage(kind, "x", nullptr);
    EXPECT_STREQ(info->getIcon()->getImageName(), icons[kind]) << kind;
  }

  info->setMessage(InfoFrame::Error, "Could not <b>connect</b>.", "Retry");
  EXPECT_TRUE(frame->isShown());
  EXPECT_STREQ(info->getIcon()->getImageName(), "infoframe_error");
  EXPECT_EQ(static_cast<MuTextHeadless*>(info->getText())->getPlainText(), "Could not connect.");
  EXPECT_STREQ(info->getText()->getLabel(),
               "<div style=\"text-align:left;font-size:100%;font-weight:400;color:helpText;\">"
               "Could not <b>connect</b>.</div>");
  MuLayout* textLayout = static_cast<MuLayout*>(main->findByPath("page.info.split.textLayout"));
  ASSERT_EQ(textLayout->getChildCount(), 3);
  EXPECT_STREQ(textLayout->getChild(1)->getTypeName(), "spacer");
  EXPECT_EQ(textLayout->getChildSpec(textLayout->getChild(1))->size, 6);
  MuText* link = info->getLink();
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(main->findByPath("page.info.split.textLayout.link"), link);
  EXPECT_EQ(link->getLinks(), std::vector<std::string>{"app://infoframe//info"});
  EXPECT_EQ(link->performCommand("click", "0"), 1);
  EXPECT_EQ(owner.clicked, std::vector<std::string>{"app://infoframe//info"});

  info->setMessage(InfoFrame::Warning, "Again", "Other");
  EXPECT_EQ(textLayout->getChildCount(), 3);
  EXPECT_EQ(info->getLink(), link);
  EXPECT_EQ(static_cast<MuTextHeadless*>(link)->getPlainText(), "Other");

  info->setMessage(InfoFrame::Success, "Done", nullptr);
  EXPECT_EQ(textLayout->getChildCount(), 1);
  EXPECT_EQ(info->getLink(), nullptr);
  EXPECT_TRUE(frame->isVisible());

  info->setMessage(InfoFrame::Success, nullptr, nullptr);
  EXPECT_FALSE(frame->isVisible());
  info->setMessage(InfoFrame::Success, "", "link");
  EXPECT_FALSE(frame->isVisible());

  info.reset();
  EXPECT_EQ(layout->getChildCount(), 0);
  EXPECT_STREQ(InfoFrame::notifyName, "infoframe_notify");
}

class HiderTarget : public ui::AutoHider::Callback {
public:
  void autoHiderEvent(int moving, bool shown, ui::AutoHider*) override {
    events.push_back(std::to_string(moving) + (shown ? " shown" : " hidden"));
  }
  std::vector<std::string> events;
};

TEST_F(Composites, AutoHiderSlidesItsPanelInTheDialog) {
  plat::TimerManager timers(true);
  HiderTarget target;
  std::unique_ptr<MuAutoHider> hider(
      MuAutoHider::create("panel", Size{200, 40}, ui::AutoHider::Bottom, 4, &target));
  MuAutoHiderHeadless* headless = static_cast<MuAutoHiderHeadless*>(hider.get());
  MuElement* root = hider->getElement();
  EXPECT_STREQ(root->getTypeName(), "frame");
  EXPECT_STREQ(root->getId(), "panel");
  EXPECT_EQ(root->getSize(), (Size{200, 40}));
  EXPECT_STREQ(root->getOwnStyle()->background.str(), "contentBg");
  EXPECT_EQ(headlessDumpTree(*root), "frame - pos 0,0 size 200,40 shown 1 enabled 1 shown 1 progress 0\n");

  hider->attachToWindow(main->getNativeWindow());
  // The dialog is 400 x 300; the panel sits against its bottom edge.
  EXPECT_EQ(root->getPosition(), (Point{100, 260}));
  hider->setShown(false, 0);
  EXPECT_EQ(target.events, (std::vector<std::string>{"1 hidden", "0 hidden"}));
  EXPECT_EQ(root->getPosition(), (Point{100, 296}));
  EXPECT_EQ(headless->getSlider().getPositions(),
            (std::vector<Point>{Point{100, 260}, Point{100, 296}}));
  EXPECT_FALSE(hider->isShown());
  EXPECT_EQ(headlessDumpTree(*root), "frame - pos 100,296 size 200,40 shown 1 enabled 1 shown 0 progress 1\n");

  hider->setDefaultDuration(500);
  EXPECT_EQ(hider->getDefaultDuration(), 500);
  hider->setSuspended(true);
  EXPECT_TRUE(hider->isSuspended());
  hider->setShown(true, 0);
  EXPECT_FALSE(hider->isShown());
  hider->setSuspended(false);
  hider->showFor(1000);
  EXPECT_TRUE(hider->isShown());
  EXPECT_TRUE(hider->getHider()->isHidePending());

  hider->setMargins(Size{3, 3});
  EXPECT_EQ(static_cast<MuFrame*>(root)->getMargins(), (Size{3, 3}));
  EXPECT_EQ(hider->getWindow(), nullptr);

  // A plain frame has no dump value.
  MuFrame::create(main.get(), "plain", nullptr, MuFrame::Bordered);
  EXPECT_EQ(headlessDumpTree(*main->findByPath("plain")).find("progress"), std::string::npos);

  // Without its dialog the panel has no host.
  main.reset();
  hider->updatePosition();
  EXPECT_EQ(root->getPosition(), (Point{0, -40}));
}

TEST(MuiStrings, EveryKeyHasAllFiveLanguagesOnce) {
  addBuiltInMuiStrings();
  addBuiltInMuiStrings(7);
  EXPECT_EQ(addBuiltInMuiStrings(7), 7);
  const char* keys[] = {"mui_aboutdlg_title_fmt",
                        "mui_filedlgtx_filter_alldirs",
                        "mui_filedlgtx_filter_alldirswithhidden",
                        "mui_filedlgtx_filter_allfileswithhidden",
                        "mui_filedlgtx_folder_label",
                        "mui_filedlgtx_modified_heading",
                        "mui_filedlgtx_name_heading",
                        "mui_filedlgtx_name_label",
                        "mui_filedlgtx_overwrite",
                        "mui_filedlgtx_place_home",
                        "mui_filedlgtx_place_root",
                        "mui_filedlgtx_places_heading",
                        "mui_filedlgtx_show_label",
                        "mui_filedlgtx_size_heading",
                        "mui_filedlgtx_up_btn",
                        "mui_filedlgtxwin_filter_allfiles"};
  loc::Localize* localize = loc::Localize::instance();
  for (const char* key : keys) {
    for (const char* language : {"de", "es", "fr", "en", "pt"}) {
      const char* text = localize->findRow(language, key);
      ASSERT_NE(text, nullptr) << key << " " << language;
      EXPECT_NE(*text, '\0') << key << " " << language;
      // Every language keeps the English text's directives.
      EXPECT_EQ(std::string(text).find("%S") != std::string::npos,
                std::string(localize->findRow("en", key)).find("%S") != std::string::npos)
          << key << " " << language;
    }
  }
  const char* titles[][2] = {{"de", "%S - Info"}, {"es", "%S: Acerca de"}, {"fr", "%S - À propos"},
                             {"en", "%S - About"}, {"pt", "%S - Sobre"}};
  for (const auto& title : titles) {
    EXPECT_STREQ(localize->findRow(title[0], "mui_aboutdlg_title_fmt"), title[1]);
  }
  EXPECT_STREQ(localize->findRow("en", "mui_filedlgtx_overwrite"),
               "File already exists. Do you wish to overwrite?");
}

}  // namespace
}  // namespace mui
