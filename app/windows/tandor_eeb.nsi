; Setup program of Tandor eEB for Windows (NSIS 3, 64-bit, Unicode).
; makensis -DVERSION=x.y.z -DCOPYRIGHT=<text> -DSTAGE=<installed folder> -DFILELIST=<its list, cmake/NsisFileList.cmake>
;   -DOUTFILE=<setup.exe> -DICON=<tandor_eeb.ico> -DSIGN=<command signing the file after it> tandor_eeb.nsi
; Installs for the current user (default) or for all users; silent: /S with /CurrentUser or /AllUsers,
; and /D=<folder> as the last argument for another folder.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The setup program and the uninstaller it carries are signed (or given their PE checksum) as made.
!finalize '${SIGN} "%1"'
!uninstfinalize '${SIGN} "%1"'

!define PRODUCT "Tandor eEB"
!define PROGRAM "tandor_eeb.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TandorEEB"
!define PROGID "TandorEEB.xml"
!define VERB_KEY "Software\Classes\SystemFileAssociations\.xml\shell\TandorEEB"
; Tells Explorer that file associations changed, so "Öffnen mit" shows the change at once.
!define SHCNE_ASSOCCHANGED 0x08000000
!define SHCNF_IDLIST 0

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
; For the current user unless chosen otherwise, also when the setup program has administrator rights.
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgramAsUser

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "CompanyName" "Tandor"
VIAddVersionKey /LANG=1031 "FileDescription" "Einrichtung von ${PRODUCT}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${COPYRIGHT}"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/licences/tandor-eeb-LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

; The finish page starts the program through Explorer, with the user's ordinary rights: the setup program
; may run as administrator, and a program started with those rights would refuse files dropped from
; Explorer and save its answers as the administrators'.
Function StartProgramAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\${PROGRAM}"'
FunctionEnd

!macro NotifyAssociationsChanged
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'
!macroend

Section "Tandor eEB" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0 SW_SHOWNORMAL "" \
    "Elektronisches Empfangsbekenntnis beantworten"

  ; "Öffnen mit Tandor eEB" for XML files, beside their default program, which stays as it is.
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "XJustiz-Nachricht"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
  WriteRegStr SHCTX "Software\Classes\.xml\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "${VERB_KEY}" "" "Öffnen mit ${PRODUCT}"
  WriteRegStr SHCTX "${VERB_KEY}" "Icon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "${VERB_KEY}\command" "" '"$INSTDIR\${PROGRAM}" "%1"'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Tandor"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  !insertmacro NotifyAssociationsChanged
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey SHCTX "${VERB_KEY}"
  DeleteRegValue SHCTX "Software\Classes\.xml\OpenWithProgids" "${PROGID}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.xml\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.xml"
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  !insertmacro NotifyAssociationsChanged
  ; Only what the setup program put there: files the user saved in the folder stay.
  !include "${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
