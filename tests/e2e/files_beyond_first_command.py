#!/usr/bin/python3
"""Prints the files a machine would lack if it had only what the first
command installs: the files of the installed packages that the full set-up
brings in (the named packages and what they depend on) and that neither the
first command's packages nor a minimal Debian system (the essential,
required and important packages) need, one path a line, under /usr.

    files_beyond_first_command.py RUN_LIST FULL_LIST

Each list holds package names, one a line. A dependency with alternatives
counts every installed alternative as needed, so a file stays whenever any
reading of the dependencies keeps it."""

import os
import re
import sys

STATUS = "/var/lib/dpkg/status"
INFO = "/var/lib/dpkg/info"


def read_installed():
    packages = {}
    with open(STATUS, encoding="utf-8", errors="replace") as status:
        for stanza in status.read().split("\n\n"):
            fields, key = {}, None
            for line in stanza.splitlines():
                if line[:1] in (" ", "\t") and key:
                    fields[key] += " " + line.strip()
                elif ":" in line:
                    key, _, value = line.partition(":")
                    fields[key] = value.strip()
            if "install ok installed" in fields.get("Status", "") and "Package" in fields:
                name = fields["Package"]
                entry = packages.setdefault(name, {"fields": [], "arches": set()})
                entry["fields"].append(fields)
                entry["arches"].add(fields.get("Architecture", ""))
    return packages


def bare(name):
    return re.sub(r"\s*\(.*?\)|\s*\[.*?\]|\s*<.*?>", "", name).strip().split(":")[0]


def closure(roots, packages, providers):
    seen, todo = set(), [r for r in roots if r in packages]
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for fields in packages[name]["fields"]:
            for relation in ("Pre-Depends", "Depends"):
                for group in filter(None, fields.get(relation, "").split(",")):
                    for alternative in group.split("|"):
                        target = bare(alternative)
                        todo.extend(t for t in [target] + providers.get(target, []) if t in packages)
    return seen


def main():
    run_list, full_list = (open(path).read().split() for path in sys.argv[1:3])
    packages = read_installed()
    providers = {}
    for name, entry in packages.items():
        for fields in entry["fields"]:
            for provided in filter(None, fields.get("Provides", "").split(",")):
                providers.setdefault(bare(provided), []).append(name)
    base = [
        name
        for name, entry in packages.items()
        if any(f.get("Essential") == "yes" or f.get("Priority") in ("required", "important") for f in entry["fields"])
    ]
    kept = closure(run_list + base, packages, providers)
    beyond = closure(full_list, packages, providers) - kept

    def on_disk(path):
        # /bin, /lib and the like are links into /usr on a merged system.
        return os.path.join(os.path.realpath(os.path.dirname(path)), os.path.basename(path))

    def listed_files(name):
        for arch in packages[name]["arches"] | {""}:
            for list_name in (f"{name}:{arch}.list", f"{name}.list"):
                path = os.path.join(INFO, list_name)
                if os.path.exists(path):
                    with open(path, encoding="utf-8", errors="surrogateescape") as listing:
                        return {on_disk(line.rstrip("\n")) for line in listing if line.strip()}
        return set()

    # A file that any other installed package also lists stays.
    staying = set()
    for name in packages:
        if name not in beyond:
            staying |= listed_files(name)
    removed = set()
    for name in beyond:
        for path in listed_files(name) - staying:
            if path.startswith("/usr/") and (os.path.islink(path) or os.path.isfile(path)):
                removed.add(path)
    for path in sorted(removed):
        sys.stdout.write(path + "\n")
    sys.stderr.write(f"{len(beyond)} packages beyond the first command: {' '.join(sorted(beyond))}\n")


main()
