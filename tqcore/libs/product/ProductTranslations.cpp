// The "product_" message catalogue: the banner's notices and the product
// information of the about box, in German, Spanish, French, English and
// Portuguese.
#include <atomic>

#include "tqcore/base/loc/Catalogue.h"
#include "tqcore/libs/product/Init.h"

namespace product {

namespace {

// Each row is a key followed by five texts in the column order de, es, fr, en, pt. That is the
// same order the rfb tests read back by language code. Non-ASCII characters are written as UTF-8
// byte escapes, so the file's own encoding does not matter. PRODUCT_MAKER_SITE and
// PRODUCT_MAKER_HOST are joined into the literals by adjacent-literal concatenation, so both must
// expand to string literals. Where an escape is followed by a letter that is also a hex digit, the
// literal is split, as in "\xC3\xB5" "es"; otherwise the e would be read as part of the escape.
const loc::CatalogueEntry kRows[] = {
    {"product_ack_intro",
     "Danksagungen an Dritte finden Sie unter:",
     "Para ver los reconocimientos a terceros, consulte:",
     "Pour les remerciements aux tiers, voir :",
     "For third party acknowledgements see:",
     "Para os agradecimentos a terceiros, consulte:"},
    {"product_copyright",
     "Copyright \xC2\xA9 2002-2026 Tessaly Ltd. Alle Rechte vorbehalten.",
     "Copyright \xC2\xA9 2002-2026 Tessaly Ltd. Todos los derechos reservados.",
     "Copyright \xC2\xA9 2002-2026 Tessaly Ltd. Tous droits r\xC3\xA9serv\xC3\xA9s.",
     "Copyright \xC2\xA9 2002-2026 Tessaly Ltd. All rights reserved.",
     "Copyright \xC2\xA9 2002-2026 Tessaly Ltd. Todos os direitos reservados."},
    {"product_further_info",
     "Weitere Informationen zu Ploxa-Produkten finden Sie unter " PRODUCT_MAKER_SITE ".",
     "Encontrar\xC3\xA1 m\xC3\xA1s informaci\xC3\xB3n sobre los productos Ploxa en "
     PRODUCT_MAKER_SITE ".",
     "Pour en savoir plus sur les produits Ploxa, consultez " PRODUCT_MAKER_SITE ".",
     "See " PRODUCT_MAKER_SITE " for more information on Ploxa products.",
     "Consulte " PRODUCT_MAKER_SITE " para mais informa\xC3\xA7\xC3\xB5" "es sobre os produtos "
     "Ploxa."},
    {"product_info_marked_up_fmt",
     "<div>Weitere Informationen finden Sie auf <a href=\"" PRODUCT_MAKER_SITE "\">" PRODUCT_MAKER_HOST "</a>."
     "</div><div>Klicken Sie <a href=\"%S\">hier</a>, um die Danksagungen an Dritte zu sehen.</div>",
     "<div>Encontrar\xC3\xA1 m\xC3\xA1s informaci\xC3\xB3n en "
     "<a href=\"" PRODUCT_MAKER_SITE "\">" PRODUCT_MAKER_HOST "</a>.</div><div>Haga clic "
     "<a href=\"%S\">aqu\xC3\xAD</a> para ver los reconocimientos a terceros.</div>",
     "<div>Pour en savoir plus, consultez <a href=\"" PRODUCT_MAKER_SITE "\">" PRODUCT_MAKER_HOST "</a>."
     "</div><div>Cliquez <a href=\"%S\">ici</a> pour voir les remerciements aux tiers.</div>",
     "<div>See <a href=\"" PRODUCT_MAKER_SITE "\">" PRODUCT_MAKER_HOST "</a> for more information.</div>"
     "<div>Click <a href=\"%S\">here</a> for third party acknowledgements.</div>",
     "<div>Consulte <a href=\"" PRODUCT_MAKER_SITE "\">" PRODUCT_MAKER_HOST "</a> para mais "
     "informa\xC3\xA7\xC3\xB5" "es.</div><div>Clique <a href=\"%S\">aqui</a> para ver os "
     "agradecimentos a terceiros.</div>"},
    {"product_patents",
     "Durch angemeldete Patente gesch\xC3\xBCtzt.",
     "Protegido por patentes en tr\xC3\xA1mite.",
     "Prot\xC3\xA9g\xC3\xA9 par des brevets en instance.",
     "Protected by patents pending.",
     "Protegido por patentes pendentes."},
    {"product_trademarks",
     "Ploxa\xC2\xAE und Tessaly\xE2\x84\xA2 sind Marken der Tessaly Ltd.",
     "Ploxa\xC2\xAE y Tessaly\xE2\x84\xA2 son marcas comerciales de Tessaly Ltd.",
     "Ploxa\xC2\xAE et Tessaly\xE2\x84\xA2 sont des marques de Tessaly Ltd.",
     "Ploxa\xC2\xAE and Tessaly\xE2\x84\xA2 are trademarks of Tessaly Ltd.",
     "Ploxa\xC2\xAE e Tessaly\xE2\x84\xA2 s\xC3\xA3o marcas comerciais da Tessaly Ltd."},
};

}  // namespace

// Hands back its argument unchanged so that the call can initialise the namespace-scope constant
// below. That makes registration part of static initialisation rather than a call a program has to
// remember.
intptr_t registerTranslations(intptr_t word) {
  // The counter is local to this function and starts at zero on first use. SecTypes.h describes
  // the same counter-plus-registerCatalogue pattern as registering on the first call only.
  static std::atomic<int> calls{0};
  // kRows is passed as an array, so its length goes with it and a row can be added without
  // updating a separate count.
  loc::registerCatalogue(calls, kRows);
  // The value is never used by this file; only the side effect of registering matters.
  return word;
}

namespace {
// Registered before main, from this file of the library, which programs
// link whole (tq_program).
const intptr_t registered = registerTranslations(0);
}  // namespace

}  // namespace product
