#!/usr/bin/python3
"""Walks the real program binary the way its users do.

A real X server (Xvfb, 1366x800) with a window manager (openbox), the program
started on a fresh embedded database with --demo, and real input events from
xdotool (XTEST): mouse moves and clicks, wheel turns, keys, typed text. Widgets
are found through the accessibility tree (AT-SPI, as a screen reader finds
them) for their names and places on screen; what the user sees is checked on
screenshots as well.

For each demo role it logs in, opens every window of the ribbon with a click,
closes it with its "Kapat" and checks that every button of the tab is drawn
again exactly where it was; for the branch roles it turns the wheel over the
tab row and presses the tab keys, then checks that the administrator tab never
appears; the standard user saves an order through the touch window, and the
order is read back from the database file. Before the standard user's turn the
branch gets three weeks of history on today's weekday, and the walk reads the
suggestion its product button and the keypad show.

Run under a session bus (dbus-run-session); ctest does so. Screenshots are left
in --shots (default: a temporary folder) for a person to look at.
"""
import argparse
import datetime
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

MAIN_TITLE = "Velmora Tedarik - Velmora Gıda Bilgi İşlem"
LOGIN_TITLE = "Velmora Tedarik Yönetici Girişi"
ADMIN_TAB = "Yönetici Menüsü"
ORDERS_TAB = "Sipariş İşlemleri"
REPORT_WINDOWS = ["Ürün Tedarik Analiz Raporu", "Şube Tedarik Analiz Raporu", "Tedarikçi Analiz Raporu"]
ADMIN_WINDOWS = ["Şube Tanımları", "Tedarikçi Tanımları", "Stok Tanımları", "Sipariş Yönetimi"] + REPORT_WINDOWS
ADMIN_BUTTONS = ["Şube Tanımları", "Tedarikçi Tanımları", "Stok Tanımları", "Sipariş Yönetimi", "Ayarlar"] + REPORT_WINDOWS
ORDER_BUTTONS = ["Sipariş Oluştur"]
# Subtrees never searched: grid cells and list items are many and never needed here.
SKIP_ROLES = {"table", "tree table", "tree", "list", "table cell", "menu"}

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def check(condition, text):
    if not condition:
        fail(text)
    return condition


class Display:
    """Xvfb with openbox, the accessibility bus, on a display number of its own."""

    def __init__(self, workdir):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1366x800x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number.decode().strip()
        self.bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)

    def close(self):
        for p in (self.wm, self.bus, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def xdo(*args):
    subprocess.run(["xdotool", *[str(a) for a in args]], check=True)


def park_mouse():
    xdo("mousemove", "--sync", 1360, 795)


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=True)


def pixels_differing(a, b, box):
    """How many pixels of `box` (x, y, w, h) differ between two screenshots."""
    x, y, w, h = box
    crop = "%dx%d+%d+%d" % (w, h, x, y)
    out = subprocess.run(["compare", "-metric", "AE", "-fuzz", "6%", a + "[" + crop + "]", b + "[" + crop + "]",
                          "null:"], capture_output=True, text=True)
    try:
        return int(float(out.stderr.split()[0]))
    except (ValueError, IndexError):
        return w * h


