// The "plat_" message catalogue: German, Spanish, French, English and
// Portuguese texts.
#include "tqcore/base/cmdline/PlatTranslations.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"
#include "tqcore/base/loc/FormatArgs.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/plat/Texts.h"

namespace plat {

namespace {

// Every row is a key followed by five texts: German, Spanish, French, English and Portuguese, in
// that column order, and the rows run in key order. A '%S' marks where formatText puts its
// argument, and each row that has one keeps exactly one '%S' in every language. In
// plat_configuration_param_usage the command-line forms such as -<param>=0 and --<param>=<value>
// are the same in all five languages, because they are the literal syntax the user types.
const loc::CatalogueEntry kRows[] = {
    {"plat_bad_argument",
     "Ungültiges Argument '%S'.",
     "Argumento incorrecto '%S'.",
     "Argument incorrect '%S'.",
     "Bad argument '%S'.",
     "Argumento inválido '%S'."},
    {"plat_configuration_global_params",
     "Globale Parameter",
     "Parámetros globales",
     "Paramètres globaux",
     "Global parameters",
     "Parâmetros globais"},
    {"plat_configuration_help_default",
     "Standard",
     "predeterminado",
     "par défaut",
     "default",
     "padrão"},
    {"plat_configuration_log_dests_title",
     "Protokollziele:",
     "Destinos del registro:",
     "Destinations du journal :",
     "Log destinations:",
     "Destinos do registro:"},
    {"plat_configuration_log_names_title",
     "Protokollnamen:",
     "Nombres de registro:",
     "Noms des journaux :",
     "Log names:",
     "Nomes de registro:"},
    {"plat_configuration_option_usage_only",
     "Optionen sind Parameter.",
     "Las opciones son parámetros.",
     "Les options sont des paramètres.",
     "Options are parameters.",
     "As opções são parâmetros."},
    {"plat_configuration_option_usage_with_extra",
     "Optionen sind Parameter sowie die folgenden:",
     "Las opciones son parámetros y también las siguientes:",
     "Les options sont des paramètres, ainsi que les suivantes :",
     "Options are parameters, and also the following:",
     "As opções são parâmetros e também as seguintes:"},
    {"plat_configuration_param_usage",
     "Parameter können mit -<param> eingeschaltet oder mit -<param>=0 ausgeschaltet werden\n"
     "Werte können als -<param> <value> angegeben werden\n"
     "Weitere gültige Formen sind <param>=<value> -<param>=<value> --<param>=<value>\n"
     "Groß- und Kleinschreibung der Namen wird nicht unterschieden.  Die gültigen "
     "Parameter sind unten aufgeführt.",
     "Los parámetros se activan con -<param> y se desactivan con -<param>=0\n"
     "Los valores se pueden indicar como -<param> <value>\n"
     "Otras formas válidas son <param>=<value> -<param>=<value> --<param>=<value>\n"
     "Los nombres no distinguen mayúsculas de minúsculas.  Los parámetros válidos se "
     "enumeran a continuación.",
     "Les paramètres s'activent avec -<param> et se désactivent avec -<param>=0\n"
     "Les valeurs peuvent être indiquées sous la forme -<param> <value>\n"
     "Les autres formes valides sont <param>=<value> -<param>=<value> --<param>=<value>\n"
     "Les noms ne tiennent pas compte de la casse.  Les paramètres valides sont "
     "listés ci-dessous.",
     "Parameters can be turned on with -<param> or off with -<param>=0\n"
     "Values can be specified as -<param> <value>\n"
     "Other valid forms are <param>=<value> -<param>=<value> --<param>=<value>\n"
     "Names are case-insensitive.  Valid parameters are listed below.",
     "Os parâmetros podem ser ativados com -<param> ou desativados com -<param>=0\n"
     "Os valores podem ser indicados como -<param> <value>\n"
     "Outras formas válidas são <param>=<value> -<param>=<value> --<param>=<value>\n"
     "Os nomes não diferenciam maiúsculas de minúsculas.  Os parâmetros válidos "
     "estão listados abaixo."},
    {"plat_missing_argument",
     "Fehlendes Argument für '%S'.",
     "Falta el argumento de '%S'.",
     "Argument manquant pour '%S'.",
     "Missing argument to '%S'.",
     "Falta o argumento de '%S'."},
    {"plat_param_log",
     "Ereignisse im Format <log>:<target>:<level>[,...] aufzeichnen.",
     "Registra los eventos con el formato <log>:<target>:<level>[,...].",
     "Enregistre les événements au format <log>:<target>:<level>[,...].",
     "Record events in the format <log>:<target>:<level>[,...].",
     "Registra os eventos no formato <log>:<target>:<level>[,...]."},
    {"plat_param_logdir",
     "Verzeichnis, in dem die in eine Datei geleitete Protokollausgabe gespeichert wird.",
     "Directorio en el que se guarda la salida del registro dirigida a un archivo.",
     "Répertoire où enregistrer la sortie du journal dirigée vers un fichier.",
     "Directory in which to store log output directed to file.",
     "Diretório onde guardar a saída de registro direcionada para arquivo."},
    {"plat_param_logfile",
     "Datei, in der die in eine Datei geleitete Protokollausgabe gespeichert wird.",
     "Archivo en el que se guarda la salida del registro dirigida a un archivo.",
     "Fichier où enregistrer la sortie du journal dirigée vers un fichier.",
     "File in which to store log output directed to file.",
     "Arquivo onde guardar a saída de registro direcionada para arquivo."},
    {"plat_press_return_to_continue",
     "Drücken Sie die Eingabetaste, um fortzufahren",
     "Pulse la tecla Intro para continuar",
     "Appuyez sur la touche Entrée pour continuer",
     "Press Enter/Return key to continue",
     "Pressione a tecla Enter para continuar"},
    {"plat_run_with_help",
     "Mit -help aufrufen, um die Verwendung anzuzeigen.",
     "Ejecute con -help para ver el uso.",
     "Exécutez avec -help pour afficher l'utilisation.",
     "Run with -help for usage.",
     "Execute com -help para ver o uso."},
    {"plat_string_too_long",
     "Zeichenkette zu lang",
     "Cadena demasiado larga",
     "Chaîne trop longue",
     "String too long",
     "Cadeia de caracteres longa demais"},
    {"plat_this_program_not_directly",
     "Dieses Programm ist nicht für den direkten Aufruf vorgesehen.",
     "Este programa no está pensado para ejecutarse directamente.",
     "Ce programme n'est pas destiné à être exécuté directement.",
     "This program is not intended to be run directly.",
     "Este programa não se destina a ser executado diretamente."},
    {"plat_usage_help",
     "[Erweiterte] Informationen zur Verwendung anzeigen.",
     "Muestra información de uso [avanzada].",
     "Affiche les informations d'utilisation [avancées].",
     "Provide [advanced] usage information.",
     "Mostra informações de uso [avançadas]."},
    {"plat_usage_label",
     "Verwendung:",
     "Uso:",
     "Utilisation :",
     "Usage:",
     "Uso:"},
};

// Hook for a plain text. It looks key up through loc::translate, passing this file and line with
// it, and returns the translated text as it is. addPlatTranslations hands it to plat through
// setTextHooks, so plat reaches loc only through this hook.
const char* translateKey(const char* key) { return loc::translate(key, __FILE__, __LINE__, 0); }

// Hook for a text with one argument. It translates key, then loc::formatArgs puts text in the
// translation's placeholder and the result comes back as a new plat::String. For plat_bad_argument
// with text "-x", the English row gives Bad argument '-x'.
plat::String formatText(const char* key, const char* text) {
  return loc::formatArgs(loc::translate(key, __FILE__, __LINE__, 1), loc::FormatArgs().addText(text));
}

}  // namespace

// Returns word unchanged, so a call can serve as the initializer of a namespace-scope constant, as
// at the end of this file. That initializer is what registers the rows and hooks during static
// initialization.
intptr_t addPlatTranslations(intptr_t word) {
  // The counter outlives each call and is handed to loc::registerCatalogue together with the rows,
  // so registerCatalogue can tell a first call from a repeat.
  static std::atomic<int> calls{0};
  loc::registerCatalogue(calls, kRows);
  // The comma expression runs setTextHooks inside the initializer of a function-local static. The
  // language runs that initializer once only, even when threads call at the same moment, so later
  // calls install nothing. The three hooks are this file's two helpers and loc::wordWrap.
  static const bool hooked = (setTextHooks(TextHooks{translateKey, formatText, loc::wordWrap}), true);
  (void)hooked;
  // The value has no part in registration; it is passed through so the caller can use the call as
  // an initializer.
  return word;
}

namespace {
// A program built with tq_program links this file whole, so the catalogue
// and the hooks are in place before main reads the command line.
const intptr_t registered = addPlatTranslations(0);
}  // namespace

}  // namespace plat
