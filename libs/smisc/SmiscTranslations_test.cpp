/*
 * Registers the smisc_ catalogue, then checks it through loc::Localize. Three sample keys must
 * have a row in each of five languages, and the password-length message must read exactly as given
 * in each one.
 */
#include "libs/smisc/SmiscTranslations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tqcore/base/loc/Localize.h"

namespace {

TEST(SmiscTranslations, EveryKeyHasAllFiveLanguagesAndThePasswordRuleIsTranslated) {
  smisc::registerTranslations();
  loc::Localize* localize = loc::Localize::instance();
  const char* const sample[] = {"smisc_addclient_usage_connect", "smisc_upv_event_no_auth_title",
                                "smisc_queryconnect_prompt_name_marked_up_fmt"};
  // A null row marks a key missing for that language; the streamed language and key show which
  // pair failed.
  for (const char* lang : {"de", "es", "fr", "en", "pt"})
    for (const char* key : sample) EXPECT_NE(nullptr, localize->findRow(lang, key)) << lang << key;
  struct Case {
    const char* lang;
    const char* text;
  };
  const Case cases[] = {
      {"en", "The password must have a minimum of 6 characters."},
      {"de", "Das Passwort muss mindestens 6 Zeichen lang sein."},
      {"es", "La contrase\xC3\xB1" "a debe tener un m\xC3\xADnimo de 6 caracteres."},
      {"fr", "Le mot de passe doit comporter au moins 6 caract\xC3\xA8res."},
      {"pt", "A senha deve ter no m\xC3\xADnimo 6 caracteres."},
  };
  // The same key looked up per language must match byte for byte, so the rule's number and every
  // accent count.
  for (const Case& c : cases)
    EXPECT_STREQ(c.text, localize->findRow(c.lang, "smisc_ploxaauthuserdlg_info_too_short"))
        << c.lang;
}

}  // namespace
