; The Kalvores installer for Windows: installs for the current user, with no administrator
; rights, into the user's program folder; gives the user a rate folder of their own, seeded once
; from the installed rate file and download script, and a Start-menu shortcut that starts the
; program there. A page offers a daily update of the rates, a task of the user's own in the Task
; Scheduler (no administrator rights), off unless chosen there or given /DAILYUPDATE in a silent
; install. The uninstaller removes the program and the task, and leaves the user's rates.
;
; makensis -X"Target amd64-unicode" -DVERSION=1.0 -DSTAGE=<installed tree> -DFILES=<file list>
;          -DLICENSE=<LICENSE> -DICON=<kalvores.ico> -DOUTFILE=<setup.exe> kalvores.nsi

Unicode true
!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define APP "Kalvores"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvores"
!define SETTINGS_KEY "Software\Kalvores"
; Where the program keeps the user's rates: the shortcut's working folder.
!define RATES_DIR "$APPDATA\Kalvores"
; The daily update's task, in a folder of the Task Scheduler of its own.
!define TASK_NAME "\Kalvores\Mise a jour quotidienne"

Var DailyUpdate
Var DailyCheckbox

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
Page custom DailyUpdatePage DailyUpdatePageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; French only, as the program is: its own pages and texts are French whatever the system's
; language, and so are the installer's buttons and pages.
!insertmacro MUI_LANGUAGE "French"

Function .onInit
    SetShellVarContext current
    ; Off unless asked for: on the page, or by /DAILYUPDATE for a silent install.
    StrCpy $DailyUpdate 0
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/DAILYUPDATE" $1
    ${IfNot} ${Errors}
        StrCpy $DailyUpdate 1
    ${EndIf}
FunctionEnd

Function DailyUpdatePage
    !insertmacro MUI_HEADER_TEXT "Mise à jour quotidienne" "Des kalvores à jour sans ouvrir le programme"
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 36u "Kalvores peut mettre à jour les kalvores une fois par jour, par une tâche planifiée \
        de votre compte, même quand le programme n'est pas ouvert. Vous pourrez la supprimer dans le Planificateur \
        de tâches; la désinstallation la supprime aussi."
    Pop $0
    ${NSD_CreateCheckbox} 0 44u 100% 12u "&Mettre à jour les kalvores chaque jour"
    Pop $DailyCheckbox
    ${If} $DailyUpdate == 1
        ${NSD_Check} $DailyCheckbox
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function DailyUpdatePageLeave
    ${NSD_GetState} $DailyCheckbox $0
    ${If} $0 == ${BST_CHECKED}
        StrCpy $DailyUpdate 1
    ${Else}
        StrCpy $DailyUpdate 0
    ${EndIf}
FunctionEnd

; The daily task: kalvores-update --user-folder once a day, at a random moment of the hour after
; noon, made up as soon as possible after a day the computer was off, only with a network; as the
; user, with the user's rights. Given as the Task Scheduler's XML, whose settings the command line
; of schtasks cannot give (and the only form that Wine's schtasks takes).
Function CreateDailyTask
    InitPluginsDir
    FileOpen $0 "$PLUGINSDIR\task.xml" w
    FileWriteUTF16LE /BOM $0 '<?xml version="1.0" encoding="UTF-16"?>$\r$\n'
    FileWriteUTF16LE $0 '<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">$\r$\n'
    FileWriteUTF16LE $0 '  <RegistrationInfo><Description>Met à jour les kalvores de %APPDATA%\Kalvores chaque jour.</Description></RegistrationInfo>$\r$\n'
    FileWriteUTF16LE $0 '  <Triggers><CalendarTrigger><StartBoundary>2026-01-01T12:00:00</StartBoundary><RandomDelay>PT1H</RandomDelay>'
    FileWriteUTF16LE $0 '<ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay></CalendarTrigger></Triggers>$\r$\n'
    FileWriteUTF16LE $0 '  <Principals><Principal id="Author"><LogonType>InteractiveToken</LogonType><RunLevel>LeastPrivilege</RunLevel></Principal></Principals>$\r$\n'
    FileWriteUTF16LE $0 '  <Settings><StartWhenAvailable>true</StartWhenAvailable><RunOnlyIfNetworkAvailable>true</RunOnlyIfNetworkAvailable>'
    FileWriteUTF16LE $0 '<DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries><StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>'
    FileWriteUTF16LE $0 '<MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy><ExecutionTimeLimit>PT1H</ExecutionTimeLimit></Settings>$\r$\n'
    FileWriteUTF16LE $0 '  <Actions Context="Author"><Exec><Command>$INSTDIR\kalvores-update.exe</Command><Arguments>--user-folder</Arguments>'
    FileWriteUTF16LE $0 '<WorkingDirectory>${RATES_DIR}</WorkingDirectory></Exec></Actions>$\r$\n'
    FileWriteUTF16LE $0 '</Task>$\r$\n'
    FileClose $0
    nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Create /F /TN "${TASK_NAME}" /XML "$PLUGINSDIR\task.xml"'
    Pop $0
    ${If} $0 != 0
        DetailPrint "La mise à jour quotidienne n'a pas pu être planifiée (schtasks: $0)."
    ${EndIf}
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

    ; Only when chosen: a reinstall without it leaves a task made before as it is.
    ${If} $DailyUpdate == 1
        Call CreateDailyTask
    ${EndIf}
SectionEnd

Function StartFromShortcut
    ExecShell "open" "$SMPROGRAMS\${APP}.lnk"
FunctionEnd

Section "Uninstall"
    ; The daily task, where there is one (schtasks says so otherwise, and nothing changes).
    nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Delete /F /TN "${TASK_NAME}"'
    Pop $0
    Delete "$SMPROGRAMS\${APP}.lnk"
    ; Only the files the installer put there: the folder may have been chosen with others in it.
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    ; The rate folder stays: it holds the user's rates.
SectionEnd
