; The Windows installer, made by scripts/package-windows.sh with
; -DVERSION, -DSTAGE (the installed files), -DUNINSTALL_FILES (their Delete
; and RMDir lines) and -DOUTFILE. A per-user install without administrator
; rights into the user's programs folder, a Start-menu entry, and an
; uninstaller registered with Windows; the licence is shown before the
; folder is chosen and installed beside the readme. The files keep the layout
; an installed program looks for: bin\swimlab.exe beside share\swimlab\
; (main.INI, Data\).
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Swimlab"

Name "Swimlab ${VERSION}"
OutFile "${OUTFILE}"
Icon "${STAGE}\share\swimlab\swimlab.ico"
UninstallIcon "${STAGE}\share\swimlab\swimlab.ico"
InstallDir "$LOCALAPPDATA\Programs\Swimlab"
InstallDirRegKey HKCU "Software\Swimlab" "InstallDir"

LicenseData "${STAGE}\LICENSE.txt"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The entry starts the program in bin\, which holds neither main.INI nor
    ; Data\, so it runs as installed: its log and saves go to %APPDATA%\Swimlab.
    SetOutPath "$INSTDIR\bin"
    CreateShortcut "$SMPROGRAMS\Swimlab.lnk" "$INSTDIR\bin\swimlab.exe" "" "$INSTDIR\share\swimlab\swimlab.ico"
    WriteRegStr HKCU "Software\Swimlab" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Swimlab"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Swimlab developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\share\swimlab\swimlab.ico"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\Swimlab.lnk"
!include "${UNINSTALL_FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "Software\Swimlab"
SectionEnd
