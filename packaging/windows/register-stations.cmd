@echo off
rem Registers one scheduled task per station of a stations file, each running
rem "pesades-cli --import --append-new" on its own schedule:
rem   register-stations.cmd C:\Pesadas\stations.txt
rem A line of the stations file is  name;port;baud;output file;every N minutes
rem (lines starting with # are skipped). Beside the stations file go, per
rem station, the command the task runs (name.cmd) and its result lines (name.log).
rem Running it again after editing the file updates the tasks.
setlocal EnableExtensions DisableDelayedExpansion
if "%~1"=="" (
  echo usage: register-stations.cmd STATIONS-FILE 1>&2
  exit /b 1
)
if not exist "%~1" (
  echo There is no stations file "%~1". 1>&2
  exit /b 1
)
set "cli=%~dp0pesades-cli.exe"
set "folder=%~dp1"
set failed=0
for /f "usebackq eol=# tokens=1-5 delims=;" %%a in ("%~f1") do call :station "%%~a" "%%~b" "%%~c" "%%~d" "%%~e"
exit /b %failed%

:station
if "%~5"=="" (
  echo Station "%~1": the line needs name;port;baud;output file;minutes. 1>&2
  set failed=1
  exit /b
)
set "task=%folder%%~1.cmd"
>"%task%" echo @echo off
>>"%task%" echo "%cli%" --import --append-new --port %~2 --baud %~3 --output "%~4" ^>^> "%folder%%~1.log" 2^>^&1
>>"%task%" echo exit /b %%ERRORLEVEL%%
schtasks /Create /F /TN "Pesades\%~1" /SC MINUTE /MO %~5 /TR "\"%task%\"" || set failed=1
echo Station %~1: every %~5 minutes, task "Pesades\%~1", result lines in "%folder%%~1.log"
exit /b
