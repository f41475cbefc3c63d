/*
 * Checks SecTypes against fixed expectations. It covers list parsing with groups, filters,
 * duplicates and bad items, the name and property tables, and localised encryption names under two
 * locales. It also checks that the rfb catalogue holds every key in all five languages, with the
 * built-in screen sharing advice verbatim.
 */
#include "tqcore/libs/rfb/SecTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"

namespace rfb {
namespace {

// Starts from an empty vector, so each case sees only what parseSecTypes appends for its own text.
std::vector<int> parsed(const char* text) {
  std::vector<int> types;
  parseSecTypes(text, types);
  return types;
}

// Results follow group member order, not numeric order. "RA2:" and "RA2:x" exercise the rejected
// filters, and "None,None" shows that duplicates are kept.
TEST(SecTypes, ParseLists) {
  struct Case {
    const char* text;
    std::vector<int> types;
  } cases[] = {
      {"RA2:256", {133, 129}},
      {"RA2:128+", {13, 133, 5, 129}},
      {"RA2ne", {6, 130}},
      {"SSOne:128", {12}},
      {"None,RA2r", {1, 13, 133}},
      {"ra2_128", {5}},
      {"RA2:", {}},
      {"Bogus:128", {}},
      {"RA2:x", {}},
      {"SSO", {14, 134, 11, 131}},
      {"None,None", {1, 1}},
      {"", {}},
  };
  // Streaming c.text names the failing case, since every case shares one EXPECT line.
  for (const Case& c : cases) EXPECT_EQ(c.types, parsed(c.text)) << c.text;
  EXPECT_EQ(std::vector<int>(), parsed(nullptr));
}

TEST(SecTypes, NamesAndProperties) {
  EXPECT_STREQ("RA2ne_256", secTypeName(130).str());
  EXPECT_STREQ("[unknown secType 99]", secTypeName(99).str());
  EXPECT_EQ(13, secTypeFromName("ra2R_128"));
  // A group name is not a type name, so it has no number.
  EXPECT_EQ(0, secTypeFromName("RA2"));
  struct Case {
    int number;
    int keyLength;
    int encryptionBits;
    bool neOrR;
  } cases[] = {
      {1, 0, 0, false},    {2, 0, 0, false},     {5, 128, 128, false}, {6, 128, 0, true},
      {13, 128, 128, true}, {14, 128, 128, true}, {129, 256, 256, false}, {130, 256, 0, true},
      {134, 256, 256, true}, {30, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(c.keyLength, secTypeKeyLength(c.number));
    EXPECT_EQ(c.encryptionBits, secTypeEncryptionBits(c.number));
    EXPECT_EQ(c.neOrR, isSecTypeNeOrR(c.number));
  }
  EXPECT_EQ(nullptr, secTypeGroup("RA3"));
  EXPECT_EQ((std::vector<int>{13, 133}), *secTypeGroup("ra2r"));
}

TEST(SecTypes, EncryptionNamesAreLocalised) {
  // The German setter is created while the English one is still alive; the last line expects the
  // German row.
  loc::LocaleSetter english("en");
  EXPECT_STREQ("no encryption", secTypeEncryptionName(6).str());
  EXPECT_STREQ("128-bit AES encryption", secTypeEncryptionName(5).str());
  EXPECT_STREQ("256-bit AES encryption", secTypeEncryptionName(133).str());
  loc::LocaleSetter german("de");
  EXPECT_STREQ("keine Verschl\xC3\xBCsselung", secTypeEncryptionName(1).str());
}

TEST(SecTypes, CatalogueHasEveryKeyInEveryLanguage) {
  // Registers explicitly, so the test does not depend on static registration having run.
  registerMessages();
  const char* keys[] = {
      "rfb_cconnection_reading_ver_failed", "rfb_connection_no_keep_alive_response",
      "rfb_cprotov4down_ard_incompatible_version", "rfb_cprotov4down_nomatchingsectypes",
      "rfb_cprotov5_no_ciphers", "rfb_param_protocolversion", "rfb_security_128_AES",
      "rfb_security_256_AES", "rfb_security_no_encryption", "rfb_sprotov4down_no_3_3_sec_type",
      "rfb_sprotov4down_no_sec_types", "rfb_sprotov4down_psk_peerversion",
      "rfb_sprotov5_nomatchingciphersuites",
  };
  // Every language is checked against every key, so this key list must track kRows in
  // RfbMessages.cpp.
  for (const char* language : {"de", "es", "fr", "en", "pt"})
    for (const char* key : keys) EXPECT_NE(nullptr, loc::Localize::instance()->findRow(language, key)) << language << " " << key;
  EXPECT_STREQ("Reading version failed: not an RFB server?",
               loc::Localize::instance()->findRow("en", "rfb_cconnection_reading_ver_failed"));
}

// The advice speaks of the system's own screen sharing in every language,
// naming no protocol.
TEST(SecTypes, BuiltInScreenSharingAdviceInEveryLanguage) {
  // The texts are compared byte for byte, so the catalogue row and these copies must change
  // together.
  registerMessages();
  const struct {
    const char* language;
    const char* text;
  } cases[] = {
      {"de",
       "Dieser Computer verwendet die integrierte Bildschirmfreigabe des Betriebssystems. Erlauben "
       "Sie in deren Einstellungen entfernten Viewern, den Bildschirm mit einem Passwort zu steuern, "
       "und versuchen Sie es erneut."},
      {"es",
       "Este equipo usa la función de compartir pantalla integrada del sistema operativo. En su "
       "configuración, permita que los visores remotos controlen la pantalla con una contraseña y "
       "vuelva a intentarlo."},
      {"fr",
       "Cet ordinateur utilise le partage d'écran intégré du système d'exploitation. Dans ses "
       "réglages, autorisez les visualiseurs distants à contrôler l'écran avec un mot de passe, puis "
       "réessayez."},
      {"en",
       "This computer uses the operating system's built-in screen sharing. In its settings, allow "
       "remote viewers to control the screen with a password, then try again."},
      {"pt",
       "Este computador usa o compartilhamento de tela integrado do sistema operacional. Nas "
       "configurações dele, permita que visualizadores remotos controlem a tela com uma senha e "
       "tente novamente."},
  };
  for (const auto& c : cases) {
    // A missing row stops the check for that language before the string comparison.
    const char* text =
        loc::Localize::instance()->findRow(c.language, "rfb_cprotov4down_ard_incompatible_version");
    ASSERT_NE(nullptr, text) << c.language;
    EXPECT_STREQ(c.text, text) << c.language;
  }
}

}  // namespace
}  // namespace rfb
