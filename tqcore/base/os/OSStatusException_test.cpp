/*
 * Checks osStatusText's three fallbacks and optional symbol against fixed statuses. It also checks
 * the exception's message, type name, status and length limit, and secErrorMessage for a known and
 * an unknown status.
 */
#include "tqcore/base/os/OSStatusException.h"

#include <gtest/gtest.h>
#include <string>

TEST(os_OsStatusText, CommentOrAudioNameOrUnknownThenSymbolAndNumber) {
  struct Case {
    OSStatus status;
    const char* text;
  } cases[] = {
      {-60006, "The authorization was canceled by the user. [errAuthorizationCanceled] (-60006)"},
      {-50, "Error in user parameter list. [paramErr] (-50)"},
      {-66687, "kAudioQueueErr_InvalidBuffer (-66687)"},
      {-66667, "kAudioQueueErr_InvalidTapType (-66667)"},
      {-66626, "kAudioQueueErr_InvalidOfflineMode (-66626)"},
      {0x73746f70, "kAudioHardwareNotRunningError (1937010544)"},  // 'stop'
      {0x21686f67, "kAudioDevicePermissionsError (560492391)"},    // '!hog'
      {-66666, "Unknown error (-66666)"},
      {12345, "Unknown error (12345)"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(c.text, os::osStatusText(c.status).str()) << c.status;
}

TEST(os_OSStatusException, CarriesTheCallTheTextAndTheStatus) {
  os::OSStatusException e("AuthorizationCreate", -60006);
  EXPECT_STREQ(
      "AuthorizationCreate: The authorization was canceled by the user. "
      "[errAuthorizationCanceled] (-60006)",
      e.str());
  EXPECT_STREQ("OSStatus", e.typeName());
  EXPECT_EQ(-60006, e.status());

  // An empty prefix adds no ": ", which leaves only the bare status text.
  EXPECT_STREQ("Unknown error (7)", os::OSStatusException("", 7).str());
  std::string longWhat(300, 'w');
  // A 300-character prefix is cut to the 255-character message size, so neither ": " nor the
  // status text survives.
  EXPECT_EQ(std::string(255, 'w'), os::OSStatusException(longWhat.c_str(), 7).str());
}

TEST(os_SecErrorMessage, SecurityTextsAndTheFallback) {
  EXPECT_STREQ("The authorization was canceled by the user.", os::secErrorMessage(-60006).str());
  EXPECT_STREQ("OSStatus 12345", os::secErrorMessage(12345).str());
}
