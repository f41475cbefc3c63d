#include "tqcore/base/tqutil/Keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "CoreGraphics/CGEventStandIn.h"
#include "testsupport/FreshProcess.h"
#include "tqcore/base/plat/Configuration.h"

namespace {

// Restores the four modifier-key parameters to their defaults.
class tqutil_Keyboard : public ::testing::Test {
protected:
  void TearDown() override {
    for (plat::EnumParameter* p : {&tqutil::leftOptKeyParam(), &tqutil::rightOptKeyParam(),
                                   &tqutil::leftCmdKeyParam(), &tqutil::rightCmdKeyParam()}) {
      p->resetToDefault(false);
    }
  }
};

struct Mapping {
  uint32_t in;
  uint32_t out;
};

TEST_F(tqutil_Keyboard, KeyCodesByDefault) {
  const Mapping rows[] = {
      {58, 0xFE03}, {61, 0xFF7E}, {55, 0xFFE9}, {54, 0xFFEB},  // the configurable keys
      {56, 0xFFE1}, {57, 0xFFE5}, {59, 0xFFE3}, {60, 0xFFE2},  // fixed, between them
      {62, 0xFFE4}, {36, 0xFF0D}, {71, 0xFF1B}, {76, 0xFF8D},
      {122, 0xFFBE}, {126, 0xFF52}, {0, 0}, {200, 0}, {0xFFFFFFFF, 0},
  };
  for (const Mapping& m : rows) {
    EXPECT_EQ(tqutil::macKeyCodeToKeysym(m.in), m.out) << "key code " << m.in;
  }
  EXPECT_TRUE(tqutil::isExtendedCharsKey(58));
  EXPECT_TRUE(tqutil::isExtendedCharsKey(61));
  EXPECT_FALSE(tqutil::isExtendedCharsKey(55));
  EXPECT_FALSE(tqutil::isExtendedCharsKey(36));
}

TEST_F(tqutil_Keyboard, ModifierParametersApplyAtTheNextKey) {
  plat::Configuration& global = plat::Configuration::global();
  struct Row {
    const char* param;
    const char* value;
    uint32_t keyCode;
    uint32_t keysym;
  };
  const Row rows[] = {
      {"LeftCmdKey", "extendedchars", 55, 0xFE03},  // left side, not Mode_switch
      {"RightCmdKey", "ExtendedChars", 54, 0xFE03},
      {"RightOptKey", "EXTENDEDCHARS", 61, 0xFF7E},
      {"RightOptKey", "alt_r", 61, 0xFFEA},
      {"LeftOptKey", "Super_R", 58, 0xFFEC},
      {"LeftOptKey", "super_l", 58, 0xFFEB},
      {"LeftCmdKey", "Alt_L", 55, 0xFFE9},
  };
  for (const Row& row : rows) {
    plat::ConfigParameter* param = global.getParam(row.param);
    ASSERT_NE(param, nullptr) << row.param;
    EXPECT_TRUE(param->setParam(row.value, plat::ConfigParameter::PriorityPreference)) << row.value;
    EXPECT_EQ(tqutil::macKeyCodeToKeysym(row.keyCode), row.keysym) << row.param << "=" << row.value;
    EXPECT_EQ(tqutil::isExtendedCharsKey(row.keyCode), row.keysym == 0xFE03 || row.keysym == 0xFF7E);
  }
  // Refused values leave the setting as it was.
  plat::ConfigParameter* leftOpt = global.getParam("LeftOptKey");
  for (const char* bad : {"Meta_L", "4", "", "Alt_L ", "ExtendedChar"}) {
    EXPECT_FALSE(leftOpt->setParam(bad, plat::ConfigParameter::PriorityPolicy)) << bad;
  }
  EXPECT_EQ(tqutil::macKeyCodeToKeysym(58), 0xFFEBu);
  EXPECT_STREQ(leftOpt->getDescKey(), "tqutil_param_leftoptkey");
}

TEST_F(tqutil_Keyboard, NamesCodesAndTypes) {
  struct NameRow {
    const char* name;
    bool right;
    uint32_t keysym;
  };
  const NameRow names[] = {
      {"Alt_L", false, 0xFFE9},       {"alt_r", false, 0xFFEA}, {"SUPER_L", true, 0xFFEB},
      {"Super_R", true, 0xFFEC},      {"ExtendedChars", false, 0xFE03},
      {"extendedchars", true, 0xFF7E}, {"Meta_L", false, 0},   {"", false, 0},
  };
  for (const NameRow& n : names) {
    EXPECT_EQ(tqutil::modifierNameToKeysym(n.name, n.right), n.keysym) << n.name;
  }
  EXPECT_EQ(tqutil::modifierNameToKeysym(nullptr, false), 0u);

  const Mapping toCode[] = {
      {0xFF1B, 53}, {0xFFE1, 56}, {0xFF52, 126}, {0x41, tqutil::NoMacKey}, {0xFFE9, tqutil::NoMacKey}};
  for (const Mapping& m : toCode) {
    EXPECT_EQ(tqutil::keysymToMacKeyCode(m.in), m.out) << std::hex << m.in;
  }

  const Mapping types[] = {
      {0, 0x1008FF13}, {1, 0x1008FF11}, {5, 0xFF6A}, {13, 0x1008FF1A}, {23, 0x1008FF04},
      {4, 0},          {6, 0},          {12, 0},     {24, 0},          {0xFFFFFFFF, 0},
  };
  for (const Mapping& m : types) {
    EXPECT_EQ(tqutil::nxKeyTypeToKeysym(m.in), m.out) << "type " << m.in;
    if (m.out) {
      EXPECT_EQ(tqutil::keysymToNxKeyType(m.out), m.in) << "type " << m.in;
    }
  }
  EXPECT_EQ(tqutil::keysymToNxKeyType(0x1008FF10), tqutil::NoMacKey);

  const Mapping flags[] = {{56, 0x20000},  {60, 0x20000},  {58, 0x80000}, {61, 0x80000},
                           {59, 0x40000},  {62, 0x40000},  {55, 0x100000}, {54, 0x100000},
                           {57, 0},        {36, 0}};
  for (const Mapping& m : flags) {
    EXPECT_EQ(tqutil::modifierFlagForKeyCode(m.in), uint64_t(m.out)) << "key code " << m.in;
  }
}

TEST_F(tqutil_Keyboard, CharactersAndKeyEquivalents) {
  struct Row {
    uint32_t character;
    uint32_t keyCode;
    uint32_t keysym;
  };
  const Row chars[] = {
      {'7', 89, 0xFFB7}, {'7', 26, 0x37},   {'+', 69, 0xFFAB}, {'a', 89, 0x61},
      {0x0A, 76, 0xFF0D},  // 76 is KP_Enter but not a keypad code here
      {0x0A, 81, 0xFF8D}, {0x20AC, 0, 0x20AC}, {0x0D, 36, 0},
  };
  for (const Row& r : chars) {
    EXPECT_EQ(tqutil::charToKeysym(r.character, r.keyCode), r.keysym)
        << std::hex << r.character << " on " << std::dec << r.keyCode;
  }
  const Mapping equivalents[] = {
      {0xFFBE, 0xF704}, {0xFF6B, 0xF732}, {0xFF52, 0xF700}, {0xFF53, 0xF703}, {0xFFE0, 0xF726},
      {0xFF63, 0xF727}, {0xFF13, 0xF730}, {0x61, 0x61},     {0xFFFF, 0x7F},   {0xFFB7, 0x37},
      {0xFFE3, 0},      {0x1008FF13, 0},
  };
  for (const Mapping& m : equivalents) {
    EXPECT_EQ(tqutil::keysymToKeyEquivalent(m.in), m.out) << std::hex << m.in;
  }
}

TEST_F(tqutil_Keyboard, PostUnicodeKeyPostsDownThenUp) {
  CGStandInTakePostedEvents();
  EXPECT_TRUE(tqutil::postUnicodeKey(0x20AC));
  std::vector<CGStandInPostedEvent> events = CGStandInTakePostedEvents();
  ASSERT_EQ(events.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(events[i].keyCode, 112) << i;
    EXPECT_EQ(events[i].keyDown, i == 0) << i;
    EXPECT_TRUE(events[i].text == u"\u20AC") << i;
    EXPECT_EQ(events[i].tap, kCGSessionEventTap) << i;
  }
}

void expectLowerCasing() {
  const Mapping rows[] = {
      {'A', 'a'},         {'Z', 'z'},         {'a', 'a'},       {'1', '1'},
      {0xC4, 0xE4},       {0xD6, 0xF6},       {0xE4, 0xE4},     {0x410, 0x430},
      {0x391, 0x3B1},     {0x1F600, 0x1F600}, {0x110000, 0x110000},
  };
  for (const Mapping& m : rows) {
    EXPECT_EQ(tqutil::toLowerChar(m.in), m.out) << std::hex << m.in;
  }
}

TEST_F(tqutil_Keyboard, ToLowerChar) { expectLowerCasing(); }

// Replaces /usr/lib/locale, for this process only, by a directory holding
// just C.utf8, so that "de_DE.UTF-8" is not installed. Uses a private mount
// namespace (with a user namespace when not root).
bool hideLocalesButCUtf8() {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto write = [](const char* path, const std::string& text) {
      int fd = open(path, O_WRONLY | O_CLOEXEC);
      bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
      if (fd >= 0) close(fd);
      return ok;
    };
    write("/proc/self/setgroups", "deny");
    if (!write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // Held open across the covering mount, then bound back in (a mount of
  // this namespace, so opened only now).
  int cDir = open("/usr/lib/locale/C.utf8", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (cDir < 0) return false;
  std::string cSource = "/proc/self/fd/" + std::to_string(cDir);
  bool hidden = mount("tmpfs", "/usr/lib/locale", "tmpfs", 0, "mode=755") == 0 &&
                mkdir("/usr/lib/locale/C.utf8", 0755) == 0 &&
                mount(cSource.c_str(), "/usr/lib/locale/C.utf8", nullptr, MS_BIND, nullptr) == 0;
  close(cDir);
  return hidden;
}

// Whether this machine lets a child process hide the locales.
bool canHideLocales() {
  pid_t pid = fork();
  if (pid == 0) _exit(hideLocalesButCUtf8() ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST_F(tqutil_Keyboard, ToLowerCharWithoutAGermanLocale) {
  if (!canHideLocales()) GTEST_SKIP() << "no private mount namespace for hiding the locales";
  TQ_IN_FRESH_PROCESS({
    ASSERT_TRUE(hideLocalesButCUtf8());
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", locale_t(nullptr));
    ASSERT_EQ(german, locale_t(nullptr)) << "the German locale is still visible";
    expectLowerCasing();
  });
}

}  // namespace
