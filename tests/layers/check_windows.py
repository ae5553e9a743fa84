#!/usr/bin/env python3
"""Checks that windows own their state.

A window class is any class of src/ that derives, directly or through other
classes of the tree, from a Qt widget class. It fails when
  - a window class has a public data member other than a constant (a static
    constexpr or const value): the window's state is changed only by the window,
    which is driven through its controls or its public functions;
  - a window class declares a friend: nothing outside the window reaches its
    private controls.

Usage: check_windows.py SOURCE_DIR   (the project's root)
"""
import os
import re
import sys

QT_WIDGETS = {
    "QWidget", "QDialog", "QMainWindow", "QFrame", "QLabel", "QAbstractButton", "QPushButton",
    "QToolButton", "QLineEdit", "QAbstractScrollArea", "QScrollArea", "QAbstractItemView",
    "QTableView", "QTreeView", "QListView", "QSplashScreen", "QTabWidget", "QComboBox",
    "QPlainTextEdit", "QTextEdit", "QStackedWidget", "QMessageBox", "QProgressDialog",
    "QDateEdit", "QTimeEdit", "QDateTimeEdit", "QSpinBox", "QDoubleSpinBox", "QAbstractSpinBox",
    "QCheckBox", "QRadioButton", "QGroupBox", "QSplitter", "QTabBar", "QStatusBar", "QMenu",
    "QToolBar", "QCalendarWidget", "QFileDialog", "QInputDialog", "QWizard", "QWizardPage",
    "QHeaderView", "QTableWidget", "QListWidget", "QTreeWidget", "QChartView", "QGraphicsView",
}

CLASS_HEAD = re.compile(r"\b(class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?(\w+)\s*(?:final\s*)?:\s*([^;{]*)\{")


def strip(text):
    """The text without comments, string and character literals (kept as blanks)."""
    text = re.sub(r"/\*.*?\*/", lambda m: " " * len(m.group(0)), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)
    return text


def matching_brace(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text) - 1


def classes(path):
    """(name, bases, body, default access) of every class defined in the file."""
    text = strip(open(path, encoding="utf-8").read())
    for m in CLASS_HEAD.finditer(text):
        kind, name, bases = m.group(1), m.group(2), m.group(3)
        base_names = re.findall(r"(?:public|protected|private)?\s*(?:\w+::)*(\w+)(?:<[^>]*>)?\s*(?:,|$)", bases.strip())
        start = m.end() - 1
        end = matching_brace(text, start)
        yield name, base_names, text[start + 1:end], "public" if kind == "struct" else "private", text.count("\n", 0, m.start()) + 1


def statements(body):
    """The member declarations of a class body at its own level: (access, text)."""
    access = None
    i, n = 0, len(body)
    current = []
    while i < n:
        c = body[i]
        if c == "{":
            # A function body or a nested type is skipped whole; a brace
            # initialiser stays part of its declaration.
            end = matching_brace(body, i)
            head = "".join(current).strip()
            i = end + 1
            if re.search(r"\)[\w\s&]*$", head) or re.match(r"(enum|class|struct|union)\b", head) or not head:
                current = []
            else:
                current.append("{}")
            continue
        if c == ";":
            yield access, "".join(current).strip()
            current = []
        elif c == ":" and body[i + 1:i + 2] != ":" and (i == 0 or body[i - 1] != ":"):
            label = re.search(r"(?:^|\s)(public|protected|private|signals|Q_SIGNALS)(?:\s+(?:slots|Q_SLOTS))?\s*$",
                              "".join(current))
            if label:
                # An access label (a macro such as Q_OBJECT before it has no semicolon).
                access = "public" if label.group(1) in ("signals", "Q_SIGNALS") else label.group(1)
                current = []
                i += 1
                continue
            current.append(c)
        else:
            current.append(c)
        i += 1


def is_data_member(decl):
    decl = re.sub(r"\s+", " ", decl).strip()
    if not decl:
        return False
    # Macros of Qt's (Q_OBJECT, Q_PROPERTY(...)) glued to the next declaration.
    decl = re.sub(r"^(Q_[A-Z_]+(\([^)]*\))?\s*)+", "", decl)
    if not decl or re.match(r"(using|typedef|friend|enum|class|struct|union|template|static_assert)\b", decl):
        return False
    if re.match(r"(static\s+)?(inline\s+)?(constexpr|const)\b", decl) or re.match(r"static\s+(inline\s+)?(constexpr|const)\b", decl):
        return False
    angle = paren = 0
    for c in decl:
        if c == "<":
            angle += 1
        elif c == ">":
            angle = max(0, angle - 1)
        elif c == "(" and angle == 0:
            return False  # a function (or a constructor)
        elif c == "=" and angle == 0 and paren == 0:
            return True
    return True


def main():
    root = sys.argv[1]
    found = {}
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for f in files:
            if f.endswith(".h"):
                path = os.path.join(folder, f)
                for name, bases, body, default, line in classes(path):
                    found[name] = (bases, body, default, os.path.relpath(path, root), line)

    windows = set()
    changed = True
    while changed:
        changed = False
        for name, (bases, *_rest) in found.items():
            if name not in windows and any(b in QT_WIDGETS or b in windows for b in bases):
                windows.add(name)
                changed = True

    problems = []
    for name in sorted(windows):
        bases, body, default, path, line = found[name]
        for access, decl in statements(body):
            access = access or default
            text = re.sub(r"\s+", " ", decl)
            if re.match(r"friend\b", text):
                problems.append(f"{path}:{line}: window {name} declares a friend: {text}")
            elif access == "public" and is_data_member(decl):
                problems.append(f"{path}:{line}: window {name} has a public data member: {text}")
    for p in problems:
        print(p)
    print(f"{len(windows)} window classes checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
