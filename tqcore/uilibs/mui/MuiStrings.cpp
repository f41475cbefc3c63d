// The "mui_" message catalogue: German, Spanish, French, English and
// Portuguese texts. "%S" is the application's display name.
#include "tqcore/uilibs/mui/MuiStrings.h"

#include <atomic>

#include "tqcore/base/loc/Catalogue.h"

namespace mui {

namespace {

// Each row is a key followed by one text per language, in the same column order in every row. The
// sixteen keys stand in byte order.
const loc::CatalogueEntry kRows[] = {
    {"mui_aboutdlg_title_fmt", "%S - Info", "%S: Acerca de", "%S - À propos", "%S - About",
     "%S - Sobre"},
    {"mui_filedlgtx_filter_alldirs", "Alle Verzeichnisse", "Todos los directorios",
     "Tous les répertoires", "All directories", "Todos os diretórios"},
    {"mui_filedlgtx_filter_alldirswithhidden", "Alle Verzeichnisse, auch ausgeblendete",
     "Todos los directorios, incluidos los ocultos", "Tous les répertoires, y compris masqués",
     "All directories, including hidden", "Todos os diretórios, incluindo os ocultos"},
    {"mui_filedlgtx_filter_allfileswithhidden", "Alle Dateien, auch ausgeblendete",
     "Todos los archivos, incluidos los ocultos", "Tous les fichiers, y compris masqués",
     "All files, including hidden", "Todos os arquivos, incluindo os ocultos"},
    {"mui_filedlgtx_folder_label", "Ordner:", "Carpeta:", "Dossier :", "Folder:", "Pasta:"},
    {"mui_filedlgtx_modified_heading", "Geändert", "Modificado", "Modifié", "Modified",
     "Modificado"},
    {"mui_filedlgtx_name_heading", "Name", "Nombre", "Nom", "Name", "Nome"},
    {"mui_filedlgtx_name_label", "Name:", "Nombre:", "Nom :", "Name:", "Nome:"},
    {"mui_filedlgtx_overwrite", "Die Datei ist bereits vorhanden. Möchten Sie sie überschreiben?",
     "El archivo ya existe. ¿Desea sobrescribirlo?",
     "Le fichier existe déjà. Voulez-vous le remplacer ?",
     "File already exists. Do you wish to overwrite?", "O arquivo já existe. Deseja substituí-lo?"},
    {"mui_filedlgtx_place_home", "Persönlicher Ordner", "Carpeta personal", "Dossier personnel",
     "Home", "Pasta pessoal"},
    {"mui_filedlgtx_place_root", "Dateisystem-Stammverzeichnis", "Raíz del sistema de archivos",
     "Racine du système de fichiers", "Filesystem root", "Raiz do sistema de arquivos"},
    {"mui_filedlgtx_places_heading", "Orte", "Lugares", "Emplacements", "Places", "Locais"},
    {"mui_filedlgtx_show_label", "Anzeigen:", "Mostrar:", "Afficher :", "Show:", "Mostrar:"},
    {"mui_filedlgtx_size_heading", "Größe", "Tamaño", "Taille", "Size", "Tamanho"},
    {"mui_filedlgtx_up_btn", "Nach oben", "Subir", "Monter", "Up", "Acima"},
    {"mui_filedlgtxwin_filter_allfiles", "Alle Dateien", "Todos los archivos", "Tous les fichiers",
     "All files", "Todos os arquivos"},
};

}  // namespace

// Each call hands the table and one counter to loc::registerCatalogue. The counter is a
// function-local static, so every call passes the same object, and that is how a later call is
// told apart from the first. The argument comes back unchanged.
intptr_t addBuiltInMuiStrings(intptr_t word) {
  // Built once at zero, on the first call. Being atomic, it can be read and changed by calls on
  // several threads without a data race.
  static std::atomic<int> calls{0};
  loc::registerCatalogue(calls, kRows);
  return word;
}

}  // namespace mui
