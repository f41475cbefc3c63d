// The loc layer's message catalogue.
#include "tqcore/base/loc/Translations.h"

#include "tqcore/base/loc/Catalogue.h"

namespace loc {

namespace {

// Each row is a key followed by its texts, in the order German, Spanish, French, English,
// Portuguese, as the "loc_time_yesterday" row shows. The _sing and _many rows are the singular and
// plural forms around a %D number directive. The _tenths rows take two positional numbers, the
// whole units and the tenths. Only English joins them with "." (so 1 and 5 give "1.5 KB"), while
// the other languages use ",". French writes octets as Ko, Mo, Go and To, and German uses "Byte"
// for both counts.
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
     "Localidade a ser usada. Especifique en_US, de_DE, es_ES, fr_FR ou pt_BR, ou deixe em branco "
     "para selecionar a localidade do usuário ou do sistema, conforme apropriado."},
    {"loc_period_day_sing", "%D Tag", "%D día", "%D jour", "%D day", "%D dia"},
    {"loc_period_day_many", "%D Tage", "%D días", "%D jours", "%D days", "%D dias"},
    {"loc_period_hour_sing", "%D Stunde", "%D hora", "%D heure", "%D hour", "%D hora"},
    {"loc_period_hour_many", "%D Stunden", "%D horas", "%D heures", "%D hours", "%D horas"},
    {"loc_period_minute_sing", "%D Minute", "%D minuto", "%D minute", "%D minute", "%D minuto"},
    {"loc_period_minute_many", "%D Minuten", "%D minutos", "%D minutes", "%D minutes", "%D minutos"},
    {"loc_period_second_sing", "%D Sekunde", "%D segundo", "%D seconde", "%D second", "%D segundo"},
    {"loc_period_second_many", "%D Sekunden", "%D segundos", "%D secondes", "%D seconds", "%D segundos"},
    {"loc_bytesize_unit_sing", "%D Byte", "%D byte", "%D octet", "%D byte", "%D byte"},
    {"loc_bytesize_unit_many", "%D Byte", "%D bytes", "%D octets", "%D bytes", "%D bytes"},
    {"loc_bytesize_kibi_sing", "%D KB", "%D KB", "%D Ko", "%D KB", "%D KB"},
    {"loc_bytesize_kibi_many", "%D KB", "%D KB", "%D Ko", "%D KB", "%D KB"},
    {"loc_bytesize_mebi_sing", "%D MB", "%D MB", "%D Mo", "%D MB", "%D MB"},
    {"loc_bytesize_mebi_many", "%D MB", "%D MB", "%D Mo", "%D MB", "%D MB"},
    {"loc_bytesize_gibi_sing", "%D GB", "%D GB", "%D Go", "%D GB", "%D GB"},
    {"loc_bytesize_gibi_many", "%D GB", "%D GB", "%D Go", "%D GB", "%D GB"},
    {"loc_bytesize_tebi_sing", "%D TB", "%D TB", "%D To", "%D TB", "%D TB"},
    {"loc_bytesize_tebi_many", "%D TB", "%D TB", "%D To", "%D TB", "%D TB"},
    // A size to a tenth of its unit: the whole units, the language's
    // decimal mark, the tenths.
    {"loc_bytesize_kibi_tenths", "%1$D,%2$D KB", "%1$D,%2$D KB", "%1$D,%2$D Ko", "%1$D.%2$D KB", "%1$D,%2$D KB"},
    {"loc_bytesize_mebi_tenths", "%1$D,%2$D MB", "%1$D,%2$D MB", "%1$D,%2$D Mo", "%1$D.%2$D MB", "%1$D,%2$D MB"},
    {"loc_bytesize_gibi_tenths", "%1$D,%2$D GB", "%1$D,%2$D GB", "%1$D,%2$D Go", "%1$D.%2$D GB", "%1$D,%2$D GB"},
    {"loc_bytesize_tebi_tenths", "%1$D,%2$D TB", "%1$D,%2$D TB", "%1$D,%2$D To", "%1$D.%2$D TB", "%1$D,%2$D TB"},
    {"loc_byterate_unit_sing", "%D Byte/s", "%D byte/s", "%D octet/s", "%D byte/s", "%D byte/s"},
    {"loc_byterate_unit_many", "%D Byte/s", "%D bytes/s", "%D octets/s", "%D bytes/s", "%D bytes/s"},
    {"loc_byterate_kibi_sing", "%D KB/s", "%D KB/s", "%D Ko/s", "%D KB/s", "%D KB/s"},
    {"loc_byterate_kibi_many", "%D KB/s", "%D KB/s", "%D Ko/s", "%D KB/s", "%D KB/s"},
    {"loc_byterate_mebi_sing", "%D MB/s", "%D MB/s", "%D Mo/s", "%D MB/s", "%D MB/s"},
    {"loc_byterate_mebi_many", "%D MB/s", "%D MB/s", "%D Mo/s", "%D MB/s", "%D MB/s"},
    {"loc_byterate_gibi_sing", "%D GB/s", "%D GB/s", "%D Go/s", "%D GB/s", "%D GB/s"},
    {"loc_byterate_gibi_many", "%D GB/s", "%D GB/s", "%D Go/s", "%D GB/s", "%D GB/s"},
    {"loc_time_yesterday", "gestern", "ayer", "hier", "yesterday", "ontem"},
    {"loc_time_tomorrow", "morgen", "mañana", "demain", "tomorrow", "amanhã"},
};

}  // namespace

// Returning word unchanged lets the call sit in a static initializer or a comma expression, so
// registration happens as a side effect of evaluating a value.
intptr_t registerTranslations(intptr_t word) {
  // This counter belongs to this catalogue alone and is handed to registerCatalogue, which uses it
  // to register the rows only on the first call, as the header states.
  static std::atomic<int> calls{0};
  registerCatalogue(calls, kRows);
  return word;
}

}  // namespace loc
