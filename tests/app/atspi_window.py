#!/usr/bin/python3
"""The window as a screen reader sees it, read through AT-SPI: every control's name, role, description and
states, the receipt date told invalid, and the focus in step 2 after a court's file is chosen in the real file
dialog with the keyboard. Usage: atspi_window.py PROGRAM REQUEST.xml; run under an X server and
dbus-run-session."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

TIMEOUT = 20  # seconds to wait for the window to show a change
STEP = 0.1

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def wait_for(find, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            found = find()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(STEP)
    raise SystemExit("gave up waiting for " + what + "; so far: " + "; ".join(failures))


def descendants(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def states(node):
    return set(node.getState().getStates())


def find(root, role, name):
    for node in descendants(root):
        if node.getRoleName() == role and node.name == name:
            return node
    return None


def focused(app):
    for node in descendants(app):
        if pyatspi.STATE_FOCUSED in states(node):
            return node
    return None


def key(keysym, kind=pyatspi.KEY_SYM):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, kind)
    time.sleep(0.05)


def alt(letter):
    alt_code = 64  # Alt_L on X servers with the usual evdev layout
    pyatspi.Registry.generateKeyboardEvent(alt_code, None, pyatspi.KEY_PRESS)
    key(ord(letter))
    pyatspi.Registry.generateKeyboardEvent(alt_code, None, pyatspi.KEY_RELEASE)


def type_text(text):
    for c in text:
        key(ord(c))


RETURN = 0xFF0D

# Role, name and the states each control must show at start ("-state": must not show it). A description is
# required for every control that takes the keyboard.
AT_START = [
    ("push button", "Nachricht des Gerichts auswählen", {"focusable", "sensitive", "showing", "focused"}),
    ("push button", "Details der Nachricht des Gerichts", {"-showing"}),
    ("radio button", "Bestätigen", {"checked", "sensitive"}),
    ("radio button", "Ablehnen", {"-checked", "sensitive"}),
    ("check box", "Abweichender Zustellempfänger", {"-checked", "sensitive"}),
    ("check box", "PDF erzeugen", {"checked", "sensitive"}),
    ("combo box", None, {"-sensitive"}),  # named by its label, see below
    ("text", "Begründung der Ablehnung", {"-sensitive", "multi line"}),
    ("text", "Empfangsdatum", {"sensitive", "editable"}),
    ("push button", "Kalender öffnen", {"sensitive"}),
    ("push button", "Antwort speichern unter …", {"sensitive", "focusable"}),
    ("menu item", "Einstellungen …", {"sensitive"}),
    ("menu item", "Beenden", {"sensitive"}),
    ("menu item", "Anleitung", {"sensitive"}),
    ("menu item", "Webseite", {"sensitive"}),
    ("menu item", "Über", {"sensitive"}),
]


def state_names(node):
    return {pyatspi.stateToString(s).replace("_", " ") for s in states(node)}


def check_controls(frame):
    for role, name, expected in AT_START:
        node = None
        for candidate in descendants(frame):
            if candidate.getRoleName() == role and (name is None or candidate.name == name):
                node = candidate
                break
        label = role + " " + (name or "")
        check(node is not None, "missing: " + label)
        if node is None:
            continue
        shown = state_names(node)
        for state in expected:
            if state.startswith("-"):
                check(state[1:] not in shown, label + " is " + state[1:])
            else:
                check(state in shown, label + " is not " + state + " (" + ", ".join(sorted(shown)) + ")")
        if role not in ("menu item",) and name != "Kalender öffnen":
            check(node.description != "", label + " has no description")

    # The reason list: Qt names a combo box by its value on Linux; the label "Ablehnungsgrund" is tied to it,
    # which screen readers announce first.
    combo = next(n for n in descendants(frame) if n.getRoleName() == "combo box")
    labels = [t.name for r in combo.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
              for t in (r.getTarget(i) for i in range(r.getNTargets()))]
    check(labels == ["Ablehnungsgrund:"], "reason list labelled by " + repr(labels))
    for name, label in (("Begründung der Ablehnung", "Begründung der Ablehnung:"), ("Empfangsdatum", "Datum:")):
        node = find(frame, "text", name)
        labels = [t.name for r in node.getRelationSet() if r.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for t in (r.getTarget(i) for i in range(r.getNTargets()))]
        check(labels == [label], name + " labelled by " + repr(labels))

    # Every control that takes the keyboard has a name.
    for node in descendants(frame):
        if "focusable" in state_names(node) and "showing" in state_names(node) and node.getRoleName() != "list item":
            check(node.name != "" or node.getRoleName() == "label", "unnamed " + node.getRoleName())


def check_invalid_date(frame):
    date = find(frame, "text", "Empfangsdatum")
    text = date.queryEditableText()
    today = date.queryText().getText(0, -1)
    text.setTextContents("31.02.2026")
    # Qt's bridge passes no "invalid entry" state on: the description says it first.
    wait_for(lambda: date.description.startswith("Ungültiges Datum. Bitte geben Sie das Empfangsdatum als "
                                                 "Tag.Monat.Jahr ein"), "the date told to be invalid")
    text.setTextContents(today)
    wait_for(lambda: date.description == "Tag.Monat.Jahr; F4 öffnet den Kalender.", "the date valid again")


def main():
    program, request = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="atspi_window.")
    try:
        downloads = os.path.join(work, "Downloads")
        os.makedirs(downloads)
        config = os.path.join(work, "config")
        os.makedirs(config)
        with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as f:
            f.write('XDG_DOWNLOAD_DIR="%s"\n' % downloads)
        court_file = os.path.join(downloads, "eingang.xml")
        shutil.copy(request, court_file)
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=config,
                   HOME=work, XDG_DATA_HOME=os.path.join(work, "data"),
                   TANDOR_EEB_REGISTER=os.path.join(work, "antworten.sqlite"))
        env.pop("QT_QPA_PLATFORMTHEME", None)
        window = subprocess.Popen([program], env=env)
        try:
            run(court_file)
        finally:
            window.terminate()
            window.wait(TIMEOUT)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("\n".join(failures))
        return 1
    print("the window reads as it should")
    return 0


def run(court_file):
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: next((desktop.getChildAtIndex(i) for i in range(desktop.childCount)
                                 if desktop.getChildAtIndex(i).name == "tandor_eeb"), None), "the program")
    frame = wait_for(lambda: find(app, "frame", "Tandor eEB 1.0"), "the window")
    # No window manager gives the new window the keyboard here: a click into it does, as a user's would.
    x, y = frame.queryComponent().getPosition(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + 5, y + 5, "b1c")
    wait_for(lambda: focused(app), "the keyboard in the window")
    check_controls(frame)
    check_invalid_date(frame)

    # Alt+A, the path typed, Enter: the file is read, its summary shown, the keyboard in step 2.
    alt("a")
    dialog = wait_for(lambda: find(app, "dialog", "Eingehende XJustiz-Datei auswählen"), "the open dialog")
    name_field = wait_for(lambda: focused(app) if focused(app).getRoleName() == "text" else None,
                          "the keyboard in the file name")
    check(dialog is not None, "no open dialog")
    type_text(court_file)
    key(RETURN)
    target = wait_for(lambda: (lambda f: f if f is not None and f.name == "Bestätigen" else None)(focused(app)),
                      "the keyboard on Bestätigen after the file was read (it is on: %s)" % (
                          focused(app).name if focused(app) else "nothing"))
    check(target.getRoleName() == "radio button", "focus on a " + target.getRoleName())
    summary = next((n for n in descendants(frame) if n.getRoleName() == "label" and n.name.startswith("Gericht: ")),
                   None)
    check(summary is not None and "Aktenzeichen des Gerichts: 1 C 23/24" in summary.name, "no summary to read")
    check(summary is not None and "focusable" in state_names(summary), "the summary cannot be reached")
    details = find(frame, "push button", "Details der Nachricht des Gerichts")
    check("showing" in state_names(details), "Details not shown")
    del name_field


if __name__ == "__main__":
    sys.exit(main())
