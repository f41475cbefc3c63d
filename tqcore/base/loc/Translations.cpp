// The loc layer's message catalogue.
#include "tqcore/base/loc/Translations.h"

#include "tqcore/base/loc/Catalogue.h"

namespace loc {

namespace {

const CatalogueEntry kRows[] = {
    {"loc_param_locale",
     "Zu verwendendes Gebietsschema. Geben Sie en_US, de_DE, es_ES, fr_FR oder pt_BR an, oder "
     "lassen Sie den Wert leer, um je nach Situation das Gebietsschema des Benutzers oder des "
     "Systems zu wählen.",
     "Configuración regional que se usará. Especifique en_US, de_DE, es_ES, fr_FR o pt_BR, o "
     "déjelo vacío para seleccionar la configuración regional del usuario o del sistema, según "
     "corresponda.",
     "Paramètres régionaux à utiliser. Indiquez en_US, de_DE, es_ES, fr_FR ou pt_BR, ou laissez "
     "vide pour choisir les paramètres régionaux de l'utilisateur ou du système selon le cas.",
     "Locale to use. Specify one of en_US, de_DE, es_ES, fr_FR, or pt_BR, or leave empty to "
     "select the user or system locale as appropriate.",
     "Localidade a utilizar. Especifique en_US, de_DE, es_ES, fr_FR ou pt_BR, ou deixe em branco "
     "para selecionar a localidade do usuário ou do sistema, conforme apropriado."},
};

}  // namespace

intptr_t registerTranslations(intptr_t word) {
  static std::atomic<int> calls{0};
  registerCatalogue(calls, kRows);
  return word;
}

}  // namespace loc