class Ui:
    """The program's accessibility tree, searched by role and name."""

    def __init__(self, pyatspi, pid):
        self.at = pyatspi
        self.pid = pid

    def app(self):
        desktop = self.at.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            a = desktop.getChildAtIndex(i)
            try:
                if a is not None and a.get_process_id() == self.pid:
                    return a
            except Exception:
                continue
        return None

    def showing(self, node):
        try:
            states = node.getState()
            return states.contains(self.at.STATE_SHOWING) and states.contains(self.at.STATE_VISIBLE)
        except Exception:
            return False

    def enabled(self, node):
        try:
            return node.getState().contains(self.at.STATE_ENABLED)
        except Exception:
            return False

    def extents(self, node):
        e = node.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)

    def all(self, role, name=None, root=None, only_showing=True, depth=14):
        found = []

        def visit(node, level):
            if node is None or level > depth:
                return
            try:
                r = node.getRoleName()
                n = node.name
            except Exception:
                return
            if r == role and (name is None or n == name) and (not only_showing or self.showing(node)):
                found.append(node)
            if r in SKIP_ROLES or (only_showing and level > 0 and not self.showing(node)):
                return
            try:
                count = node.childCount
            except Exception:
                return
            for i in range(count):
                try:
                    visit(node.getChildAtIndex(i), level + 1)
                except Exception:
                    continue

        start = root if root is not None else self.app()
        if start is not None:
            visit(start, 0)
        return found

    def wait(self, role, name=None, root=None, timeout=15.0):
        end = time.time() + timeout
        while time.time() < end:
            nodes = self.all(role, name, root)
            if nodes:
                return nodes[0]
            time.sleep(0.2)
        raise TimeoutError("no %s %r on screen" % (role, name))

    def wait_gone(self, role, name, root=None, timeout=10.0):
        end = time.time() + timeout
        while time.time() < end:
            if not self.all(role, name, root):
                return True
            time.sleep(0.2)
        return False

    def click(self, node):
        x, y, w, h = self.extents(node)
        xdo("mousemove", "--sync", x + w // 2, y + h // 2, "click", 1)
        time.sleep(0.3)


class Program:
    def __init__(self, binary, workdir, shots):
        self.binary = binary
        self.workdir = workdir
        self.shots = shots
        self.database = os.path.join(workdir, "velmora.sqlite")
        self.config = os.path.join(workdir, "velmora.ini")
        self.proc = None
        self.shot_number = 0

    def start(self, pyatspi):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        env.pop("QT_QPA_PLATFORM", None)
        log = open(os.path.join(self.workdir, "program.log"), "a")
        self.proc = subprocess.Popen([self.binary, "--demo", "--database", self.database, "--config", self.config],
                                     env=env, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        return Ui(pyatspi, self.proc.pid)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()

    def shot(self, label):
        self.shot_number += 1
        path = os.path.join(self.shots, "%02d-%s.png" % (self.shot_number, label))
        screenshot(path)
        return path


def choose_in_combo(ui, combo, text):
    """Opens a combo box with a click and picks `text` with the arrow keys."""
    items = []
    for i in range(combo.childCount):
        child = combo.getChildAtIndex(i)
        if child.getRoleName() == "list":
            items = [child.getChildAtIndex(j).name for j in range(child.childCount)]
    if text not in items:
        raise AssertionError("%r is not offered in %r: %r" % (text, combo.name, items))
    ui.click(combo)
    xdo("key", "--delay", 60, "Home", *(["Down"] * items.index(text)), "Return")
    time.sleep(0.4)


MWM_FUNC_ALL, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = 1, 8, 16, 32


def check_title_buttons(title, close):
    """The window asks the window manager for no minimise or maximise button,
    and for a close button only where it has one (_MOTIF_WM_HINTS functions).
    Some window managers (openbox among them) draw their buttons whatever a
    window asks; the window then answers them itself."""
    ids = subprocess.run(["xdotool", "search", "--name", "^%s$" % title],
                         capture_output=True, text=True).stdout.split()
    if not check(ids, "%s: no X window with this title" % title):
        return
    for wid in ids:
        out = subprocess.run(["xprop", "-id", wid, "_MOTIF_WM_HINTS"], capture_output=True, text=True).stdout
        if "=" not in out:
            continue
        fields = [int(v.strip(), 16) for v in out.split("=", 1)[1].split(",")]
        flags, functions = fields[0], fields[1]
        if not check(flags & 1 and not functions & MWM_FUNC_ALL,
                     "%s: the window leaves its title-bar functions to the window manager (%s)" % (title, out.strip())):
            continue
        check(not functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE),
              "%s: asks for a minimise or maximise button (%s)" % (title, out.strip()))
        check(bool(functions & MWM_FUNC_CLOSE) == close,
              "%s: close button %s (%s)" % (title, "missing" if close else "asked for", out.strip()))


def log_in(ui, branch, user, password):
    login = ui.wait("dialog", LOGIN_TITLE, timeout=30)
    check_title_buttons(LOGIN_TITLE, close=False)
    combos = ui.all("combo box", root=login)
    combos.sort(key=lambda c: ui.extents(c)[1])
    choose_in_combo(ui, combos[0], branch)
    combos = sorted(ui.all("combo box", root=login), key=lambda c: ui.extents(c)[1])
    choose_in_combo(ui, combos[1], user)
    ui.click(ui.wait("password text", root=login))
    xdo("type", "--delay", 50, password)
    ui.click(ui.wait("push button", "GİRİŞ", root=login))
    return ui.wait("frame", MAIN_TITLE, timeout=20)


def ribbon_tab_row(ui, main):
    """The ribbon's tab row: the highest tab row of the main window."""
    rows = ui.all("page tab list", root=main, only_showing=False)
    rows = [r for r in rows if ui.extents(r)[3] > 0]
    return min(rows, key=lambda r: ui.extents(r)[1]) if rows else None


def tab_names(ui, main):
    row = ribbon_tab_row(ui, main)
    if row is None:
        return []
    tabs = [row.getChildAtIndex(i) for i in range(row.childCount)]
    return [t.name for t in tabs if t.getRoleName() == "page tab"]


def ribbon_buttons(ui, main, names):
    return {n: ui.all("push button", n, root=main) for n in names}


def check_buttons_drawn(ui, program, main, names, reference, boxes, when):
    """Every named button is on screen, enabled, inside the main window and drawn
    as in the reference screenshot, at the same place."""
    frame = ui.extents(main)
    end = time.time() + 10
    found = {}
    while time.time() < end:
        found = ribbon_buttons(ui, main, names)
        if all(found[n] for n in names):
            break
        time.sleep(0.2)
    park_mouse()
    time.sleep(0.3)
    shot = program.shot(when.replace(" ", "-"))
    for n in names:
        if not check(found.get(n), "%s: button %r is not on screen" % (when, n)):
            continue
        node = found[n][0]
        box = ui.extents(node)
        check(ui.enabled(node), "%s: button %r is disabled" % (when, n))
        inside = (box[0] >= frame[0] and box[1] >= frame[1] and box[0] + box[2] <= frame[0] + frame[2]
                  and box[1] + box[3] <= frame[1] + frame[3] and box[0] + box[2] <= 1366 and box[1] + box[3] <= 800)
        check(inside, "%s: button %r lies outside the window (%r in %r)" % (when, n, box, frame))
        if n in boxes:
            check(box == boxes[n], "%s: button %r moved from %r to %r" % (when, n, boxes[n], box))
            differing = pixels_differing(reference, shot, boxes[n])
            check(differing <= boxes[n][2] * boxes[n][3] // 50,
                  "%s: button %r is not drawn as before (%d pixels differ)" % (when, n, differing))
    return shot


def reference_of(ui, program, main, names, label):
    found = ribbon_buttons(ui, main, names)
    boxes = {}
    for n in names:
        if check(found[n], "after login: button %r is not on screen" % n):
            boxes[n] = ui.extents(found[n][0])
    park_mouse()
    time.sleep(0.3)
    return program.shot(label), boxes


def select_tab(ui, main, name):
    row = ribbon_tab_row(ui, main)
    for tab in ui.all("page tab", name, root=row) if row is not None else []:
        ui.click(tab)
        return True
    fail("tab %r is not on screen" % name)
    return False


def open_and_close(ui, program, main, name, tab_buttons, reference, boxes):
    button = ui.all("push button", name, root=main)
    if not check(button, "button %r is not on screen" % name):
        return
    ui.click(button[0])
    try:
        kapat = ui.wait("push button", "Kapat", root=main, timeout=20)
    except TimeoutError:
        fail("%r: its window did not open (no Kapat)" % name)
        program.shot("no-window")
        return
    check(not ui.all("push button", name, root=main), "%r: the ribbon's groups stay shown over its window" % name)
    unnamed = [ui.extents(b) for b in ui.all("push button", root=main) if not (b.name or "").strip()]
    check(not unnamed, "%r: buttons without an accessible name at %r" % (name, unnamed))
    program.shot("open-" + name.replace(" ", "-"))
    ui.click(kapat)
    check(ui.wait_gone("push button", "Kapat", root=main), "%r: Kapat left the window on screen" % name)
    check_buttons_drawn(ui, program, main, tab_buttons, reference, boxes, "after Kapat of " + name)


def refused_branch_stays_in_place(ui, program, main):
    """"Yeni Şube" with an empty name: the check's box, then the same dialog
    again where it was (a re-shown dialog must not jump by the frame)."""
    ui.click(ui.all("push button", "Şube Tanımları", root=main)[0])
    kapat = ui.wait("push button", "Kapat", root=main, timeout=20)
    ui.click(ui.wait("push button", "Yeni Şube", root=main))
    app = ui.app()
    dialog = ui.wait("dialog", "Yeni şube ekleniyor", root=app)
    places = [ui.extents(dialog)]
    for attempt in range(2):
        ui.click(ui.wait("push button", "Kaydet", root=dialog))
        time.sleep(0.8)
        xdo("key", "Return")  # the error box's OK
        time.sleep(0.8)
        dialog = ui.wait("dialog", "Yeni şube ekleniyor", root=app)
        places.append(ui.extents(dialog))
    check(len(set(places)) == 1, "the branch dialog moved after its failed checks: %r" % places)
    program.shot("branch-dialog-again")
    ui.click(ui.wait("push button", "Vazgeç", root=dialog))
    ui.wait_gone("dialog", "Yeni şube ekleniyor", root=app)
    ui.click(kapat)
    ui.wait_gone("push button", "Kapat", root=main)


def open_and_cancel_settings(ui, program, main, reference, boxes):
    ui.click(ui.all("push button", "Ayarlar", root=main)[0])
    app = ui.app()
    dialog = None
    end = time.time() + 15
    while time.time() < end and dialog is None:
        for d in ui.all("dialog", root=app):
            if ui.all("push button", "Vazgeç", root=d):
                dialog = d
        time.sleep(0.2)
    if not check(dialog is not None, "Ayarlar: the settings window did not open"):
        return
    program.shot("open-Ayarlar")
    check_title_buttons("Ayarlar", close=False)
    ui.click(ui.all("push button", "Vazgeç", root=dialog)[0])
    check(ui.wait_gone("push button", "Vazgeç", root=app), "Ayarlar: Vazgeç left the window open")
    check_buttons_drawn(ui, program, main, ADMIN_BUTTONS, reference, boxes, "after Ayarlar")


def try_to_reach_admin_tab(ui, program, main, reference, boxes, when):
    tab_row = ribbon_tab_row(ui, main)
    if not check(tab_row is not None, "%s: no tab row" % when):
        return
    x, y, w, h = ui.extents(tab_row)
    # The wheel over the tab row, at its left, middle and right.
    for px in (x + 5, x + w // 2, x + w - 5):
        xdo("mousemove", "--sync", px, y + h // 2)
        xdo("click", "--repeat", 4, "--delay", 40, 4)
        xdo("click", "--repeat", 4, "--delay", 40, 5)
    # Keys on the tab row: the shown tab takes the focus with a click first.
    for tab in ui.all("page tab", root=tab_row):
        ui.click(tab)
    xdo("key", "--delay", 60, "Left", "Left", "Right", "Home", "End", "ctrl+Tab", "ctrl+shift+Tab",
        "ctrl+Prior", "ctrl+Next")
    time.sleep(0.4)
    names = tab_names(ui, main)
    check(ADMIN_TAB not in names, "%s: the administrator tab is in the tab row: %r" % (when, names))
    for n in ADMIN_BUTTONS:
        check(not ui.all("push button", n, root=ui.app()), "%s: administrator button %r is on screen" % (when, n))


def add_history(database):
    """Three orders of KADIKÖY ŞUBE on today's weekday of the last three weeks, 4 UN each."""
    with sqlite3.connect(database) as db:
        branch = db.execute("SELECT ID FROM SUBELER WHERE SUBE = 'KADIKÖY ŞUBE'").fetchone()[0]
        product, supplier = db.execute("SELECT ID, TED_ID FROM URUNLER WHERE ADI = 'UN'").fetchone()
        for weeks in (1, 2, 3):
            day = datetime.date.today() - datetime.timedelta(days=7 * weeks)
            order = db.execute("INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                               "VALUES (?,?,0,'',1,?,'GEÇMİŞ')",
                               (branch, day.isoformat() + " 10:00:00", "GEÇMİŞ-%d" % weeks)).lastrowid
            db.execute("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (?,?,4,?,1)",
                       (order, product, supplier))


def save_order(ui, program, main, database, user):
    ui.click(ui.all("push button", "Sipariş Oluştur", root=main)[0])
    kaydet = ui.wait("push button", "Kaydet", root=main, timeout=20)
    ui.click(ui.wait("page tab", "KURU GIDA", root=main))
    product = ui.wait("push button", "UN", root=main)
    # What the branch usually orders on this weekday, under the product's name and on the keypad.
    check((product.description or "").startswith("Öneri: 4 (Son 3 "),
          "the product button describes its suggestion as %r" % product.description)
    ui.click(product)
    app = ui.app()
    keypad = ui.wait("dialog", "MİKTAR", root=app)
    check(ui.all("push button", "Öneri: 4", root=keypad), "the keypad offers no 'Öneri: 4'")
    program.shot("order-suggestion")
    ui.click(ui.wait("push button", "5", root=keypad))
    ui.click(ui.wait("push button", "Onayla", root=keypad))
    check(ui.wait_gone("dialog", "MİKTAR", root=app), "the keypad stayed open after Onayla")
    program.shot("order-line")
    ui.click(kaydet)
    box = None
    end = time.time() + 15
    while time.time() < end and box is None:
        for d in ui.all("dialog", root=app) + ui.all("alert", root=app):
            if d.name == "İşlem Başarılı":
                box = d
        time.sleep(0.2)
    program.shot("order-saved")
    if not check(box is not None, "saving the order showed no 'İşlem Başarılı' box"):
        return
    texts = [label.name for label in ui.all("label", root=box)]
    check("Sipariş başarıyla kaydedildi." in texts, "the saved box says %r" % texts)
    xdo("key", "Return")
    check(ui.wait_gone("dialog", "İşlem Başarılı", root=app), "the saved box stayed open")
    ui.click(ui.wait("push button", "Kapat", root=main))
    with sqlite3.connect(database) as db:
        rows = [(name, quantity) for saver, name, quantity in
                db.execute("SELECT S.KAYDEDEN, U.ADI, H.MIKTAR FROM SIPARIS S JOIN SIPHAR H ON H.SIPARISID = S.ID "
                           "JOIN URUNLER U ON U.ID = H.URUNID")
                if saver == user]
    check(rows == [("UN", 5)], "the database holds %r for %s's order" % (rows, user))


def walk(args, pyatspi):
    program = Program(args.binary, args.workdir, args.shots)
    users = [
        ("MERKEZ", "YÖNETİCİ", "1234", 2),
        ("KADIKÖY ŞUBE", "AYŞE", "1111", 1),
        ("KADIKÖY ŞUBE", "MEHMET", "2222", 0),
    ]
    for branch, user, password, role in users:
        print("-- %s (%d)" % (user, role), flush=True)
        if role == 0:
            add_history(program.database)
        ui = program.start(pyatspi)
        try:
            main = log_in(ui, branch, user, password)
            time.sleep(1.0)
            main_box = ui.extents(main)
            check(main_box[2] >= 1000 and main_box[3] >= 600, "the main window is only %r" % (main_box,))
            names = tab_names(ui, main)
            if role == 2:
                check(names == [ADMIN_TAB, ORDERS_TAB], "administrator sees the tabs %r" % names)
                reference, boxes = reference_of(ui, program, main, ADMIN_BUTTONS, "admin-ribbon")
                for name in ADMIN_WINDOWS:
                    open_and_close(ui, program, main, name, ADMIN_BUTTONS, reference, boxes)
                open_and_cancel_settings(ui, program, main, reference, boxes)
                refused_branch_stays_in_place(ui, program, main)
                if select_tab(ui, main, ORDERS_TAB):
                    reference, boxes = reference_of(ui, program, main, ORDER_BUTTONS, "admin-orders-tab")
                    open_and_close(ui, program, main, "Sipariş Oluştur", ORDER_BUTTONS, reference, boxes)
            else:
                check(names == [ORDERS_TAB], "%s sees the tabs %r" % (user, names))
                reference, boxes = reference_of(ui, program, main, ORDER_BUTTONS, user + "-ribbon")
                try_to_reach_admin_tab(ui, program, main, reference, boxes, user + ", ribbon shown")
                check_buttons_drawn(ui, program, main, ORDER_BUTTONS, reference, boxes, user + " after wheel and keys")
                open_and_close(ui, program, main, "Sipariş Oluştur", ORDER_BUTTONS, reference, boxes)
                if role == 0:
                    save_order(ui, program, main, program.database, user)
                    check_buttons_drawn(ui, program, main, ORDER_BUTTONS, reference, boxes, "after the saved order")
                # With a window open the tab row alone shows; the keys and the wheel still never reach the tab.
                ui.click(ui.all("push button", "Sipariş Oluştur", root=main)[0])
                ui.wait("push button", "Kapat", root=main, timeout=20)
                try_to_reach_admin_tab(ui, program, main, reference, boxes, user + ", window open")
                xdo("key", "Escape")
                ui.click(ui.wait("push button", "Kapat", root=main))
                check_buttons_drawn(ui, program, main, ORDER_BUTTONS, reference, boxes, user + " at the end")
        except (TimeoutError, AssertionError, IndexError) as e:
            fail("%s: %s" % (user, e))
            program.shot("stopped")
        finally:
            program.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--shots")
    args = parser.parse_args()
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])
    args.workdir = tempfile.mkdtemp(prefix="vt-gui-walk-")
    if not args.shots:
        args.shots = os.path.join(args.workdir, "shots")
    os.makedirs(args.shots, exist_ok=True)
    display = Display(args.workdir)
    try:
        import pyatspi
        walk(args, pyatspi)
    finally:
        display.close()
    if failures:
        print("screenshots: " + args.shots, flush=True)
        with open(os.path.join(args.workdir, "program.log"), errors="replace") as log:
            print("program output:\n" + log.read()[-3000:])
        print("%d failure(s)" % len(failures))
        return 1
    if args.shots.startswith(args.workdir):
        shutil.rmtree(args.workdir, ignore_errors=True)
    print("gui walk: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
