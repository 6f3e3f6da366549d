#!/usr/bin/env python3
"""The client as a screen reader meets it, over the desktop's accessibility bus (AT-SPI).

Runs the real program on the X display it is given (xvfb-run) against the emulator with the
demo set: the feed's tiles are found by name, the profile destination is pressed, the sign-in
fields and button are found by name, filled and pressed through the bus, and the signed-in
profile menu then stands where the form was. Every wait is for a condition, with a deadline.

What the bus hands back can go stale at any moment: a screen replaced (the sign-in form by
the signed-in menu, the main screen rebuilt) leaves the objects found before it defunct, and
a call on one fails or answers empty. So a step finds its object afresh each time it tries,
a failed call is one more try rather than the end, and each step logs when it is done (the
log then shows where a run spent its time).

Usage: atspi_signin.py BUILD_DIR SOURCE_DIR   (inside a D-Bus session, on an X display)
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import pyatspi

DEADLINE = 90  # seconds for any one condition on a loaded machine


APP = None  # the client's accessible application, once found
CLIENT_LOG = None  # the client's own messages (Qt's accessibility bridge among them)
START = time.monotonic()


def log(text):
    print(f"[{time.monotonic() - START:6.2f} s] {text}", flush=True)


def outline(root):
    lines = []
    for acc in descendants(root):
        try:
            if showing(acc) and acc.getRoleName() not in ("filler", "panel", "unknown"):
                lines.append(f"  {acc.getRoleName()}: {acc.name!r}")
        except Exception:
            pass
    return "\n".join(lines[:80])


def wait_for(what, condition, deadline=DEADLINE):
    end = time.monotonic() + deadline
    tries = 0
    error = None
    while time.monotonic() < end:
        tries += 1
        try:
            value = condition()
        except SystemExit:
            raise
        except Exception as e:  # a defunct object or a call the bus did not answer: try again
            error = e
            value = None
        if value:
            log(f"{what}: after {tries} tries")
            return value
        time.sleep(0.05)
    shown = outline(APP) if APP is not None else desktop_outline()
    if CLIENT_LOG and os.path.exists(CLIENT_LOG):
        with open(CLIENT_LOG, errors="replace") as f:
            shown += "\nthe client said:\n" + "".join(f.readlines()[-40:])
    raise SystemExit(f"FAIL: {what} (waited {deadline} s, {tries} tries, last error: {error!r}); shown:\n{shown}")


def desktop_outline():
    """The applications the registry lists now, asked afresh."""
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clearCache()
        apps = []
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            apps.append(f"  {app.name!r} pid {app.get_process_id()}" if app is not None else "  (none)")
        return "the registry lists:\n" + "\n".join(apps)
    except Exception as e:
        return f"the registry did not answer: {e!r}"


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def descendants(root, depth=0):
    if depth > 60:
        return
    try:
        count = root.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = root.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def find_all(app, roles, name=None, contains=None):
    out = []
    for acc in descendants(app):
        try:
            if acc.getRole() not in roles or not showing(acc):
                continue
            text = acc.name or ""
        except Exception:
            continue
        if name is not None and text != name:
            continue
        if contains is not None and contains not in text:
            continue
        out.append(acc)
    return out


def press(acc):
    """Presses acc; False when it has no press action (any more: gone with its screen)."""
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click", "toggle"):
            return bool(action.doAction(i))
    return False


def press_first(found):
    """A condition: presses the first object found now; True once a press went through."""
    return bool(found) and press(found[0])


def start_emulator(build, work):
    seed = os.path.join(build, "tests", "emulator-demo-seed")
    data = os.path.join(work, "server")
    args = [os.path.join(build, "bin", "emulator"), "--port", "0", "--data", data, "--seed", "demo"]
    if os.path.exists(os.path.join(seed, ".complete")):
        shutil.copytree(seed, data, ignore=shutil.ignore_patterns(".complete", "*.lock"))
    emulator = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    line = emulator.stdout.readline()  # the first line says where it listens
    if "listening on " not in line:
        emulator.kill()
        raise SystemExit(f"FAIL: emulator did not start: {line!r}")
    return emulator, line.split("listening on ", 1)[1].strip()


def main():
    build, source = sys.argv[1], sys.argv[2]
    en = json.load(open(os.path.join(source, "app", "generated", "messages_en.json"), encoding="utf-8"))
    work = tempfile.mkdtemp(prefix="lorvans-atspi-")
    emulator = client = None
    try:
        emulator, origin = start_emulator(build, work)
        log(f"emulator at {origin}; runtime folder {os.environ.get('XDG_RUNTIME_DIR', '(none)')}")
        feed = json.load(urllib.request.urlopen(origin + "/api/way/all?page=1&type=-1", timeout=30))
        streets = [w["street"] for w in feed["data"] if w.get("street")]
        if not streets:
            raise SystemExit("FAIL: the demo feed has no ways")

        # A user who accepted the rules and reads English; nobody signed in.
        config = os.path.join(work, "config")
        os.makedirs(os.path.join(config, "lorvans"), mode=0o700)
        with open(os.path.join(config, "lorvans", "settings.json"), "w") as f:
            json.dump({"read_rules": "true", "language_code": "en"}, f)
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "XDG_CONFIG_HOME": config,
            "XDG_CACHE_HOME": os.path.join(work, "cache"),
            "XDG_DATA_HOME": os.path.join(work, "data"),
            "LORVANS_SERVER": origin,
            "LORVANS_TILES": origin,
            "LORVANS_NOMINATIM": origin,
        })
        # The registry answers before the client starts, so the client's registration with it
        # is not what waits for it to come up.
        def registry_answers():
            desktop = pyatspi.Registry.getDesktop(0)
            desktop.clearCache()  # so the count is asked of the registry, not remembered
            return desktop.childCount >= 0
        wait_for("the accessibility registry", registry_answers)
        env["QT_LOGGING_RULES"] = "qt.accessibility.atspi=true"
        global CLIENT_LOG
        CLIENT_LOG = os.path.join(work, "client.log")
        with open(CLIENT_LOG, "w") as out:
            client = subprocess.Popen([os.path.join(build, "bin", "lorvans")], env=env,
                                      stdout=out, stderr=subprocess.STDOUT)
        log(f"client started, pid {client.pid}")

        def the_app():
            if client.poll() is not None:
                raise SystemExit(f"FAIL: the client ended with {client.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            # The list as the registry has it now, not as this process last heard of it.
            desktop.clearCache()
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                try:
                    if app is not None and app.name.lower() == "lorvans" and app.get_process_id() == client.pid:
                        return app
                except Exception:
                    continue
            return None

        global APP
        app = APP = wait_for("the client on the accessibility bus", the_app)

        # The feed: tiles named by their title and place.
        tiles = wait_for("the feed's tiles, named",
                         lambda: [t for t in find_all(app, [pyatspi.ROLE_LIST_ITEM]) if t.name])
        named = [t.name for t in tiles]
        if not any(s in n for s in streets for n in named):
            raise SystemExit(f"FAIL: no tile names a way of the feed: {named[:5]} / {streets[:5]}")
        log(f"feed: {len(tiles)} tiles, e.g. {named[0]!r}")

        # The profile destination shows the sign-in form in place.
        buttons = [pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_RADIO_BUTTON]
        wait_for("the profile destination pressed",
                 lambda: press_first(find_all(app, buttons, name=en["profile"])))
        fields = [pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY]
        login_field = lambda: find_all(app, fields, name=en["login"])
        password_field = lambda: find_all(app, [pyatspi.ROLE_PASSWORD_TEXT] + fields, name=en["pass"])
        sign_in_button = lambda: find_all(app, [pyatspi.ROLE_PUSH_BUTTON], name=en["login"])
        wait_for("the sign-in form", lambda: login_field() and password_field() and sign_in_button())
        log("sign-in: fields and button found by name")

        def filled(find, text):
            found = find()
            if not found:
                return False
            found[0].queryEditableText().setTextContents(text)
            return found[0].queryText().getText(0, -1) == text or find is password_field
        wait_for("the login typed", lambda: filled(login_field, "demo"))
        wait_for("the password typed", lambda: filled(password_field, "demo123"))
        wait_for("the sign-in button pressed",
                 lambda: press_first([b for b in sign_in_button() if b.getState().contains(pyatspi.STATE_ENABLED)]))

        # Signed in: the form goes, and the profile shows the signed-in menu.
        def signed_in():
            destination = find_all(app, buttons, name=en["profile"])
            if destination and not find_all(app, fields, name=en["login"]):
                if not find_all(app, [pyatspi.ROLE_PUSH_BUTTON], name=en["settings"]):
                    press(destination[0])  # stale or not, the next try looks again
                return find_all(app, [pyatspi.ROLE_PUSH_BUTTON], name=en["settings"])
            return None
        wait_for("the signed-in profile menu", signed_in)
        log("signed in through the bus")
        return 0
    finally:
        log("stopping the client and the emulator")
        for p in (client, emulator):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(work, ignore_errors=True)
        log("stopped")


if __name__ == "__main__":
    sys.exit(main())
