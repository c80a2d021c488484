; Setup program of Tandor eEB for Windows (NSIS 3, 64-bit, Unicode).
; makensis -DVERSION=x.y.z -DCOPYRIGHT=<text> -DWEBSITE=<address> -DSTAGE=<installed folder>
;   -DFILELIST=<its list, cmake/NsisFileList.cmake> -DLICENCE=<licence page's text> -DOUTFILE=<setup.exe>
;   -DICON=<tandor_eeb.ico> -DSIGN=<command signing the file after it> tandor_eeb.nsi
; Installs for the current user (default, without administrator rights) or for all users (asks for them
; only then). Silent: /S with /CurrentUser or /AllUsers, /LOG=FILE, /D=<folder> last; /? lists them.
; The uninstaller removes the installation it belongs to, in that one's mode, whatever it is given.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The setup program and the uninstaller it carries are signed (or given their PE checksum) as made.
!finalize '${SIGN} "%1"'
!uninstfinalize '${SIGN} "%1"'
; Elevated only when installing for all users: a per-user install asks for nothing.
RequestExecutionLevel user

!define PRODUCT "Tandor eEB"
!define PROGRAM "tandor_eeb.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TandorEEB"
!define PROGID "TandorEEB.xml"
!define VERB_KEY "Software\Classes\SystemFileAssociations\.xml\shell\TandorEEB"
!define PROGRAM_LINK "$SMPROGRAMS\${PRODUCT}.lnk"
!define GUIDE_LINK "$SMPROGRAMS\${PRODUCT} – Anleitung.lnk"
; Tells Explorer that file associations changed, so "Öffnen mit" shows the change at once.
!define SHCNE_ASSOCCHANGED 0x08000000
!define SHCNF_IDLIST 0
; Exit codes besides NSIS's own (0 done, 1 cancelled, 2 failed), listed by /?.
!define EXIT_OTHER_MODE 3
!define EXIT_RUNNING 4
!define EXIT_NO_RIGHTS 5
; ShellExecuteExW's SEE_MASK_NOCLOSEPROCESS, and waiting without end.
!define SEE_MASK_NOCLOSEPROCESS 0x40
!define INFINITE 0xFFFFFFFF

!include MUI2.nsh
!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_CUSTOMFUNCTION_ABORT UserAborted
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgramAsUser

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "CompanyName" "Tandor"
VIAddVersionKey /LANG=1031 "FileDescription" "Einrichtung von ${PRODUCT}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${COPYRIGHT}"

Var Mode            ; AllUsers or CurrentUser
Var DirGiven        ; 1 when /D= named the folder
Var Elevated        ; 1 in the copy started with administrator rights, which skips the pages before
Var LogFile         ; the file /LOG= names, else empty
Var ModeAllUsers    ; the mode page's radio buttons
Var ModeCurrentUser

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
Page custom ModePageShow ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

!define USAGE "Einrichtung von ${PRODUCT} ${VERSION}$\r$\n$\r$\n\
tandor-eeb-${VERSION}-setup.exe [/S] [/CurrentUser | /AllUsers] [/LOG=DATEI] [/D=ORDNER]$\r$\n$\r$\n\
/S$\tstill einrichten, ohne Fragen$\r$\n\
/CurrentUser$\tnur für den angemeldeten Benutzer (Standard, ohne Administratorrechte)$\r$\n\
/AllUsers$\tfür alle Benutzer dieses Rechners (mit Administratorrechten)$\r$\n\
/LOG=DATEI$\tschreibt ein Protokoll in DATEI$\r$\n\
/D=ORDNER$\trichtet in ORDNER ein (als Letztes, ohne Anführungszeichen)$\r$\n\
/?$\tzeigt diese Hilfe$\r$\n$\r$\n\
Rückgabewerte: 0 eingerichtet, 1 abgebrochen, 2 Fehler, \
${EXIT_OTHER_MODE} bereits in der anderen Art eingerichtet (nur still), \
${EXIT_RUNNING} Tandor eEB läuft noch (nur still), ${EXIT_NO_RIGHTS} keine Administratorrechte.$\r$\n$\r$\n\
Entfernen: uninstall.exe /S im Ordner der Einrichtung (/LOG=DATEI ebenso); es entfernt genau diese Einrichtung."

