// The program's French texts that its dialogs and kalvores-update's lines say of an update, each
// written once: the windows, the engine and kalvores-update take them from here.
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

}  // namespace kalvores
