@echo off
rem build.bat - builds the example on Windows as the Makefile beside it does:
rem     hello_cpm.COM     the command file for MSX-DOS (or CP/M), at 0100h
rem     hello_basic.bin   the MSX-BASIC program's image, from 8100h
rem     HELLO.BIN         its BLOAD file, for BLOAD "HELLO.BIN",R
rem     hello.rom         the 16 KiB cartridge, 4000h to 7FFFh
rem It runs sorn, quilmorea and fennawicka from this folder, from the folder above it (where
rem the toolset's zip has them) or from PATH, and the Z80 assembler pasmo from PATH. Without
rem pasmo it takes the HEX files beside it, which pasmo made from the sources as they came.
rem A step that fails stops the build and leaves no half-made file behind.
setlocal
cd /d "%~dp0"
set "PATH=%~dp0..;%PATH%"

rem One source, two targets: sorn comments out the other target's IF blocks.
set "TARGET=hello_cpm.asm"
sorn hello.asm -cpm > %TARGET%
if %ERRORLEVEL% NEQ 0 goto failed
set "TARGET=hello_basic.asm"
sorn hello.asm -basic > %TARGET%
if %ERRORLEVEL% NEQ 0 goto failed

rem --nocase lets pasmo's symbols cpm and basic, which sorn defines, match CPM and BASIC.
set "PASMO="
for %%p in (pasmo.exe) do set "PASMO=%%~$PATH:p"
if not defined PASMO (
  echo pasmo is not on PATH: the HEX files that came with the example are used.
  goto convert
)
set "TARGET=hello_cpm.hex"
"%PASMO%" --nocase --hex hello_cpm.asm %TARGET%
if %ERRORLEVEL% NEQ 0 goto failed
set "TARGET=hello_basic.hex"
"%PASMO%" --nocase --hex hello_basic.asm %TARGET%
if %ERRORLEVEL% NEQ 0 goto failed
set "TARGET=hello_rom.hex"
"%PASMO%" --nocase --hex hello_rom.asm %TARGET%
if %ERRORLEVEL% NEQ 0 goto failed

:convert
set "TARGET=hello_cpm.COM"
quilmorea -kCOM hello_cpm.hex
if %ERRORLEVEL% NEQ 0 goto failed
set "TARGET=hello_basic.bin"
quilmorea hello_basic.hex
if %ERRORLEVEL% NEQ 0 goto failed

rem JP 8104h over the program's four spare bytes.
set "TARGET=HELLO.BIN"
fennawicka -j8104 hello_basic.bin HELLO.BIN
if %ERRORLEVEL% NEQ 0 goto failed

rem The whole cartridge: 00h wherever the program leaves it unused.
set "TARGET=hello.rom"
quilmorea -s4000 -e7FFF -o hello.rom hello_rom.hex
if %ERRORLEVEL% NEQ 0 goto failed
exit /b 0

:failed
if exist %TARGET% del %TARGET%
>&2 echo build.bat: %TARGET% could not be made; the build stopped.
exit /b 1
