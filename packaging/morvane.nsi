; The Windows installer: Morvane for the current user, without administrator rights, in
; %LOCALAPPDATA%\Programs\Morvane, with a Start-menu shortcut, an entry in the installed programs and
; an uninstaller. Dutch throughout; /S installs (and the uninstaller removes) without a window.
;
;   makensis -DVERSION=<version> -DDIST=<packed folder> -DFILES=<list.nsh> -DOUTFILE=<setup.exe> morvane.nsi
;
; DIST is the folder that holds Morvane.exe with what it loads. FILES defines the macro
; MORVANE_REMOVE_FILES: a Delete line for each file of DIST and an RMDir line for each of its folders,
; deepest first, so the uninstaller removes exactly what was installed and no file of the user's.
; scripts/windows.sh makes it from the same folder.

!ifndef VERSION | DIST | FILES | OUTFILE
    !error "Give -DVERSION=, -DDIST=, -DFILES= and -DOUTFILE="
!endif

Unicode true
; The program is 64-bit; so is its installer, which then needs no 32-bit Windows layer either.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane"
!define PUBLISHER "Morvane"

Name "Morvane"
Caption "Morvane ${VERSION} installeren"
UninstallCaption "Morvane verwijderen"
OutFile "${OUTFILE}"
RequestExecutionLevel user
BrandingText "Morvane ${VERSION}"
InstallDir "$LOCALAPPDATA\Programs\Morvane"
; Installing again goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1043 "ProductName" "Morvane"
VIAddVersionKey /LANG=1043 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1043 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1043 "FileDescription" "Morvane ${VERSION} installeren"
VIAddVersionKey /LANG=1043 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1043 "LegalCopyright" "Copyright (C) de makers van Morvane"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

!define MUI_ICON "morvane.ico"
!define MUI_UNICON "morvane.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Morvane.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Morvane nu starten"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Dutch"

Section "Morvane"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File /r "${DIST}/*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\Morvane.lnk" "$INSTDIR\Morvane.exe" "" "$INSTDIR\Morvane.exe" 0 SW_SHOWNORMAL \
        "" "Wijzigingsdatum van een Aldfaer-stamboom terugzetten"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Morvane"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Morvane.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ; In kilobytes, as the installed-programs list shows it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; The settings folder %LOCALAPPDATA%\Morvane is the user's: it stays, so a new install finds the
; settings again.
Section "Uninstall"
    SetShellVarContext current
    !insertmacro MORVANE_REMOVE_FILES
    Delete "$INSTDIR\uninstall.exe"
    ; Only when empty: a folder the user chose may hold more than Morvane.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Morvane.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
