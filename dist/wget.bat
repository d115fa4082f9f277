@echo off
rem Kalvores' download script for Windows: fetches the bank's page of euro exchange rates into
rem kalvores.tmp, in the folder of the rate file, where the program runs it. When that page
rem cannot be had or has lost the shape the update reads, it fetches the European Central Bank's
rem daily reference rates instead, which the bank's page republishes, and turns them into a page
rem of that shape with kalvores-ecb.exe. It downloads with wget.exe where there is one (in this
rem folder, in the program's folder or on the PATH), else with the curl.exe that Windows 10 and
rem later ship. Everything it and the converter say goes to standard output, for the update's
rem console; its last line says how it went: "... successfully downloaded" or "WGET error ...".
rem Only that line may hold either phrase. The download program's own lines quote what the
rem server sends (its status text, a redirect address) and the addresses with their passwords,
rem and cmd has nothing to filter them with: they go to a file of this run's, never shown, and
rem the script says itself how each download went, from the program's exit status. The addresses
rem it shows lose their user and password and the two phrases their blank.
rem
rem Its own lines are French written without accents: cmd passes a batch file's bytes on in a
rem code page that depends on the system (the console's on Windows, another under Wine), and the
rem program reads them in the console's code page, so that any letter outside ASCII would come
rem out wrong somewhere.
rem
rem The download program is always called by its full name: a bare "wget" would find this very
rem script first (cmd looks in the current folder before the PATH, and .bat runs) and call it
rem again and again.
setlocal EnableExtensions DisableDelayedExpansion

rem The bank's page of daily exchange rates; KALVORES_RATES_URL, when set, replaces it.
set "RATES_URL=https://www.banque-france.fr/statistiques/taux-et-cours/les-taux-de-change-salle-des-marches/parites-quotidiennes"
set "URL=%RATES_URL%"
if defined KALVORES_RATES_URL set "URL=%KALVORES_RATES_URL%"
rem The ECB's daily reference file; KALVORES_ECB_URL, when set, replaces it.
set "ECB_URL=https://www.ecb.europa.eu/stats/eurofxref/eurofxref-daily.xml"
set "ECB=%ECB_URL%"
if defined KALVORES_ECB_URL set "ECB=%KALVORES_ECB_URL%"
set "PAGE=kalvores.tmp"
rem The download and the converted page take names of this run's own, so that a script of an
rem earlier run that is still going (a window that quit leaves its script to run to its end)
rem never removes or replaces them, nor this one theirs; only the last step, the whole page's
rem move to kalvores.tmp, touches a shared name.
set "RUN_ID=%RANDOM%%RANDOM%%RANDOM%"
if exist "kalvores.tmp.%RUN_ID%.*" set "RUN_ID=%RUN_ID%%RANDOM%"
set "PART=kalvores.tmp.%RUN_ID%.part"
set "CONVERTED=kalvores.tmp.%RUN_ID%.page"
rem The mark of the latest run begun in this folder: each run writes its own there when it begins
rem and moves its page to kalvores.tmp only while the mark is still its own, so that an earlier
rem run ending late cannot put its page in place of a later run's.
set "MARK_FILE=kalvores.run"
set "MARK=%RUN_ID% %DATE% %TIME%"
rem The download program's own lines, which are not shown, in a file of this run's own beside its
rem download (two interpreters started in the same second draw the same %RANDOM% numbers: a
rem name in the shared %TEMP% made of them alone was once the same for two runs).
set "LOG=kalvores.tmp.%RUN_ID%.log"
rem Seconds for each of name lookup, connection and a pause in the data, which
rem KALVORES_STALL_SECONDS replaces when it is a whole number of seconds; number of tries.
set "TIMEOUT=20"
if defined KALVORES_STALL_SECONDS for /f "delims=0123456789" %%X in ("%KALVORES_STALL_SECONDS%.") do if "%%X"=="." set "TIMEOUT=%KALVORES_STALL_SECONDS%"
if "%TIMEOUT%"=="0" set "TIMEOUT=20"
set "TRIES=3"
set "RETRIES=2"
rem Seconds for each whole download with curl.exe.
set "TOTAL=180"
rem The largest page kept, in bytes: the bank's page is about 100 KB and the ECB's file 2 KB, so
rem a larger one is no page of theirs. curl.exe stops at once when the server gives a larger
rem length; a page of no given length is looked at when it is in (with curl.exe, within TOTAL).
set "MAX_PAGE=10485760"

rem The program's folder: the one the program hands over in KALVORES_PROGRAM_DIR, else the one
rem where the installer put it (the rate folder is another one then).
set "PROGRAM_DIR="
for /f "tokens=1,2,*" %%A in ('reg query "HKCU\Software\Kalvores" /v InstallDir 2^>nul') do (
    if /i "%%A"=="InstallDir" set "PROGRAM_DIR=%%C"
)
if defined KALVORES_PROGRAM_DIR set "PROGRAM_DIR=%KALVORES_PROGRAM_DIR%"

rem Every request names the program and its version, so that the bank and the ECB see who asks.
set "AGENT=Kalvores/1.0"

rem The proxy. HTTPS_PROXY or HTTP_PROXY, when the user has set one, is read by the download
rem program itself. Otherwise the proxy of the user's Internet settings is taken, as the browsers
rem take it: ProxyServer ("host:port" for every protocol, or "http=host:port;https=host:port")
rem when ProxyEnable is 1, with the exceptions of ProxyOverride ("<local>" for the names without
rem a dot). An automatic configuration script (AutoConfigURL) cannot be followed here: it is said.
set "PROXY_HTTP="
set "PROXY_HTTPS="
set "PROXY_EXCEPTIONS="
set "PROXY_LOCAL="
if defined HTTPS_PROXY goto proxy_known
if defined HTTP_PROXY goto proxy_known
set "INET=HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings"
set "PROXY_ENABLE="
set "PROXY_SERVER="
set "PROXY_OVERRIDE="
set "PROXY_PAC="
for /f "tokens=1,2,*" %%A in ('reg query "%INET%" /v ProxyEnable 2^>nul') do if /i "%%A"=="ProxyEnable" set "PROXY_ENABLE=%%C"
for /f "tokens=1,2,*" %%A in ('reg query "%INET%" /v ProxyServer 2^>nul') do if /i "%%A"=="ProxyServer" set "PROXY_SERVER=%%C"
for /f "tokens=1,2,*" %%A in ('reg query "%INET%" /v ProxyOverride 2^>nul') do if /i "%%A"=="ProxyOverride" set "PROXY_OVERRIDE=%%C"
for /f "tokens=1,2,*" %%A in ('reg query "%INET%" /v AutoConfigURL 2^>nul') do if /i "%%A"=="AutoConfigURL" set "PROXY_PAC=%%C"
if defined PROXY_PAC (set "ADDRESS=%PROXY_PAC%" & call :clean_address)
if defined PROXY_PAC echo Les parametres Internet donnent un script de configuration automatique du proxy, que ce script ne sait pas suivre : "%SHOWN%". Si le telechargement echoue, mettez dans HTTPS_PROXY le proxy qu'il donne.
if not "%PROXY_ENABLE%"=="0x1" goto proxy_known
if not defined PROXY_SERVER goto proxy_known
for %%E in ("%PROXY_SERVER:;=" "%") do call :proxy_entry "%%~E"
rem The exceptions one by one with for /f, which takes "*" as text (a plain for would look for
rem files that match it).
set "REST=%PROXY_OVERRIDE%"
:proxy_exceptions
if not defined REST goto proxy_exceptions_done
set "ENTRY="
for /f "tokens=1,* delims=;" %%A in ("%REST%") do (
    set "ENTRY=%%A"
    set "REST=%%B"
)
if not defined ENTRY set "REST="
if defined ENTRY call :proxy_exception
goto proxy_exceptions
:proxy_exceptions_done
rem Loopback addresses never go through the proxy, as Windows' own settings never send them there.
if defined PROXY_EXCEPTIONS (set "PROXY_EXCEPTIONS=%PROXY_EXCEPTIONS%,localhost,127.0.0.1,::1") else set "PROXY_EXCEPTIONS=localhost,127.0.0.1,::1"
if defined PROXY_HTTPS (set "ADDRESS=%PROXY_HTTPS%" & call :clean_address)
if defined PROXY_HTTPS echo Proxy des parametres Internet : "%SHOWN%" pour https.
if defined PROXY_HTTP (set "ADDRESS=%PROXY_HTTP%" & call :clean_address)
if defined PROXY_HTTP echo Proxy des parametres Internet : "%SHOWN%" pour http.
:proxy_known

rem The download program and the converter, each by its full name.
set "WGET="
if exist "%CD%\wget.exe" set "WGET=%CD%\wget.exe"
if not defined WGET if defined PROGRAM_DIR if exist "%PROGRAM_DIR%\wget.exe" set "WGET=%PROGRAM_DIR%\wget.exe"
if not defined WGET for %%P in (wget.exe) do set "WGET=%%~$PATH:P"
set "CURL=%SystemRoot%\System32\curl.exe"
set "CONVERTER="
if exist "%CD%\kalvores-ecb.exe" set "CONVERTER=%CD%\kalvores-ecb.exe"
if not defined CONVERTER if defined PROGRAM_DIR if exist "%PROGRAM_DIR%\kalvores-ecb.exe" set "CONVERTER=%PROGRAM_DIR%\kalvores-ecb.exe"
if not defined CONVERTER for %%P in (kalvores-ecb.exe) do set "CONVERTER=%%~$PATH:P"

rem A page left by an earlier update must never be taken for this one's: whatever the console
rem shows, the update finds a page only if this run saved it.
> "%MARK_FILE%.%RUN_ID%" echo %MARK%
move /y "%MARK_FILE%.%RUN_ID%" "%MARK_FILE%" >nul 2>&1
if errorlevel 1 (set "REASON=%MARK_FILE% n'a pas pu etre ecrit." & goto failed)
if exist "%PAGE%" del /f /q "%PAGE%" >nul 2>&1
if exist "%PAGE%" (set "REASON=l'ancien %PAGE% n'a pas pu etre supprime." & goto failed)

if defined WGET goto have_program
if exist "%CURL%" goto have_program
set "REASON=aucun programme de telechargement : ni wget.exe ni %CURL% n'a ete trouve."
goto failed

:have_program
set "ADDRESS=%URL%"
call :clean_address
echo Telechargement de la page de la banque : "%SHOWN%"
set "FETCH_URL=%URL%"
call :fetch
if errorlevel 1 goto bank_unusable
rem The page is taken when the extraction would find enough rows in it (the converter counts
rem them as the update does); without the converter it is taken as it is, there being no other
rem source then.
if not defined CONVERTER goto take_bank_page
"%CONVERTER%" --check-page "%PART%" 2>&1
if errorlevel 1 (set "WHY=moins de 16 lignes de cours" & goto bank_unusable)
:take_bank_page
set "WHOLE=%PART%"
call :take
if defined REASON goto failed
echo Cours pris sur la page de la banque.
goto succeeded

:bank_unusable
set "BANK=%WHY%"
echo La page de la banque n'est pas utilisable (%BANK%) : essai des cours de reference de la BCE.
if not defined CONVERTER (set "REASON=page de la banque : %BANK% ; cours de la BCE non essayes, le convertisseur kalvores-ecb n'est pas installe." & goto failed)
set "ADDRESS=%ECB%"
call :clean_address
echo Telechargement des cours de reference de la BCE : "%SHOWN%"
set "FETCH_URL=%ECB%"
call :fetch
if errorlevel 1 (set "REASON=page de la banque : %BANK% ; fichier de la BCE : %WHY%." & goto failed)
"%CONVERTER%" "%PART%" "%CONVERTED%" 2>&1
if errorlevel 1 (set "REASON=page de la banque : %BANK% ; fichier de la BCE : conversion refusee." & goto failed)
del /f /q "%PART%" >nul 2>&1
set "WHOLE=%CONVERTED%"
call :take
if defined REASON goto failed
echo Cours pris dans le fichier de la BCE (page de la banque : %BANK%).

:succeeded
echo %PAGE% successfully downloaded.
exit /b 0

:failed
if exist "%PART%" del /f /q "%PART%" >nul 2>&1
if exist "%CONVERTED%" del /f /q "%CONVERTED%" >nul 2>&1
if exist "%MARK_FILE%.%RUN_ID%" del /f /q "%MARK_FILE%.%RUN_ID%" >nul 2>&1
echo WGET error: %REASON%
exit /b 1

rem Puts the whole page WHOLE in place as kalvores.tmp, unless a later run has begun meanwhile;
rem REASON says why not.
:take
set "REASON="
set "SEEN="
if exist "%MARK_FILE%" set /p SEEN=<"%MARK_FILE%"
if not "%SEEN%"=="%MARK%" (
    del /f /q "%WHOLE%" >nul 2>&1
    set "REASON=une mise-a-jour plus recente a commence entre-temps dans ce dossier ; sa page lui reste."
    exit /b 0
)
move /y "%WHOLE%" "%PAGE%" >nul 2>&1
if errorlevel 1 set "REASON=la page n'a pas pu etre enregistree sous %PAGE%."
exit /b 0

rem Downloads FETCH_URL into the temporary PART, which takes its final name only when whole; on
rem failure WHY says what went wrong.
:fetch
if exist "%PART%" del /f /q "%PART%" >nul 2>&1
rem The proxy of the Internet settings for this address: by its protocol, none for a name without
rem a dot where the exceptions hold "<local>".
set "USE_PROXY=%PROXY_HTTPS%"
if /i "%FETCH_URL:~0,5%"=="http:" set "USE_PROXY=%PROXY_HTTP%"
set "FETCH_HOST="
for /f "tokens=2 delims=/" %%H in ("%FETCH_URL%") do set "FETCH_HOST=%%H"
if defined FETCH_HOST for /f "tokens=1 delims=:" %%H in ("%FETCH_HOST%") do set "FETCH_HOST=%%H"
if defined PROXY_LOCAL if defined FETCH_HOST if "%FETCH_HOST:.=%"=="%FETCH_HOST%" set "USE_PROXY="
if not defined WGET goto fetch_curl
rem wget.exe takes its proxy from the environment, set for this call only.
setlocal
if defined USE_PROXY (
    set "http_proxy=http://%USE_PROXY%"
    set "https_proxy=http://%USE_PROXY%"
    if defined PROXY_EXCEPTIONS set "no_proxy=%PROXY_EXCEPTIONS%"
)
"%WGET%" --timeout=%TIMEOUT% --tries=%TRIES% --waitretry=2 --user-agent="%AGENT%" --output-document="%PART%" -- "%FETCH_URL%" <nul >"%LOG%" 2>&1
endlocal & set "FETCH_STATUS=%ERRORLEVEL%"
set "TOOL_NAME=wget.exe"
goto fetched
:fetch_curl
rem --fail: an HTTP error is a failure, not a page; the speed limit ends a stalled transfer.
set "PROXY_ARGS="
if defined USE_PROXY set PROXY_ARGS=--proxy "%USE_PROXY%"
if defined USE_PROXY if defined PROXY_EXCEPTIONS set PROXY_ARGS=--proxy "%USE_PROXY%" --noproxy "%PROXY_EXCEPTIONS%"
"%CURL%" --fail --location --silent --show-error --user-agent "%AGENT%" %PROXY_ARGS% --max-filesize %MAX_PAGE% --max-time %TOTAL% --connect-timeout %TIMEOUT% --speed-limit 1 --speed-time %TIMEOUT% --retry %RETRIES% --retry-delay 2 --output "%PART%" -- "%FETCH_URL%" <nul >"%LOG%" 2>&1
set "FETCH_STATUS=%ERRORLEVEL%"
set "TOOL_NAME=curl.exe"
:fetched
if exist "%LOG%" del /f /q "%LOG%" >nul 2>&1
set "SIZE=0"
if exist "%PART%" for %%F in ("%PART%") do set "SIZE=%%~zF"
set "TOO_LARGE="
if "%TOOL_NAME%"=="curl.exe" if "%FETCH_STATUS%"=="63" set "TOO_LARGE=1"
rem (A size past the 32 bits of cmd's numbers compares as the largest of them, still larger.)
if %SIZE% GTR %MAX_PAGE% set "TOO_LARGE=1"
if defined TOO_LARGE (
    if exist "%PART%" del /f /q "%PART%" >nul 2>&1
    set "WHY=plus de 10 Mo, telechargement arrete et efface"
    exit /b 1
)
if not "%FETCH_STATUS%"=="0" (
    call :tool_failure
    set "WHY=serveur injoignable ou en erreur"
    exit /b 1
)
echo %TOOL_NAME% : %SIZE% octets recus.
if "%SIZE%"=="0" (set "WHY=vide" & exit /b 1)
exit /b 0

rem What the download program's exit status FETCH_STATUS says, in a line of the script's own.
:tool_failure
set "MEANING=une erreur qui lui est propre"
if "%TOOL_NAME%"=="curl.exe" (
    if "%FETCH_STATUS%"=="5" set "MEANING=nom du proxy introuvable"
    if "%FETCH_STATUS%"=="6" set "MEANING=nom du serveur introuvable"
    if "%FETCH_STATUS%"=="7" set "MEANING=pas de connexion au serveur ni au proxy"
    if "%FETCH_STATUS%"=="22" set "MEANING=le serveur a repondu par une erreur"
    if "%FETCH_STATUS%"=="28" set "MEANING=pas de reponse a temps"
    if "%FETCH_STATUS%"=="35" set "MEANING=echec de la connexion securisee"
    if "%FETCH_STATUS%"=="56" set "MEANING=connexion interrompue"
    if "%FETCH_STATUS%"=="60" set "MEANING=certificat du serveur refuse"
) else (
    if "%FETCH_STATUS%"=="2" set "MEANING=adresse ou option illisible"
    if "%FETCH_STATUS%"=="3" set "MEANING=la page n'a pas pu etre ecrite"
    if "%FETCH_STATUS%"=="4" set "MEANING=panne du reseau"
    if "%FETCH_STATUS%"=="5" set "MEANING=echec de la connexion securisee"
    if "%FETCH_STATUS%"=="8" set "MEANING=le serveur a repondu par une erreur"
)
echo %TOOL_NAME% a fini avec le code %FETCH_STATUS% : %MEANING%.
exit /b 0

rem ADDRESS as the console may show it, in SHOWN: without the user and password before its host
rem (everything up to the last "@" there), and with the two phrases of the report broken.
:clean_address
set "CA_HEAD="
set "CA_HOST=%ADDRESS%"
set "CA_TAIL="
if not "%ADDRESS:://=%"=="%ADDRESS%" for /f "tokens=1,* delims=/" %%A in ("%ADDRESS%") do (
    set "CA_HEAD=%%A//"
    set "CA_HOST=%%B"
)
if defined CA_HOST for /f "tokens=1,* delims=/" %%A in ("%CA_HOST%") do (
    set "CA_HOST=%%A"
    set "CA_TAIL=%%B"
)
:clean_address_at
if not defined CA_HOST goto clean_address_done
if "%CA_HOST:@=%"=="%CA_HOST%" goto clean_address_done
set "CA_HOST=%CA_HOST:*@=%"
goto clean_address_at
:clean_address_done
set "SHOWN=%CA_HEAD%%CA_HOST%"
if defined CA_TAIL set "SHOWN=%SHOWN%/%CA_TAIL%"
if defined SHOWN set "SHOWN=%SHOWN:successfully downloaded=successfully-downloaded%"
if defined SHOWN set "SHOWN=%SHOWN:WGET error=WGET-error%"
exit /b 0

rem One entry of ProxyServer: "host:port" (every protocol) or "protocol=host:port".
:proxy_entry
set "ENTRY=%~1"
if not defined ENTRY exit /b 0
for /f "tokens=1,* delims==" %%K in ("%ENTRY%") do (
    if "%%L"=="" (
        if not defined PROXY_HTTP set "PROXY_HTTP=%%K"
        if not defined PROXY_HTTPS set "PROXY_HTTPS=%%K"
    ) else (
        if /i "%%K"=="http" set "PROXY_HTTP=%%L"
        if /i "%%K"=="https" set "PROXY_HTTPS=%%L"
    )
)
exit /b 0

rem One entry of ProxyOverride, in ENTRY: "<local>", or a name whose leading "*" becomes the
rem suffix that the download programs understand ("*.example.org" is ".example.org").
:proxy_exception
if /i "%ENTRY%"=="<local>" (set "PROXY_LOCAL=1" & exit /b 0)
if "%ENTRY:~0,1%"=="*" set "ENTRY=%ENTRY:~1%"
if not defined ENTRY exit /b 0
if defined PROXY_EXCEPTIONS (set "PROXY_EXCEPTIONS=%PROXY_EXCEPTIONS%,%ENTRY%") else set "PROXY_EXCEPTIONS=%ENTRY%"
exit /b 0
