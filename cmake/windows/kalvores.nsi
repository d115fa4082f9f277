; The Kalvores installer for Windows: installs for the current user, with no administrator
; rights, into the user's program folder; gives the user a rate folder of their own, seeded once
; from the installed rate file and download script, and a Start-menu shortcut that starts the
; program there. The uninstaller removes the program and leaves the user's rates.
;
; makensis -X"Target amd64-unicode" -DVERSION=1.0 -DSTAGE=<installed tree> -DFILES=<file list>
;          -DLICENSE=<LICENSE> -DICON=<kalvores.ico> -DOUTFILE=<setup.exe> kalvores.nsi

Unicode true
!include "MUI2.nsh"

!define APP "Kalvores"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvores"
!define SETTINGS_KEY "Software\Kalvores"
; Where the program keeps the user's rates: the shortcut's working folder.
!define RATES_DIR "$APPDATA\Kalvores"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Kalvores"
InstallDirRegKey HKCU "${SETTINGS_KEY}" "InstallDir"
SetCompressor /SOLID lzma
ShowInstDetails show

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Installation de ${APP} ${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "Kalvores project"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 Kalvores project, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartFromShortcut

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

; Seeds the user's folder with a file of the program's folder, unless the folder has it already:
; the rates of the user's last update are never replaced by the sample, nor by an upgrade.
!macro SeedRates NAME
    IfFileExists "${RATES_DIR}\${NAME}" +2 0
    CopyFiles /SILENT "$INSTDIR\${NAME}" "${RATES_DIR}\${NAME}"
!macroend

Section "Kalvores"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "${RATES_DIR}"
    !insertmacro SeedRates "kalvores.txt"
    !insertmacro SeedRates "wget.bat"

    ; The shortcut starts the program in the rate folder: its working folder is the output
    ; folder at the time it is made.
    SetOutPath "${RATES_DIR}"
    CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\kalvores.exe" "" "$INSTDIR\kalvores.exe" 0 \
        SW_SHOWNORMAL "" "Convertisseur de devises"

    ; The download script finds the program's folder (and a wget.exe put there) through this.
    WriteRegStr HKCU "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${SETTINGS_KEY}" "RatesDir" "${RATES_DIR}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kalvores project"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kalvores.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function StartFromShortcut
    ExecShell "open" "$SMPROGRAMS\${APP}.lnk"
FunctionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${APP}.lnk"
    ; Only the files the installer put there: the folder may have been chosen with others in it.
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    ; The rate folder stays: it holds the user's rates.
SectionEnd
