#!/usr/bin/python3
"""The message boxes of one program as a screen reader finds them through AT-SPI.

Run with Debian's /usr/bin/python3, which has the pyatspi module (python3-pyatspi), on the
session bus of the program.

    atspi_dialog.py PID list          one JSON line: each box showing, with its texts and buttons
    atspi_dialog.py PID press NAME    does the click action of the one box's button of that name
"""

import json
import sys

import pyatspi

BOX_ROLES = (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)


def application_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def showing_boxes(application):
    return [child for child in application
            if child is not None and child.getRole() in BOX_ROLES
            and child.getState().contains(pyatspi.STATE_SHOWING)]


def of_role(box, role):
    return pyatspi.findAllDescendants(box, lambda accessible: accessible.getRole() == role)


def describe(box):
    return {
        "texts": [label.name for label in of_role(box, pyatspi.ROLE_LABEL) if label.name],
        "buttons": [button.name for button in of_role(box, pyatspi.ROLE_PUSH_BUTTON)],
    }


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    application = application_of(pid)
    boxes = showing_boxes(application) if application is not None else []
    if command == "list":
        print(json.dumps([describe(box) for box in boxes]))
        return 0
    if command == "press":
        if len(boxes) != 1:
            print(f"atspi_dialog.py: {len(boxes)} boxes showing", file=sys.stderr)
            return 1
        named = [button for button in of_role(boxes[0], pyatspi.ROLE_PUSH_BUTTON)
                 if button.name == sys.argv[3]]
        if len(named) != 1:
            print(f"atspi_dialog.py: {len(named)} buttons named {sys.argv[3]!r}", file=sys.stderr)
            return 1
        action = named[0].queryAction()
        clicks = [index for index in range(action.nActions) if action.getName(index) == "click"]
        return 0 if clicks and action.doAction(clicks[0]) else 1
    print(f"atspi_dialog.py: unknown command {command!r}", file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
