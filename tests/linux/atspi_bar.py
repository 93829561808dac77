#!/usr/bin/python3
"""The bar's buttons of one program as a screen reader finds them through AT-SPI.

Run with Debian's /usr/bin/python3, which has the pyatspi module (python3-pyatspi), on the
session bus of the program.

    atspi_bar.py PID list          one JSON line: the push buttons, in the order of the tree
    atspi_bar.py PID press NAME    does the click action of the button of that name
"""

import json
import sys

import pyatspi


def application_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def push_buttons(application):
    return pyatspi.findAllDescendants(
        application, lambda accessible: accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON)


def describe(button):
    states = button.getState()
    action = button.queryAction()
    return {
        "name": button.name,
        "enabled": states.contains(pyatspi.STATE_ENABLED),
        "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
        "focused": states.contains(pyatspi.STATE_FOCUSED),
        "actions": [action.getName(index) for index in range(action.nActions)],
    }


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    application = application_of(pid)
    if application is None:
        print(json.dumps(None))
        return 0
    buttons = push_buttons(application)
    if command == "list":
        print(json.dumps([describe(button) for button in buttons]))
        return 0
    if command == "press":
        named = [button for button in buttons if button.name == sys.argv[3]]
        if len(named) != 1:
            print(f"atspi_bar.py: {len(named)} buttons named {sys.argv[3]!r}", file=sys.stderr)
            return 1
        action = named[0].queryAction()
        clicks = [index for index in range(action.nActions) if action.getName(index) == "click"]
        return 0 if clicks and action.doAction(clicks[0]) else 1
    print(f"atspi_bar.py: unknown command {command!r}", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