; Functions both the setup program and the uninstaller need, once with each prefix.
!macro SHARED_FUNCTIONS un
  ; Appends the line on the stack to the log, when there is one (UTF-16, as Notepad reads it).
  Function ${un}Log
    Exch $0
    Push $1
    ${If} $LogFile != ""
      ClearErrors
      FileOpen $1 $LogFile a
      ${IfNot} ${Errors}
        FileSeek $1 0 END
        FileWriteUTF16LE $1 "$0$\r$\n"
        FileClose $1
      ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
  FunctionEnd

  ; /LOG=FILE: a new log, started with its byte order mark.
  Function ${un}OpenLog
    Push $0
    Push $1
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/LOG=" $LogFile
    ${If} ${Errors}
      StrCpy $LogFile ""
    ${Else}
      ClearErrors
      FileOpen $1 $LogFile w
      ${IfNot} ${Errors}
        FileWriteWord $1 0xFEFF
        FileClose $1
      ${EndIf}
    ${EndIf}
    Pop $1
    Pop $0
  FunctionEnd

  ; Ends with the exit code on the stack, logging the text below it.
  Function ${un}QuitWith
    Exch $0
    Exch
    Exch $1
    Push $1
    Call ${un}Log
    Push "Ende mit Rückgabewert $0"
    Call ${un}Log
    SetErrorLevel $0
    Quit
  FunctionEnd

  ; The mode's context for $SMPROGRAMS and SHCTX.
  Function ${un}UseMode
    ${If} $Mode == AllUsers
      SetShellVarContext all
    ${Else}
      SetShellVarContext current
    ${EndIf}
  FunctionEnd

  ; Whether tandor_eeb.exe in $INSTDIR is running: Windows refuses to open a running program for writing.
  ; Pushes 1 or 0.
  Function ${un}IsRunning
    Push $0
    Push $1
    StrCpy $1 0
    ${If} ${FileExists} "$INSTDIR\${PROGRAM}"
      ClearErrors
      FileOpen $0 "$INSTDIR\${PROGRAM}" a
      ${If} ${Errors}
        StrCpy $1 1
      ${Else}
        FileClose $0
      ${EndIf}
    ${EndIf}
    Exch $1
    Exch
    Pop $0
  FunctionEnd

  ; A running Tandor eEB: asked to close (cancel ends), or silently the exit code EXIT_RUNNING.
  Function ${un}WaitUntilClosed
    Push $0
    check:
    Call ${un}IsRunning
    Pop $0
    ${If} $0 == 1
      ${If} ${Silent}
        Push "Tandor eEB läuft noch ($INSTDIR\${PROGRAM})."
        Push ${EXIT_RUNNING}
        Call ${un}QuitWith
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "Tandor eEB läuft noch. Bitte schließen Sie alle Fenster von Tandor eEB und klicken Sie dann auf „Wiederholen“." \
        IDRETRY check
      Push "Abgebrochen: Tandor eEB lief noch."
      Push ${EXIT_RUNNING}
      Call ${un}QuitWith
    ${EndIf}
    Pop $0
  FunctionEnd

  ; For all users without administrator rights: this program once more with them (Windows asks), with
  ; the same switches and /Elevated, ending with its exit code.
  Function ${un}ElevateIfNeeded
    ${If} $Mode != AllUsers
      Return
    ${EndIf}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == Admin
      Return
    ${EndIf}
    ${If} $Elevated == 1
      Push "Keine Administratorrechte für die Einrichtung für alle Benutzer."
      Push ${EXIT_NO_RIGHTS}
      Call ${un}QuitWith
    ${EndIf}
    ${GetParameters} $1
    ; /D= stays last, where NSIS looks for it; the uninstaller keeps the folder it belongs to.
    StrCpy $1 "/Elevated /AllUsers $1"
    !if "${un}" == "un."
      StrCpy $1 "$1 _?=$INSTDIR"
    !endif
    Push "Startet mit Administratorrechten neu: $1"
    Call ${un}Log
    ; SHELLEXECUTEINFOW, 64-bit layout (112 bytes): hProcess is its last field.
    System::Call '*(i 112, i ${SEE_MASK_NOCLOSEPROCESS}, p $HWNDPARENT, w "runas", w "$EXEPATH", w "$1", p 0, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0) p .r2'
    System::Call 'shell32::ShellExecuteExW(p r2) i .r3'
    System::Call '*$2(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r4)'
    System::Free $2
    ${If} $3 == 0
    ${OrIf} $4 == 0
      Push "Keine Administratorrechte erhalten."
      Push ${EXIT_NO_RIGHTS}
      Call ${un}QuitWith
    ${EndIf}
    System::Call 'kernel32::WaitForSingleObject(p r4, i ${INFINITE})'
    System::Call 'kernel32::GetExitCodeProcess(p r4, *i .r5)'
    System::Call 'kernel32::CloseHandle(p r4)'
    Push "Die Einrichtung mit Administratorrechten endete."
    Push $5
    Call ${un}QuitWith
  FunctionEnd
