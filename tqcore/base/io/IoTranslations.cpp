// The "io_" message catalogue: German, Spanish, French, English and
// Portuguese texts, one row per key in key order.
#include "tqcore/base/io/IoTranslations.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace io {

namespace {

const loc::CatalogueEntry kRows[] = {
    {"io_error_eai_again",
     "Vorübergehender Fehler bei der Namensauflösung",
     "Error temporal en la resolución de nombres",
     "Échec temporaire de la résolution de nom",
     "Temporary name lookup failure",
     "Falha temporária na resolução de nomes"},
    {"io_error_eai_nodata",
     "Der angeforderte Name hat keine IP-Adresse",
     "El nombre solicitado no tiene ninguna dirección IP",
     "Le nom demandé n'a pas d'adresse IP",
     "The requested name does not have an IP address",
     "O nome solicitado não tem um endereço IP"},
    {"io_error_eai_noname",
     "Kein solcher Host bekannt",
     "No se conoce ese host",
     "Hôte inconnu",
     "No such host is known",
     "Nenhum anfitrião com esse nome é conhecido"},
    {"io_error_endpoint_badescape",
     "Ungültiger Endpunkt: falsches %%-Escape",
     "Punto final no válido: secuencia de escape %% incorrecta",
     "Point de terminaison non valide : échappement %% incorrect",
     "Invalid endpoint: incorrect %% escape",
     "Ponto final inválido: escape %% incorreto"},
    {"io_error_endpoint_badport",
     "Ungültiger Endpunkt: Port nicht korrekt angegeben",
     "Punto final no válido: el puerto no se ha especificado correctamente",
     "Point de terminaison non valide : port mal spécifié",
     "Invalid endpoint: port not correctly specified",
     "Ponto final inválido: porta não especificada corretamente"},
    {"io_error_endpoint_bracket",
     "Ungültiger Endpunkt: \"[\" ohne Gegenstück im Host",
     "Punto final no válido: \"[\" sin pareja en el host",
     "Point de terminaison non valide : \"[\" sans correspondance dans l'hôte",
     "Invalid endpoint: unmatched \"[\" in host",
     "Ponto final inválido: \"[\" sem correspondência no anfitrião"},
    {"io_error_endpoint_empty",
     "Ungültiger Endpunkt: Host und/oder Port leer",
     "Punto final no válido: host o puerto vacíos",
     "Point de terminaison non valide : hôte et/ou port vide",
     "Invalid endpoint: empty host and/or port",
     "Ponto final inválido: anfitrião e/ou porta vazios"},
    {"io_error_endpoint_general",
     "Ungültiger Endpunkt",
     "Punto final no válido",
     "Point de terminaison non valide",
     "Invalid endpoint",
     "Ponto final inválido"},
};

}  // namespace

intptr_t registerTranslations(intptr_t word) {
  static std::atomic<int> calls{0};
  loc::registerCatalogue(calls, kRows);
  return word;
}

}  // namespace io
