// The library's one road for errors: logged always; shown by the wizard's
// presenter while there is one, else in the back-end's box, else nowhere.
#include "libs/tqSetup/UiHooks.h"

#include <gtest/gtest.h>

#include <string>

#include "libs/tqSetup/ErrorBox.h"
#include "testsupport/LogCapture.h"
#include "tqcore/uilibs/mui/headless/UiApp.h"

namespace {

TEST(UiHooks, ErrorsGoToThePresenterElseTheBackEndsBox) {
  testsupport::LogCapture log("uihookscap", "ErrorBox", 0);
  mui::HeadlessBackend headless;
  std::string presented;
  struct Case {
    bool backend, presenter;
    const char* text;
    std::string stderrText, presentedText;
  } cases[] = {
      {false, false, "Disk full", "", ""},
      {true, false, "No route", "No route\n", ""},
      {true, true, "Refused", "", "Refused"},
  };
  for (const Case& c : cases) {
    presented.clear();
    tqSetup::setUiBackend(c.backend ? &headless : nullptr);
    tqSetup::setErrorBoxPresenter(
        c.presenter ? tqSetup::ErrorBoxPresenter([&](const char* text) { presented = text; })
                    : nullptr);
    testing::internal::CaptureStderr();
    tqSetup::showErrorBox(c.text);
    EXPECT_EQ(c.stderrText, testing::internal::GetCapturedStderr()) << c.text;
    EXPECT_EQ(c.presentedText, presented) << c.text;
    EXPECT_EQ(1u, log.find("ErrorBox", c.text).size()) << c.text;
  }
  tqSetup::setErrorBoxPresenter(nullptr);
  tqSetup::setUiBackend(nullptr);
}

TEST(UiHooks, AnErrorShowsAndLogsTheAddressesInItRedacted) {
  testsupport::LogCapture log("uihookscap", "ErrorBox", 0);
  std::string presented;
  tqSetup::setErrorBoxPresenter([&](const char* text) { presented = text; });
  tqSetup::showErrorBox("Bootstrap failed: https://u:pw-1@h/p?ticket=T-1#f-1");
  const std::string shown = "Bootstrap failed: https://<redacted>@h/p?ticket=<redacted>";
  EXPECT_EQ(shown, presented);
  EXPECT_EQ(1u, log.find("ErrorBox", shown).size());
  for (const char* secret : {"pw-1", "T-1", "f-1"}) EXPECT_EQ(0, log.count(secret)) << secret;
  tqSetup::setErrorBoxPresenter(nullptr);
}

// The "-uri" hand-off's presenter: the back-end is asked for only when a
// text comes, and the text passes the redaction once, in showErrorBox; the
// presenter shows what it is handed byte for byte, so that a text another
// pass would change (one quoting a redaction's own shape, or a rule that
// counts its passes) shows as the one pass left it.
TEST(UiHooks, TheBackEndPresenterShowsItsTextAsHanded) {
  mui::HeadlessBackend headless;
  int asked = 0;
  tqSetup::ErrorBoxPresenter presenter =
      tqSetup::backendErrorBoxPresenter([&]() -> mui::Backend& {
        asked++;
        return headless;
      });
  EXPECT_EQ(0, asked);
  struct Case {
    bool direct;  // handed to the presenter, not through showErrorBox
    const char* text;
    const char* shown;
  } cases[] = {
      {false, "Error contacting https://u:pw-1@h/p?ticket=T-1",
       "Error contacting https://<redacted>@h/p?ticket=<redacted>\n"},
      {true, "Error contacting https://u:pw-1@h/p?ticket=T-1",
       "Error contacting https://u:pw-1@h/p?ticket=T-1\n"},
  };
  tqSetup::setErrorBoxPresenter(presenter);
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    if (c.direct)
      presenter(c.text);
    else
      tqSetup::showErrorBox(c.text);
    EXPECT_EQ(c.shown, testing::internal::GetCapturedStderr()) << c.text;
  }
  EXPECT_EQ(2, asked);
  tqSetup::setErrorBoxPresenter(nullptr);
}

}  // namespace