!macroend
!insertmacro SHARED_FUNCTIONS ""
!insertmacro SHARED_FUNCTIONS "un."

; The folder of the mode, unless /D= named one; an existing installation of the mode keeps its folder.
Function DefaultFolder
  ${If} $DirGiven == 1
    Return
  ${EndIf}
  Call UseMode
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
    StrCpy $INSTDIR $0
  ${ElseIf} $Mode == AllUsers
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
  ${EndIf}
FunctionEnd

; The other mode's installation, if any: pushes its folder or "".
Function OtherInstallation
  ${If} $Mode == AllUsers
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${Else}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  Push $0
FunctionEnd

Function .onInit
  SetRegView 64
  Call OpenLog
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/?" $R1
  ${IfNot} ${Errors}
    MessageBox MB_OK|MB_ICONINFORMATION "${USAGE}"
    SetErrorLevel 0
    Quit
  ${EndIf}
  Push "Einrichtung von ${PRODUCT} ${VERSION}: $R0"
  Call Log
  ; NSIS has put the folder of /D= into $INSTDIR already.
  ${If} $INSTDIR != ""
    StrCpy $DirGiven 1
  ${EndIf}
  StrCpy $Mode CurrentUser
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $Mode AllUsers
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/Elevated" $R1
  ${IfNot} ${Errors}
    StrCpy $Elevated 1
  ${EndIf}
  ${If} ${Silent}
  ${OrIf} $Elevated == 1
    Call CheckOtherMode
    Pop $0
    Call ElevateIfNeeded
    Call DefaultFolder
  ${EndIf}
  ${If} ${Silent}
    Call WaitUntilClosed
  ${EndIf}
FunctionEnd

; Silently the other mode's installation ends the setup with EXIT_OTHER_MODE; interactively it is asked
; about (pushes 0 to stay on the page).
Function CheckOtherMode
  Call OtherInstallation
  Pop $0
  ${If} $0 == ""
    Push 1
    Return
  ${EndIf}
  ${If} $Mode == AllUsers
    StrCpy $1 "für Sie allein"
  ${Else}
    StrCpy $1 "für alle Benutzer"
  ${EndIf}
  ${If} ${Silent}
    Push "Tandor eEB ist bereits $1 eingerichtet, in $0: nicht zusätzlich eingerichtet."
    Push ${EXIT_OTHER_MODE}
    Call QuitWith
  ${EndIf}
  ${If} $Elevated == 1
    Push 1
    Return
  ${EndIf}
  MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 \
    "Tandor eEB ist bereits $1 eingerichtet (in $0).$\r$\n$\r$\nZwei Einrichtungen stehen nebeneinander in den Apps und im Startmenü, und eine neue Version der einen ersetzt die andere nicht. Entfernen Sie besser zuerst die andere.$\r$\n$\r$\nTrotzdem zusätzlich einrichten?" \
    IDYES both
  Push 0
  Return
  both:
  Push "Zusätzlich zur Einrichtung in $0 eingerichtet."
  Call Log
  Push 1
FunctionEnd

Function SkipWhenElevated
  ${If} $Elevated == 1
    Abort
  ${EndIf}
FunctionEnd

