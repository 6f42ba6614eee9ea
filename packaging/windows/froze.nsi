; The Windows installer (scripts/windows.sh builds it with makensis):
;   makensis -DVERSION=1.1 -DSTAGE=folder -DOUTFILE=froze-1.1-setup.exe froze.nsi
; STAGE holds what the zip holds. By default it installs for the current user alone, with no
; administrator rights; /S installs silently and /D=FOLDER (last, unquoted) chooses the folder.
; A 64-bit installer for a 64-bit game: it runs where the game does, wine64 alone included.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define NAME "TundRalia FroZe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TundRalia FroZe"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${NAME}"
VIAddVersionKey "FileDescription" "${NAME} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT licence; VGA font glyphs under the GPL, version 2"

!include "MUI2.nsh"
!define MUI_ICON "${STAGE}\froze.ico"
!define MUI_UNICON "${STAGE}\froze.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\froze.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\COPYING.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\froze.exe"
  File "${STAGE}\froze.bmp"
  File "${STAGE}\win.bmp"
  File "${STAGE}\froze.qvx"
  File "${STAGE}\froze.ico"
  File "${STAGE}\README.txt"
  File "${STAGE}\README.md"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\COPYING.txt"
  SetOutPath "$INSTDIR\licences"
  File "${STAGE}\licences\SDL2.txt"
  File "${STAGE}\licences\zlib.txt"
  File "${STAGE}\licences\libpng.txt"
  File "${STAGE}\licences\adplug.txt"
  File "${STAGE}\licences\console-data.txt"
  File "${STAGE}\licences\mingw-w64.txt"
  File "${STAGE}\licences\gcc-runtime.txt"
  File "${STAGE}\licences\GPL-2.txt"
  File "${STAGE}\licences\LGPL-2.1.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Started from the Start menu the game works in the player's pictures, never in its own folder.
  SetOutPath "$PICTURES"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\froze.exe" "" "$INSTDIR\froze.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\froze.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The TundRalia FroZe developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; What the installer put there, by name: anything the player added beside it stays.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\froze.exe"
  Delete "$INSTDIR\froze.bmp"
  Delete "$INSTDIR\win.bmp"
  Delete "$INSTDIR\froze.qvx"
  Delete "$INSTDIR\froze.ico"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\licences\SDL2.txt"
  Delete "$INSTDIR\licences\zlib.txt"
  Delete "$INSTDIR\licences\libpng.txt"
  Delete "$INSTDIR\licences\adplug.txt"
  Delete "$INSTDIR\licences\console-data.txt"
  Delete "$INSTDIR\licences\mingw-w64.txt"
  Delete "$INSTDIR\licences\gcc-runtime.txt"
  Delete "$INSTDIR\licences\GPL-2.txt"
  Delete "$INSTDIR\licences\LGPL-2.1.txt"
  RMDir "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: whatever the player put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
