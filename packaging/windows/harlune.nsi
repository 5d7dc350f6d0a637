; The Windows installer: the window and the command-line programs under
; Program Files, a Start-menu entry, "Open with Harlune" for DTED cells, the
; programs on the PATH when asked, and an uninstaller that removes all of it.
; makensis -DVERSION=... -DPROGRAMS=<folder with the .exe files>
;          -DSOURCE=<repository> -DOUTFILE=<installer.exe> harlune.nsi
; A 64-bit installer: Harlune's programs are 64-bit only, and a 64-bit
; Windows (or Wine without its 32-bit half) runs it without emulation.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define APP "Harlune"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Harlune"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define APP_KEY "Software\Classes\Applications\harlune.exe"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APP}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; For every user of the machine: the 64-bit registry, the common Start menu.
Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Harlune" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\harlune.exe"
  File "${PROGRAMS}\harlune-convert.exe"
  File "${PROGRAMS}\harlune-info.exe"
  File "${PROGRAMS}\harlune-check.exe"
  File "/oname=LICENSE.txt" "${SOURCE}\LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\harlune.exe" "" "$INSTDIR\harlune.exe" 0

  ; "Open with Harlune" for the three levels' extensions.
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "${APP}"
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\harlune.exe" "%1"'
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".dt0" ""
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".dt1" ""
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".dt2" ""
  WriteRegStr HKLM "Software\Classes\.dt0\OpenWithList\harlune.exe" "" ""
  WriteRegStr HKLM "Software\Classes\.dt1\OpenWithList\harlune.exe" "" ""
  WriteRegStr HKLM "Software\Classes\.dt2\OpenWithList\harlune.exe" "" ""

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\harlune.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Command-line programs on the PATH" SectionPath
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrCmp $0 "" 0 +3
    StrCpy $0 "$INSTDIR"
    Goto +2
  StrCpy $0 "$0;$INSTDIR"
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$0"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "OnPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=2000
SectionEnd

; $R0: Path with the entry ";$INSTDIR" (or a leading "$INSTDIR;", or all
; of it) taken out.
Function un.WithoutInstallFolder
  StrCpy $R1 ";$INSTDIR"
  StrLen $R2 $R1
  StrLen $R3 $R0
  StrCpy $R4 0
  loop:
    IntCmp $R4 $R3 leading 0 leading
    StrCpy $R5 $R0 $R2 $R4
    StrCmp $R5 $R1 found
    IntOp $R4 $R4 + 1
    Goto loop
  found:
    StrCpy $R5 $R0 $R4
    IntOp $R4 $R4 + $R2
    StrCpy $R6 $R0 "" $R4
    StrCpy $R0 "$R5$R6"
    Return
  leading:
    StrCmp $R0 "$INSTDIR" 0 +3
      StrCpy $R0 ""
      Return
    StrCpy $R1 "$INSTDIR;"
    StrLen $R2 $R1
    StrCpy $R5 $R0 $R2
    StrCmp $R5 $R1 0 +2
      StrCpy $R0 $R0 "" $R2
FunctionEnd

Section "Uninstall"
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "OnPath"
  IntCmp $0 1 0 noPath noPath
    ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
    Call un.WithoutInstallFolder
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$R0"
    SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=2000
  noPath:

  Delete "$INSTDIR\harlune.exe"
  Delete "$INSTDIR\harlune-convert.exe"
  Delete "$INSTDIR\harlune-info.exe"
  Delete "$INSTDIR\harlune-check.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"

  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "Software\Classes\.dt0\OpenWithList\harlune.exe"
  DeleteRegKey HKLM "Software\Classes\.dt1\OpenWithList\harlune.exe"
  DeleteRegKey HKLM "Software\Classes\.dt2\OpenWithList\harlune.exe"
  DeleteRegKey /ifempty HKLM "Software\Classes\.dt0\OpenWithList"
  DeleteRegKey /ifempty HKLM "Software\Classes\.dt1\OpenWithList"
  DeleteRegKey /ifempty HKLM "Software\Classes\.dt2\OpenWithList"
  DeleteRegKey /ifempty HKLM "Software\Classes\.dt0"
  DeleteRegKey /ifempty HKLM "Software\Classes\.dt1"
  DeleteRegKey /ifempty HKLM "Software\Classes\.dt2"
  ; The window's remembered folders.
  DeleteRegKey HKCU "Software\harlune"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
