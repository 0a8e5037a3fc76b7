#!/usr/bin/python3
"""What a screen reader finds in the real 算灵宝 over AT-SPI, asked as Orca asks: through pyatspi,
on a session bus of its own with the accessibility bus it starts.

    tst_at_spi.py SUANLINGBAO SUANLINGBAO-PROGRESS      (on an X display: scripts/x11-desktop)

The programs run in a temporary folder with a temporary home. The test sets a paper of ten
questions, finds no answer in the window's tree until the password shows them, answers some
right, one wrong and leaves the rest empty, hands it in and reads the window's tree; then, the
folder adopted as a child's, it finds the progress book's window and its child switcher. It exits
77 (skipped) where no session bus, no accessibility bus or no pyatspi is
at hand.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from fractions import Fraction

SKIP = 77
QUESTIONS = 10  # the count list's first item
WAIT_SECONDS = 30


def skip(why):
    print(f"SKIP: {why}")
    sys.exit(SKIP)


# A session bus of our own: the accessibility bus and its registry start on it when first asked
# for, and end with it.
if not os.environ.get("SLB_AT_SPI_SESSION"):
    if not os.environ.get("DISPLAY"):
        skip("no X display")
    runner = shutil.which("dbus-run-session")
    if runner is None:
        skip("no dbus-run-session (package dbus-daemon)")
    if subprocess.run([runner, "--", "true"], capture_output=True).returncode != 0:
        skip("no session bus starts here")
    os.environ["SLB_AT_SPI_SESSION"] = "1"
    os.execv(runner, [runner, "--", sys.executable, os.path.abspath(__file__), *sys.argv[1:]])

try:
    import pyatspi
except ImportError:
    skip("no pyatspi (package python3-pyatspi)")

if subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                   "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                  capture_output=True, timeout=WAIT_SECONDS).returncode != 0:
    skip("the accessibility bus does not start (package at-spi2-core)")

failures = []


def check(ok, what):
    print(("PASS   : " if ok else "FAIL!  : ") + what)
    if not ok:
        failures.append(what)


def wait_for(find, what):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    print(f"FAIL!  : {what} did not come within {WAIT_SECONDS} s")
    sys.exit(1)


def states(node):
    return set(node.getState().getStates())


def tree(node):
    """Every node under node, as a reader walks it."""
    for child in node:
        if child is None:
            continue
        yield child
        yield from tree(child)


def press(window, name):
    button = next(n for n in tree(window)
                  if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and n.name == name)
    button.queryAction().doAction(0)


ANSWER = re.compile(r"^第(\d+)题 (.+)＝$")


def answer_fields(window):
    """The answer fields a reader finds, by question number: (field, question text)."""
    fields = {}
    for n in tree(window):
        m = ANSWER.match(n.name or "")
        if m and n.getRole() == pyatspi.ROLE_TEXT:
            fields[int(m.group(1))] = (n, m.group(2))
    return fields


NUMBER = re.compile(r"^-?\d+(\.\d+)?$")


def answers_read(window):
    """The answers a reader finds in the window: every node named by a number alone (the clock,
    the score and the marks say more than their number)."""
    return sorted(n.name for n in tree(window) if NUMBER.match(n.name or ""))


def solve(question):
    """The value of a question as the window shows it, e.g. "12＋7" or "20－3×4"."""
    plain = question.translate(str.maketrans("＋－×÷（）", "+-*/()"))
    if not re.fullmatch(r"[0-9+\-*/(). ]+", plain):
        raise ValueError(f"a question this test cannot read: {question}")
    plain = re.sub(r"(\d+(?:\.\d+)?)", r"Fraction('\1')", plain)
    value = eval(plain, {"Fraction": Fraction})  # digits and signs only, checked above
    return str(value.numerator) if value.denominator == 1 else str(float(value))


def environment(work):
    """What the programs run with: a home of their own in work."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               HOME=work, XDG_CONFIG_HOME=os.path.join(work, ".config"),
               XDG_RUNTIME_DIR=work, LC_ALL="C.UTF-8")
    env.pop("QT_QPA_PLATFORMTHEME", None)
    return env


def start(program, work):
    """The program started in work with a home of its own, and a way to find its window."""
    process = subprocess.Popen([program], cwd=work, env=environment(work))

    def window_named(title):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == process.pid:
                return next((w for w in app if w is not None and w.name == title), None)
        return None

    return process, window_named


def end(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def check_is_window(window, title):
    check(window.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW),
          f"{title} is a frame or window to a reader (it is a {window.getRoleName()})")


