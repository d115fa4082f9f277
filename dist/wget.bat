@echo off
rem Kalvores' download script: fetches the bank's page of euro exchange rates into kalvores.tmp,
rem in the folder of the rate file, with wget.exe (beside the program or on the PATH). Everything
rem it and wget say goes to standard output, for the update's console; its last line says how it
rem went: "... successfully downloaded" or "WGET error ...".
setlocal EnableDelayedExpansion

rem The bank's page of daily exchange rates; KALVORES_RATES_URL, when set, replaces it.
set "RATES_URL=https://www.banque-france.fr/statistiques/taux-et-cours/les-taux-de-change-salle-des-marches/parites-quotidiennes"
set "URL=!RATES_URL!"
if defined KALVORES_RATES_URL set "URL=!KALVORES_RATES_URL!"
set "PAGE=kalvores.tmp"
set "PART=kalvores.tmp.part"
rem Seconds for each of name lookup, connection and a pause in the data; number of tries.
set "TIMEOUT=20"
set "TRIES=3"

if exist "%PART%" del /f /q "%PART%" >nul 2>&1
echo Downloading !URL!
rem The page is written under a temporary name and takes the name kalvores.tmp only when whole.
wget --timeout=%TIMEOUT% --tries=%TRIES% --waitretry=2 --output-document="%PART%" -- "!URL!" <nul 2>&1
if errorlevel 1 (
    set "REASON=the page could not be downloaded; is wget.exe there?"
    goto failed
)
set "SIZE=0"
if exist "%PART%" for %%F in ("%PART%") do set "SIZE=%%~zF"
if "!SIZE!"=="0" (
    set "REASON=the downloaded page is empty."
    goto failed
)
move /y "%PART%" "%PAGE%" >nul 2>&1
if errorlevel 1 (
    set "REASON=the page could not be saved as %PAGE%."
    goto failed
)
echo %PAGE% successfully downloaded.
endlocal
exit /b 0

:failed
if exist "%PART%" del /f /q "%PART%" >nul 2>&1
echo WGET error: !REASON!
endlocal
exit /b 1
