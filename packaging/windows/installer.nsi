; The Windows installer: per user by default (no administrator rights), into
; %LOCALAPPDATA%\Programs\Vorlund, with a Start-menu entry and an uninstaller
; that removes every file it put there. Made by packaging/windows/build:
;   makensis -DVERSION=1.1.0 -DSTAGE=folder -DFILES=files.nsh -DICON=vorlund.ico
;            -DOUTFILE=setup.exe installer.nsi
; STAGE holds the files of the zip; FILES is a generated list of File and
; Delete lines for them (files.nsh), so both lists name the same files.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"

Name "Vorlund ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vorlund"
InstallDirRegKey HKCU "Software\Vorlund" "InstallDir"
BrandingText "Vorlund ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Vorlund"
VIAddVersionKey "CompanyName" "The Vorlund contributors"
VIAddVersionKey "FileDescription" "Vorlund ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "The Vorlund contributors; GPL-2.0-or-later as a whole"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vorlundw.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Vorlund"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlund"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Vorlund needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Vorlund" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vorlund.lnk" "$INSTDIR\vorlundw.exe" "" "$INSTDIR\vorlundw.exe" 0
  WriteRegStr HKCU "Software\Vorlund" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vorlund"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Vorlund contributors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vorlundw.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Offered, not chosen by default: vorlund.scr as this user's screensaver,
; where the Screen Saver Settings dialog looks for the one in use. The
; uninstaller gives it up only where it is still this one.
Section /o "Use as the screensaver" SectionScreensaver
  WriteRegStr HKCU "Control Panel\Desktop" "SCRNSAVE.EXE" "$INSTDIR\vorlund.scr"
  WriteRegStr HKCU "Control Panel\Desktop" "ScreenSaveActive" "1"
SectionEnd

LangString DESC_SectionProgram ${LANG_ENGLISH} "The program, its Start-menu entry and the screensaver file (vorlund.scr)."
LangString DESC_SectionScreensaver ${LANG_ENGLISH} "Make the flight your screensaver now (Windows' Screen Saver Settings can change it later)."
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionProgram} $(DESC_SectionProgram)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionScreensaver} $(DESC_SectionScreensaver)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  ; Only the files this installer put there, then the folders if empty:
  ; whatever else a user keeps in the folder stays.
  Delete "$SMPROGRAMS\Vorlund.lnk"
  ; The screensaver given up only where it is still this one (its settings
  ; go with Software\Vorlund).
  ReadRegStr $0 HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  StrCmp $0 "$INSTDIR\vorlund.scr" 0 +2
    DeleteRegValue HKCU "Control Panel\Desktop" "SCRNSAVE.EXE"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Vorlund"
  !define UNINSTALLING
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\licences"
  RMDir "$INSTDIR"
SectionEnd
