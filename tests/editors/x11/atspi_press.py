#!/usr/bin/python3
"""Finds a control by its accessible name in a running application over AT-SPI and presses it,
as an assistive tool would: atspi_press.py <application name> <control name>.
Exits 0 after the press, 1 when the control was not found within the time limit."""
import sys
import time

import pyatspi


def find(node, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if node.name == name:
            actions = node.queryAction()
            if actions.nActions > 0:
                return node
    except NotImplementedError:
        pass
    except Exception:
        return None
    for i in range(node.childCount):
        try:
            found = find(node.getChildAtIndex(i), name, depth + 1)
        except Exception:
            found = None
        if found is not None:
            return found
    return None


def main():
    application, control = sys.argv[1], sys.argv[2]
    deadline = time.time() + 20
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == application:
                target = find(app, control)
                if target is not None:
                    actions = target.queryAction()
                    for k in range(actions.nActions):
                        if actions.getName(k) in ("Press", "press", "click", "Toggle", "toggle"):
                            actions.doAction(k)
                            return 0
                    actions.doAction(0)
                    return 0
        time.sleep(0.2)
    print("atspi_press: %s not found in %s" % (control, application), file=sys.stderr)
    return 1


sys.exit(main())
