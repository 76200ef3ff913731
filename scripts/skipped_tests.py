#!/usr/bin/env python3
"""Lists the tests that CTest skipped, each with its reason, from CTest's JUnit files
(ctest --output-junit FILE): a skip is not a pass, and the end of a run says so.

The reason is what the test said: a GoogleTest skip's message (the lines after
"file:line: Skipped"), or a script's "skipped: ..." line; else CTest's own word.
Usage: skipped_tests.py JUNIT.xml... Prints nothing when nothing was skipped."""
import sys
import xml.etree.ElementTree as ET


def reason_of(case):
    out = case.findtext("system-out") or ""
    lines = out.splitlines()
    for i, line in enumerate(lines):
        if line.rstrip().endswith(": Skipped"):
            said = []
            for more in lines[i + 1:]:
                if more.startswith("[  SKIPPED ]"):
                    break
                said.append(more.strip())
            text = " ".join(s for s in said if s)
            if text:
                return text
        if line.lower().startswith("skipped: "):
            return line[len("skipped: "):].strip()
    skipped = case.find("skipped")
    return skipped.get("message", "") if skipped is not None else ""


def main(paths):
    rows = []
    for path in paths:
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as e:
            print(f"{path}: not read ({e})")
            continue
        for case in root.iter("testcase"):
            if case.find("skipped") is not None or case.get("status") == "notrun":
                rows.append((path, case.get("name", "?"), reason_of(case)))
    if not rows:
        return
    print(f"\nSkipped, not passed ({len(rows)}):")
    for path, name, reason in rows:
        print(f"  {name} [{path}]: {reason or 'no reason given'}")


if __name__ == "__main__":
    main(sys.argv[1:])
