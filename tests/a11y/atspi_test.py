#!/usr/bin/env python3
"""What a screen reader sees of the reader, through the real accessibility bus.

Starts a private session bus (dbus-run-session), the accessibility bus launcher, an X server
(Xvfb) and the reader on a book with Qt's accessibility switched on, then walks the tree with
pyatspi and checks the table of expectations below. Exits 77 (skipped) only when the buses or
the X server cannot be started here; every other problem is a failure.

    atspi_test.py READER BOOKDIR
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77
INSIDE = "PAGIVOX_ATSPI_INSIDE"
# Generous: the machine that runs the tests may be busy.
TREE_TIMEOUT = 60.0
STEP_TIMEOUT = 20.0

# The demo book's expectations: its title, and the words of its cover page, in reading order.
EXPECT_TITLE = "Lights of the Coast"
EXPECT_COVER_WORDS = ["Lights of the Coast", "A short book about lighthouses", "In this book",
                      "The keepers", "How a light works", "Famous lights", "Notes, programs and links",
                      "Turn the pages with the arrow buttons", "Pagivox", "demo publication"]
EXPECT_LINKS = ["The keepers", "How a light works", "Famous lights", "Notes, programs and links",
                "Lighthouses in other languages",
                "coloured text with a note"]
EXPECT_BAR_BUTTONS = 10


def die_with_parent():
    """Run in each child: it is ended when this script ends, however it ends."""
    try:
        ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except OSError:
        pass


def skip(message):
    print("SKIPPED: " + message)
    sys.exit(SKIP)


def relaunch_inside_session_bus():
    runner = shutil.which("dbus-run-session")
    if runner is None:
        skip("dbus-run-session is not installed (package dbus), so no session bus can be started")
    env = dict(os.environ, **{INSIDE: "1"})
    # The whole run is bounded here too, so a hung bus never holds up the suite.
    try:
        result = subprocess.run([runner, "--", sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                                env=env, timeout=240)
    except subprocess.TimeoutExpired:
        print("FAIL: the accessibility test did not finish within 240 s")
        sys.exit(1)
    sys.exit(result.returncode)


def start_x():
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        skip("Xvfb is not installed")
    read_end, write_end = os.pipe()
    proc = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            preexec_fn=die_with_parent)
    os.close(write_end)
    number = b""
    deadline = time.time() + 20
    while time.time() < deadline and not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        proc.kill()
        skip("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def start_accessibility_bus(display):
    launcher = None
    for candidate in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"):
        if os.access(candidate, os.X_OK):
            launcher = candidate
    if launcher is None:
        skip("the accessibility bus launcher (package at-spi2-core) is not installed")
    env = dict(os.environ, DISPLAY=display)
    proc = subprocess.Popen([launcher, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
    # The launcher answers on the session bus once the accessibility bus is up.
    deadline = time.time() + STEP_TIMEOUT
    while time.time() < deadline:
        probe = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
        if probe.returncode == 0 and "unix:" in probe.stdout:
            return proc
        if proc.poll() is not None:
            break
        time.sleep(0.2)
    proc.kill()
    skip("the accessibility bus did not start")


def wait_for(what, find, timeout=TREE_TIMEOUT):
    """Calls find() until it answers something true; the tree appears bit by bit."""
    deadline = time.time() + timeout
    last_error = None
    while time.time() < deadline:
        try:
            found = find()
            if found:
                return found
        except Exception as e:  # objects come and go while the window is built
            last_error = e
        time.sleep(0.25)
    raise AssertionError("timed out waiting for %s%s" % (what, " (%s)" % last_error if last_error else ""))


def walk(node, depth=0, limit=40):
    if node is None or depth > limit:
        return
    yield node
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, limit)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    reader, book = sys.argv[1], sys.argv[2]
    if os.environ.get(INSIDE) != "1":
        relaunch_inside_session_bus()

    # A test runner's time-out ends the script with SIGTERM: clean up as on any other exit.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    xvfb, display = start_x()
    bus = start_accessibility_bus(display)
    app_proc = None
    failures = []

    def check(what, ok, detail=""):
        print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
        if not ok:
            failures.append(what)

    try:
        import pyatspi  # after the bus is up: the library connects to it when imported
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LC_ALL="C.UTF-8", LANG="C.UTF-8")
        env.pop("LANGUAGE", None)
        app_proc = subprocess.Popen([reader, book, "--splash-ms", "0", "--lang", "en"], env=env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=die_with_parent)

        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                if a is not None and a.name == "Pagivox":
                    return a
            return None

        app = wait_for("the application Pagivox on the bus", application)
        check("application is on the bus", app is not None)

        def frame():
            for i in range(app.childCount):
                f = app.getChildAtIndex(i)
                if f is not None and EXPECT_TITLE in (f.name or ""):
                    return f
            return None

        top = wait_for("a frame titled " + EXPECT_TITLE, frame)
        check("frame has the book's title", EXPECT_TITLE in top.name, top.name)

        def page():
            for n in walk(top):
                if n.getRoleName() == "document frame":
                    try:
                        text = n.queryText()
                    except NotImplementedError:
                        continue
                    if text.characterCount > 0:
                        return n
            return None

        doc = wait_for("the page with its text", page)
        text = doc.queryText()
        words = text.getText(0, -1)
        at = 0
        in_order = True
        for w in EXPECT_COVER_WORDS:
            found = words.find(w, at)
            if found < 0:
                in_order = False
                check("cover text has '%s' in order" % w, False, repr(words[:400]))
                break
            at = found + len(w)
        check("cover page's words in reading order", in_order)

        # The text at an offset by line and by word, and a character's box on the screen.
        line = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
        check("first line is the heading", line[0].strip() == EXPECT_TITLE, repr(line))
        def read_parts():
            # The window may still be laid out again while the test reads; read the parts anew
            # until one reading holds together.
            found = [doc.getChildAtIndex(i) for i in range(doc.childCount)]
            return [(p.getRoleName(), p.name, p.description, p) for p in found if p is not None]

        parts = wait_for("the page's links and headings", read_parts, STEP_TIMEOUT)
        headings = [(name, description) for role, name, description, _ in parts if role == "heading"]
        check("the headings are children with the heading role and their level",
              headings == [(EXPECT_TITLE, "h1"), ("In this book", "h3")], repr(headings))
        box = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
        check("first character has a box on the screen", box[2] > 0 and box[3] > 0, repr(box))

        def bar_buttons():
            found = [n for n in walk(top) if n.getRoleName() in ("push button", "toggle button")
                     and n.parent is not None and n.parent.getRoleName() != "dialog"]
            return found if len(found) >= EXPECT_BAR_BUTTONS else None

        buttons = wait_for("the bar buttons", bar_buttons, STEP_TIMEOUT)
        unnamed = [b for b in buttons if not (b.name or "").strip()]
        check("every bar button has a name", not unnamed and len(buttons) >= EXPECT_BAR_BUTTONS,
              "%d buttons, %d without a name" % (len(buttons), len(unnamed)))
        names = {b.name for b in buttons}
        for expected in ("Go to first page", "Go to next page", "Print", "Find words", "Quit"):
            check("bar button '%s'" % expected, expected in names, repr(sorted(names)))

        status = [n for n in walk(top) if n.getRoleName() == "status bar"]
        check("the status panel is a status bar", len(status) >= 1, repr([n.getRoleName() for n in walk(top)][:40]))

        links = [(name, description, p) for role, name, description, p in parts if role == "link"]
        link_names = [name for name, _, _ in links]
        check("links are children with the link role", link_names == EXPECT_LINKS, repr(link_names))
        if links:
            check("a link's description is its target", links[0][1] == "p1.htm", links[0][1])
            action = links[0][2].queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            check("a link has a press action", "Press" in names, repr(names))
            action.doAction(names.index("Press") if "Press" in names else 0)

            def turned():
                t = doc.queryText().getText(0, -1)
                return t if "The keepers" in t[:80] else None

            turned_text = wait_for("the page turned by the link's press action", turned, STEP_TIMEOUT)
            check("press action turns the page", bool(turned_text))
    except AssertionError as e:
        check(str(e), False)
    finally:
        if app_proc is not None:
            app_proc.kill()
            try:
                _, err = app_proc.communicate(timeout=10)
                if failures and err:
                    print("reader's messages:\n" + err.decode(errors="replace")[-2000:])
            except subprocess.TimeoutExpired:
                pass
        bus.terminate()
        xvfb.terminate()
        for p in (bus, xvfb):
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
