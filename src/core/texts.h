// The program's French texts, each written once: what its dialogs, its console and
// kalvores-update's lines say, and the names that a screen reader gives the main window's parts.
// The core, the platform layer, the engine, the windows and kalvores-update take them from here.
// (The layouts' own captions live in resources/*.ui, the help texts beside their programs.)
#pragma once

namespace kalvores {

// The captions of the update's dialogs, and the lead of kalvores-update's error lines.
inline constexpr const char* kUpdateErrorCaption = "Erreur mise-à-jour";
inline constexpr const char* kUpdateWarningCaption = "Problème mise-à-jour";

// The extraction's verdicts on the rows of a page.
inline constexpr const char* kTooFewRowsText = "Le fichier téléchargé ne contient pas les données prévues!";
inline constexpr const char* kMissingRowsText = "Le fichier téléchargé ne contient pas toutes les kalvores!";
inline constexpr const char* kExtraRowsText = "Le fichier téléchargé contient des kalvores supplémentaires!";

// The download failed: no page, the rates unchanged.
inline constexpr const char* kDownloadFailedText = "Pas possible de télécharger les kalvores actuelles!";
// Another update holds the folder's lock.
inline constexpr const char* kUpdateBusyText = "Une mise-à-jour est déjà en cours dans ce dossier.";
// The console's line for a download script missing from the rate folder, before its full path.
inline constexpr const char* kScriptMissingText = "Script de téléchargement introuvable: ";

// kalvores-update's last line, by outcome: the lead of the written rates' line, then the others.
inline constexpr const char* kUpdateDoneText = "Mise-à-jour réussie : ";
inline constexpr const char* kUpdateWarnedText = "Mise-à-jour faite avec un avertissement : ";
inline constexpr const char* kUpdateRefusedText = "Mise-à-jour refusée : les kalvores précédentes restent dans ";
inline constexpr const char* kUpdateInterruptedText =
    "Mise-à-jour interrompue : le dossier ou ses fichiers ne sont pas utilisables.";
inline constexpr const char* kNoUserFolderText = "Aucun dossier de l'utilisateur (HOME n'est pas défini).";
// Told to end before it wrote anything: the lead, the request's name, then the rest.
inline constexpr const char* kStoppedLead = "Mise-à-jour arrêtée sur demande (";
inline constexpr const char* kStoppedRest = ") : le script de téléchargement est arrêté, les kalvores restent inchangées.";
// A folder that cannot be entered, or made: before its name in double quotes.
inline constexpr const char* kCannotEnterFolder = "Impossible d'entrer dans le dossier \"";
inline constexpr const char* kCannotMakeFolder = "Impossible de créer le dossier \"";

// The folder lock: the lead before the folder's name, then what failed (before the lock file's
// name, the system's reason in parentheses after it), or a link at the lock file's place.
inline constexpr const char* kNoUpdateInFolder = "Pas de mise-à-jour possible dans le dossier \"";
inline constexpr const char* kLockFileLead = "\" : son fichier ";
inline constexpr const char* kLockCannotOpen = " ne peut être ni créé ni ouvert (";
inline constexpr const char* kLockCannotLock = " ne peut pas être verrouillé (";
inline constexpr const char* kLockIsLink = "\" : c'est un lien, et la mise-à-jour ne suit aucun lien.";

// The seeding of the user's folder (QString::arg: the script's name, then paths).
inline constexpr const char* kScriptReplacedText =
    "Le script %1 du dossier est remplacé par la version installée, plus récente : %2.";
inline constexpr const char* kNewerScriptText =
    "Un %1 plus récent est installé : %2. Celui du dossier, %3, a été modifié et reste tel "
    "quel ; pour prendre le nouveau, remplacez-le par celui-là.";

// The text files' errors: what failed, before the file's name.
inline constexpr const char* kCannotOpenFile = "Impossible d'ouvrir le fichier";
inline constexpr const char* kCannotCreateFile = "Impossible de créer le fichier";
inline constexpr const char* kCannotReadFile = "Impossible de lire le fichier";
inline constexpr const char* kCannotWriteFile = "Impossible d'écrire le fichier";
inline constexpr const char* kCannotCloseFile = "Impossible de fermer le fichier";
inline constexpr const char* kInOutErrorOnFile = "Erreur d'entrée-sortie sur le fichier";

// The conversion's dialogs.
inline constexpr const char* kInvalidDataCaption = "Données invalides";
inline constexpr const char* kNoAmountText = "Il faut bien entrer un montant!";
inline constexpr const char* kSameCurrencyLead = "Pas sensé de convertir des ";  // FROM en TO!
inline constexpr const char* kNoRateLead = "Aucun cours valable pour la devise ";  // CODE!
inline constexpr const char* kTooLargeText = "Le montant converti est trop grand pour être affiché!";

// The names of the main window's parts for a screen reader.
inline constexpr const char* kPrincipalTableName = "Devises principales";
inline constexpr const char* kOtherTableName = "Autres devises";
inline constexpr const char* kTablePartName = "Devises %1 à %2, %3";  // first, last, order
inline constexpr const char* kEmptyTableName = "Aucune devise";
inline constexpr const char* kOrderDeviseName = "tri par devise";
inline constexpr const char* kOrderCurrencyName = "tri par monnaie";
inline constexpr const char* kOrderCountryName = "tri par pays";
inline constexpr const char* kOrderDefaultName = "tri par défaut";
inline constexpr const char* kCentralName = "Cours et conversion";

}  // namespace kalvores
