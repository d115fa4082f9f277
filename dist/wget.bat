@echo off
rem Kalvores' download script for Windows: fetches the bank's page of euro exchange rates into
rem kalvores.tmp, in the folder of the rate file, where the program runs it. It downloads with
rem wget.exe where there is one (in this folder, in the program's folder or on the PATH), else
rem with the curl.exe that Windows 10 and later ship. Everything it and the download program
rem say goes to standard output, for the update's console; its last line says how it went:
rem "... successfully downloaded" or "WGET error ...".
rem
rem The download program is always called by its full name: a bare "wget" would find this very
rem script first (cmd looks in the current folder before the PATH, and .bat runs) and call it
rem again and again.
setlocal EnableExtensions DisableDelayedExpansion

rem The bank's page of daily exchange rates; KALVORES_RATES_URL, when set, replaces it.
set "RATES_URL=https://www.banque-france.fr/statistiques/taux-et-cours/les-taux-de-change-salle-des-marches/parites-quotidiennes"
set "URL=%RATES_URL%"
if defined KALVORES_RATES_URL set "URL=%KALVORES_RATES_URL%"
set "PAGE=kalvores.tmp"
set "PART=kalvores.tmp.part"
rem Seconds for each of name lookup, connection and a pause in the data; number of tries.
set "TIMEOUT=20"
set "TRIES=3"
set "RETRIES=2"

rem The program's folder, where the installer put it (the rate folder is another one then).
set "PROGRAM_DIR="
for /f "tokens=1,2,*" %%A in ('reg query "HKCU\Software\Kalvores" /v InstallDir 2^>nul') do (
    if /i "%%A"=="InstallDir" set "PROGRAM_DIR=%%C"
)

set "WGET="
if exist "%CD%\wget.exe" set "WGET=%CD%\wget.exe"
if not defined WGET if defined PROGRAM_DIR if exist "%PROGRAM_DIR%\wget.exe" set "WGET=%PROGRAM_DIR%\wget.exe"
if not defined WGET for %%P in (wget.exe) do set "WGET=%%~$PATH:P"
set "CURL=%SystemRoot%\System32\curl.exe"

if exist "%PART%" del /f /q "%PART%" >nul 2>&1
rem The page is written under a temporary name and takes the name kalvores.tmp only when whole.
if defined WGET goto with_wget
if exist "%CURL%" goto with_curl
set "REASON=no download program: neither wget.exe nor %CURL% was found."
goto failed

:with_wget
echo Downloading "%URL%" with %WGET%
"%WGET%" --timeout=%TIMEOUT% --tries=%TRIES% --waitretry=2 --output-document="%PART%" -- "%URL%" <nul 2>&1
if errorlevel 1 goto download_failed
goto downloaded

:with_curl
echo Downloading "%URL%" with %CURL%
rem --fail: an HTTP error is a failure, not a page; the speed limit ends a stalled transfer.
"%CURL%" --fail --location --silent --show-error --connect-timeout %TIMEOUT% --speed-limit 1 --speed-time %TIMEOUT% --retry %RETRIES% --retry-delay 2 --output "%PART%" -- "%URL%" <nul 2>&1
if errorlevel 1 goto download_failed
goto downloaded

:download_failed
set "REASON=the page could not be downloaded."
goto failed

:downloaded
if not exist "%PART%" goto empty
set "SIZE=0"
for %%F in ("%PART%") do set "SIZE=%%~zF"
if "%SIZE%"=="0" goto empty
move /y "%PART%" "%PAGE%" >nul 2>&1
if errorlevel 1 goto not_saved
echo %PAGE% successfully downloaded.
exit /b 0

:empty
set "REASON=the downloaded page is empty."
goto failed

:not_saved
set "REASON=the page could not be saved as %PAGE%."
goto failed

:failed
if exist "%PART%" del /f /q "%PART%" >nul 2>&1
echo WGET error: %REASON%
exit /b 1