Function ModePageShow
  ${If} $Elevated == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "Für wen einrichten?" "Wählen Sie, wer Tandor eEB auf diesem Rechner benutzen soll."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 10u 100% 12u "Nur für mich (ohne Administratorrechte, in meinem Benutzerordner)"
  Pop $ModeCurrentUser
  ${NSD_CreateRadioButton} 0 30u 100% 12u "Für alle Benutzer dieses Rechners (mit Administratorrechten, in „Programme“)"
  Pop $ModeAllUsers
  ${If} $Mode == AllUsers
    ${NSD_Check} $ModeAllUsers
  ${Else}
    ${NSD_Check} $ModeCurrentUser
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAllUsers $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Mode AllUsers
  ${Else}
    StrCpy $Mode CurrentUser
  ${EndIf}
  Call CheckOtherMode
  Pop $0
  ${If} $0 == 0
    Abort
  ${EndIf}
  Call ElevateIfNeeded
  Call DefaultFolder
FunctionEnd

Function DirectoryPageLeave
  Call WaitUntilClosed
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
  Call UseMode
  Push "Richtet für $Mode in $INSTDIR ein."
  Call Log
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "${PROGRAM_LINK}" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0 SW_SHOWNORMAL "" \
    "Elektronisches Empfangsbekenntnis beantworten"
  CreateShortCut "${GUIDE_LINK}" "$INSTDIR\anleitung.html" "" "" 0 SW_SHOWNORMAL "" "Anleitung zu ${PRODUCT}"

  ; "Öffnen mit Tandor eEB" for XML files, beside their default program, which stays as it is.
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "XJustiz-Nachricht"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\${PROGRAM}" "%1"'
  WriteRegStr SHCTX "Software\Classes\.xml\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "${VERB_KEY}" "" "Öffnen mit ${PRODUCT}"
  WriteRegStr SHCTX "${VERB_KEY}" "Icon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "${VERB_KEY}\command" "" '"$INSTDIR\${PROGRAM}" "%1"'

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Tandor"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "HelpLink" "${WEBSITE}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  !insertmacro NotifyAssociationsChanged
  Push "Eingerichtet ($0 KB)."
  Call Log
SectionEnd

Function .onInstSuccess
  Push "Ende mit Rückgabewert 0"
  Call Log
FunctionEnd

Function UserAborted
  Push "Ende mit Rückgabewert 1 (abgebrochen)"
  Call Log
FunctionEnd

Function un.onUninstSuccess
  Push "Ende mit Rückgabewert 0"
  Call un.Log
FunctionEnd

; The mode of the installation this uninstaller belongs to: the one whose Apps entry names its folder,
; else the one its folder lies in. Switches do not change it.
Function un.onInit
  SetRegView 64
  Call un.OpenLog
  ${GetParameters} $R0
  Push "Entfernen von ${PRODUCT} ${VERSION} in $INSTDIR: $R0"
  Call un.Log
  ClearErrors
  ${GetOptions} $R0 "/Elevated" $R1
  ${IfNot} ${Errors}
    StrCpy $Elevated 1
  ${EndIf}
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $Mode AllUsers
  ${ElseIf} $1 == $INSTDIR
    StrCpy $Mode CurrentUser
  ${Else}
    StrLen $2 "$PROGRAMFILES64\"
    StrCpy $3 $INSTDIR $2
    ${If} $3 == "$PROGRAMFILES64\"
      StrCpy $Mode AllUsers
    ${Else}
      StrCpy $Mode CurrentUser
    ${EndIf}
  ${EndIf}
  Push "Entfernt die Einrichtung für $Mode."
  Call un.Log
  Call un.ElevateIfNeeded
  Call un.UseMode
  Call un.WaitUntilClosed
FunctionEnd

Section "Uninstall"
  ; The entries only when they are this installation's: another one of the same mode keeps its own.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "${PROGRAM_LINK}"
    Delete "${GUIDE_LINK}"
    DeleteRegKey SHCTX "${VERB_KEY}"
    DeleteRegValue SHCTX "Software\Classes\.xml\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.xml\OpenWithProgids"
    DeleteRegKey /ifempty SHCTX "Software\Classes\.xml"
    DeleteRegKey SHCTX "Software\Classes\${PROGID}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
  !insertmacro NotifyAssociationsChanged
  ; Only what the setup program put there: files the user saved in the folder stay.
  !include "${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Push "Entfernt."
  Call un.Log
SectionEnd