def main(program, progress):
    work = tempfile.mkdtemp(prefix="slb-at-spi-")
    app_process, window_named = start(program, work)
    try:
        window = wait_for(lambda: window_named("算灵宝"), "the window 算灵宝 on the accessibility bus")
        check_is_window(window, "算灵宝")

        names = {n.name: n for n in tree(window) if n.getRole() == pyatspi.ROLE_TEXT}
        for limit in ("加法范围", "减法范围", "乘法范围", "除法范围"):
            check(limit in names, f"a limit field is named {limit}")
        passwords = [n.name for n in tree(window) if n.getRole() == pyatspi.ROLE_PASSWORD_TEXT]
        check(passwords == ["看答案的密码"], f"the password field is named 看答案的密码 ({passwords})")

        press(window, "出题")
        fields = wait_for(lambda: answer_fields(window) or None, "the paper's answer fields")
        check(sorted(fields) == list(range(1, QUESTIONS + 1)),
              f"a reader finds the answer fields 第1题…第{QUESTIONS}题 only ({sorted(fields)})")
        for i, (field, _) in fields.items():
            check(pyatspi.STATE_SHOWING in states(field) and
                  pyatspi.STATE_EDITABLE in states(field),
                  f"第{i}题 shows and takes an answer")
        hidden = [n.name for n in tree(window)
                  if re.match(r"^第(\d+)题", n.name or "") and
                  int(re.match(r"^第(\d+)题", n.name).group(1)) > QUESTIONS]
        check(not hidden, f"no row beyond the paper is found ({hidden})")

        # The answers are the password's to show: before it a reader finds none of them.
        answers = sorted(solve(question) for _, question in fields.values())
        check(answers_read(window) == [], f"no answer is read before the password "
              f"({answers_read(window)})")
        press(window, "看答案")
        password = wait_for(lambda: next((n for n in tree(window)
                                          if n.getRole() == pyatspi.ROLE_PASSWORD_TEXT and
                                          pyatspi.STATE_SHOWING in states(n)), None),
                            "the password field")
        password.queryEditableText().insertText(0, "plumo", 5)
        wait_for(lambda: answers_read(window) or None, "the answers after the password")
        check(answers_read(window) == answers,
              f"the password shows every answer to a reader ({answers_read(window)})")
        press(window, "隐藏答案")
        wait_for(lambda: answers_read(window) == [] or None, "the answers hidden again")
        check(answers_read(window) == [], "隐藏答案 hides them from a reader too")

        # Rows 1-5 right, row 6 wrong, rows 7-10 left empty. Rows 1-3 are typed on the keyboard
        # (the registry's synthetic keys) in the field the reader moved to, rows 4-6 as a reader
        # that types (voice control) does.
        expected = {}
        for i in range(1, QUESTIONS + 1):
            field, question = fields[i]
            right = solve(question)
            expected[i] = "对" if i <= 5 else "错"
            if i > 6:
                continue
            typed = right if i <= 5 else str(int(right) + 1)
            if i <= 3:
                field.queryComponent().grabFocus()
                wait_for(lambda: pyatspi.STATE_FOCUSED in states(field), f"the focus in 第{i}题")
                pyatspi.Registry.generateKeyboardEvent(0, typed, pyatspi.KEY_STRING)
            else:
                field.queryEditableText().insertText(0, typed, len(typed))
            wait_for(lambda: field.queryText().getText(0, -1) == typed,
                     f"第{i}题 reading back what was typed ({typed})")

        press(window, "交卷")
        wait_for(lambda: answer_fields(window)[1][0].description == "对",
                 "the first answer's mark")
        fields = answer_fields(window)
        for i, (field, _) in sorted(fields.items()):
            check(field.description == expected[i],
                  f"第{i}题 says {expected[i]} after 交卷 ({field.description!r})")
            s = states(field)
            check(pyatspi.STATE_EDITABLE not in s and pyatspi.STATE_READ_ONLY in s,
                  f"第{i}题 is read-only, not editable, after 交卷")
        scores = [n.name for n in tree(window) if (n.name or "").startswith("成绩")]
        check(scores == ["成绩50分"], f"the score says 成绩50分 ({scores})")
        check(answers_read(window) == [], f"交卷 shows no answer to a reader "
              f"({answers_read(window)})")
    finally:
        end(app_process)

    # The folder's records as the family's first child's, the home folder adopted: the book
    # opens on that child, and its switcher is read by whose records it shows.
    added = subprocess.run([progress, "--add-child", "小明", work], cwd=work, env=environment(work),
                           capture_output=True)
    check(added.returncode == 0, f"--add-child 小明 ({added.stderr.decode(errors='replace')})")
    book_process, window_named = start(progress, work)
    try:
        book = wait_for(lambda: window_named("算灵宝成绩册"), "the progress book's window")
        check_is_window(book, "算灵宝成绩册")
        lists = wait_for(lambda: [n for n in tree(book) if n.getRole() == pyatspi.ROLE_COMBO_BOX
                                  and (n.name or "").startswith("正在看")] or None,
                         "the child switcher")
        check([n.name for n in lists] == ["正在看：小明的记录"],
              f"the switcher is read as 正在看：小明的记录 ({[n.name for n in lists]})")
    finally:
        end(book_process)
        shutil.rmtree(work, ignore_errors=True)

    print(f"Totals: {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
