#include "tqcore/uilibs/ui/mac/SysColorsMac.h"

#import <AppKit/NSColorSpace.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSUserDefaults.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gnustep/AppKitCompat.h"
#include "testsupport/GuiApp.h"
#include "testsupport/InterfaceStyle.h"
#include "tqcore/base/os/AutoreleasePool.h"

namespace {

using testsupport::setInterfaceStyle;

// The application loop registers the Mac's colours; these tests build none.
const bool installed = (ui::installSysColorsMac(), true);

std::string text(const plat::Color& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

struct SystemName {
  const char* name;
  NSColor* (*appKit)();
};

// The system colour names and the AppKit colours behind them.
const SystemName kNames[] = {
    {"contentBg", [] { return [NSColor textBackgroundColor]; }},
    {"contentText", [] { return [NSColor textColor]; }},
    {"disabledText", [] { return [NSColor disabledControlTextColor]; }},
    {"buttonBg", [] { return [NSColor windowBackgroundColor]; }},
    {"buttonText", [] { return [NSColor labelColor]; }},
    {"selectedBg", [] { return [NSColor selectedTextBackgroundColor]; }},
    {"selectedText", [] { return [NSColor selectedTextColor]; }},
    {"inactiveBg", [] { return [NSColor windowBackgroundColor]; }},
    {"inactiveBd", [] { return [NSColor windowFrameColor]; }},
    {"linkText", [] { return [NSColor linkColor]; }},
};

TEST(SysColorsMac, EverySystemNameResolvesToItsAppKitColour) {
  os::AutoreleasePool pool;
  testsupport::sharedTestApp();
  for (const SystemName& entry : kNames) {
    SCOPED_TRACE(entry.name);
    plat::Color want = ui::getRGB(entry.appKit());
    plat::Color got{-1, -1, -1};
    ASSERT_TRUE(plat::getColor(entry.name, got));
    EXPECT_EQ(text(got), text(want));
    NSColor* drawn = ui::getNSColor(entry.name, nullptr);
    ASSERT_NE(drawn, nil);
    EXPECT_EQ(text(ui::getRGB(drawn)), text(want));
  }
  // "contentBg" is the text background whatever the appearance.
  setInterfaceStyle("Dark");
  EXPECT_EQ(text(plat::getColorOr("contentBg", plat::Color{})),
            text(ui::getRGB([NSColor textBackgroundColor])));
  setInterfaceStyle(nullptr);
}

TEST(SysColorsMac, OtherNamesAreNotSystemColours) {
  os::AutoreleasePool pool;
  for (const char* name : {"ContentBg", "contentbg", "linkText ", "", "navy", "#ffffff"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ui::getSystemNSColor(name), nil);
  }
  EXPECT_EQ(ui::getSystemNSColor(nullptr), nil);
  ui::SysColorsMac colours;
  plat::Color c;
  EXPECT_FALSE(colours.getColor("ContentBg", c));
  EXPECT_FALSE(colours.getColor(nullptr, c));
  EXPECT_FALSE(colours.getColor("statusRed", c));  // the built-in table's, not the system's
}

// The compatibility layer's two colours, pinned: placeholder text is
// GNUstep's disabled control text, links are one calibrated blue.
TEST(SysColorsMac, PlaceholderAndLinkColoursAreTheLayersOwn) {
  os::AutoreleasePool pool;
  EXPECT_EQ(text(ui::getRGB([NSColor placeholderTextColor])),
            text(ui::getRGB([NSColor disabledControlTextColor])));
  NSColor* link = [NSColor linkColor];
  EXPECT_EQ(text(ui::getRGB(link)), "0,104,218");
  EXPECT_TRUE([[link colorSpaceName] isEqualToString:NSCalibratedRGBColorSpace]);
  EXPECT_EQ([link alphaComponent], 1.0);
}

TEST(SysColorsMac, TextsAndTableNamesBecomeCalibratedColours) {
  os::AutoreleasePool pool;
  NSColor* grey = ui::getNSColor("#808080", "contentBg");
  ASSERT_NE(grey, nil);
  EXPECT_TRUE([[grey colorSpaceName] isEqualToString:NSCalibratedRGBColorSpace]);
  EXPECT_EQ([grey redComponent], 128 / 255.0);
  EXPECT_EQ([grey greenComponent], 128 / 255.0);
  EXPECT_EQ([grey blueComponent], 128 / 255.0);
  EXPECT_EQ([grey alphaComponent], 1.0);
  EXPECT_EQ(text(ui::getRGB(grey)), "128,128,128");

  EXPECT_EQ(text(ui::getRGB(ui::getNSColorByName("navy"))), "0,0,128");
  EXPECT_EQ(text(ui::getRGB(ui::getNSColorByName("#1976D2"))), "25,118,210");
  for (const char* bad : {"#80808", "#8080800", "#80808g", "Navy", "", "noSuchColour"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ui::getNSColorByName(bad), nil);
  }
  EXPECT_EQ(ui::getNSColorByName(nullptr), nil);
}

TEST(SysColorsMac, FallbackNameAnswersForAnUnknownOne) {
  os::AutoreleasePool pool;
  EXPECT_EQ(text(ui::getRGB(ui::getNSColor("noSuchColour", "linkText"))), "0,104,218");
  EXPECT_EQ(text(ui::getRGB(ui::getNSColor(nullptr, "#010203"))), "1,2,3");
  // A known name wins over its fallback.
  EXPECT_EQ(text(ui::getRGB(ui::getNSColor("#0a0b0c", "linkText"))), "10,11,12");
  EXPECT_EQ(ui::getNSColor("noSuchColour", "noSuchEither"), nil);
  EXPECT_EQ(ui::getNSColor("noSuchColour", nullptr), nil);
  EXPECT_EQ(text(ui::getRGB(nil)), "0,0,0");
}

TEST(SysColorsMac, OnlyTheStyleDarkIsDarkAndItIsReadEachTime) {
  os::AutoreleasePool pool;
  setInterfaceStyle(nullptr);
  EXPECT_FALSE(plat::isDarkMode());
  setInterfaceStyle("Dark");
  EXPECT_TRUE(plat::isDarkMode());
  EXPECT_TRUE(plat::isDarkTheme());
  for (const char* style : {"Light", "dark", "DARK", "Dark ", ""}) {
    SCOPED_TRACE(style);
    setInterfaceStyle(style);
    EXPECT_FALSE(plat::isDarkMode());
  }
  setInterfaceStyle(nullptr);

  // The registration domain counts too, below the argument domain.
  NSUserDefaults* defaults = [NSUserDefaults standardUserDefaults];
  [defaults registerDefaults:[NSDictionary dictionaryWithObject:@"Dark"
                                                         forKey:@"AppleInterfaceStyle"]];
  EXPECT_TRUE(plat::isDarkMode());
  setInterfaceStyle("Light");
  EXPECT_FALSE(plat::isDarkMode());
  setInterfaceStyle(nullptr);
  [defaults registerDefaults:[NSDictionary dictionaryWithObject:@"Light"
                                                         forKey:@"AppleInterfaceStyle"]];
  EXPECT_FALSE(plat::isDarkMode());
}

// Run only by the test below, in a program of its own started with the
// appearance on its command line.
TEST(SysColorsMac, DISABLED_ChildReportsTheAppearance) {
  printf("isDarkMode=%d\n", plat::isDarkMode() ? 1 : 0);
  fflush(stdout);
}

// The standard output of this program run with args before the filter that
// selects the test above.
std::string runChild(std::vector<std::string> args) {
  std::vector<std::string> argv{"/proc/self/exe"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("--gtest_also_run_disabled_tests");
  argv.push_back("--gtest_filter=SysColorsMac.DISABLED_ChildReportsTheAppearance");
  int out[2];
  if (pipe(out) != 0)
    return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> cargv;
    for (std::string& a : argv)
      cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  close(out[1]);
  std::string output;
  char buf[512];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
    output.append(buf, n);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    output += "\nchild failed, status " + std::to_string(status);
  return output;
}

TEST(SysColorsMac, ProgramArgumentsSetTheAppearance) {
  struct Case {
    std::vector<std::string> args;
    const char* answer;
  } cases[] = {
      {{"-AppleInterfaceStyle", "Dark"}, "isDarkMode=1"},
      {{"-AppleInterfaceStyle", "Light"}, "isDarkMode=0"},
      {{}, "isDarkMode=0"},
  };
  for (const Case& c : cases) {
    std::string output = runChild(c.args);
    EXPECT_NE(output.find(c.answer), std::string::npos)
        << (c.args.empty() ? "no arguments" : c.args[1]) << ":\n" << output;
  }
}

}  // namespace
