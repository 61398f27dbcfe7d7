#!/usr/bin/env python3
"""Makes the seed corpus of the fuzz targets (tests/fuzz/corpus/NAME/) from
the test fixtures and the bundled examples. Run it again after changing
either; the unit tests replay every seed."""
import pathlib
import struct

root = pathlib.Path(__file__).resolve().parent.parent
corpus = root / "tests" / "fuzz" / "corpus"
examples = {"floor-slab": 0, "panel-joint": 0, "wall-corner": 1, "corner-panel-joint": 1}


def write(target, name, data):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


def field_bytes(varnfld):
    """The plain_run field encoding of a field file: code + 99 per cell, then
    the temperatures as 16-bit little-endian tenths."""
    lines = varnfld.decode("ascii").splitlines()
    codes, tenths = [], []
    for line in lines[2:22]:
        codes += [int(line[4 + 3 * i:7 + 3 * i]) for i in range(20)]
    for line in lines[23:43]:
        tenths += [round(float(line[1 + 6 * i:7 + 6 * i]) * 10) for i in range(20)]
    return bytes(c + 99 for c in codes) + b"".join(struct.pack("<h", t) for t in tenths)


fixtures = root / "tests" / "data"
mixed = (fixtures / "fieldfile" / "mixed.fld").read_bytes()
write("field_file", "mixed", mixed)
write("field_file", "mixed-crlf", mixed.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n"))
write("field_file", "mixed-42-lines", b"".join(mixed.splitlines(keepends=True)[:42]))
write("field_file", "corner", (fixtures / "fields" / "corner" / "VARNFLD").read_bytes())
write("field_file", "empty", b"")
for name in examples:
    write("field_file", name, (root / "examples" / name / "VARNFLD").read_bytes())

answers = {
    "zero": b"0\n", "blank-lines-first": b"\n \n\t\n7\n", "first-value": b" -5,3\n",
    "comma": b",\n", "slash": b"/5\n", "not-an-integer": b"1.5\n", "too-large": b"2147483648\n",
    "plus-crlf": b"+12\r\n", "cyrillic": "Й1\n".encode(), "dialogue": b"1\n1\n0\n0\n",
    "no-line-end": b"42", "long-line": b" " * 130 + b"9\n3\n", "long-zeros": b"0" * 130 + b"1\n",
    "long-out-of-range": b"-" + b"0" * 100 + b"2147483649\n",
    "int-min": b"-2147483648\n", "int-max": b"+2147483647 1\n",
    "malformed-utf8": b"\xed\xa0\x80\xf4\x90\x80\x80\x80\xe2\x82 5\n",
}
for name, data in answers.items():
    write("plain_answers", name, data)

keys = {
    "zero": b"\x00" + b"0\r", "erase": b"\x03" + b"12\x7f\x7f7\r", "cursor-key": b"\x01" + b"\x1b[A1\r\n",
    "ctrl-c": b"\x00" + b"\x03", "ctrl-d": b"\x05" + b"\x04", "cyrillic": b"\xff" + "Й\r".encode(),
    "function-key": b"\x02" + b"1\x1bOP\r0\r", "suspend-redraw": b"\x00" + b"5\x1a\x0c\r",
    "split-utf8": b"\x00" + "ж7\r".encode(), "long-erased": b"\x10" + b" " * 140 + b"12" + b"9" * 20 + b"\x7f" * 20 + b"\r", "malformed-utf8": b"\x00" + b"\xc0\xb1\xed\xa0\x80\xe2\x82 5\r",
}
for name, data in keys.items():
    write("terminal_answers", name, data)

words = {
    "none": [], "plain": ["--display=plain"], "display-apart": ["--display", "window"],
    "trace-link": ["--trace=link"], "trace-hard": ["--trace", "hard"], "trace-field": ["--trace", "./VARNFLD"],
    "trace-other": ["--trace=run.trace", "--dump-field"], "snapshots-linked": ["--snapshot-dir=shots"],
    "snapshots-empty": ["--snapshot-dir", "empty"], "group": ["-ab"], "unknown": ["--bogus=1"],
    "escape": ["--display=\x1b[2J"], "help": ["--help"], "version": ["--version"],
    "value-refused": ["--help=me"], "missing-value": ["--trace"], "no-such-folder": ["examples"],
    "folder-without-field": ["--trace=VARNFLD", "empty"], "folder-here": ["--trace", "VARNFLD", "."],
    "folder-as-field-file": ["./VARNFLD", "--trace=hard"], "folder-of-snapshots": ["shots", "--snapshot-dir=."],
    "unmade-trace": ["unmade", "--trace=unmade/VARNFLD"], "unmade-trace-link": ["--trace", "unmade/link", "unmade"],
    "unmade-snapshots": ["--snapshot-dir=unmade/shots", "unmade"],
}
for name, args in words.items():
    write("command_line", name, b"\x00".join(a.encode() for a in args))

for name, problem_type in examples.items():
    field = field_bytes((root / "examples" / name / "VARNFLD").read_bytes())
    write("plain_run", name, b"\n\n%d\n0\n\n\x00" % problem_type + field)
slab = field_bytes((root / "examples" / "floor-slab" / "VARNFLD").read_bytes())
write("plain_run", "dialogue-twice", b"\n\n1\n1\n\n0\n0\n\n\x00" + slab)
write("plain_run", "bad-answer", b"\n\nx\n\x00" + slab)
write("plain_run", "zero-field", b"\n\n0\n0\n\n")

# The calculation program's descriptions: every example, the grid-form
# fixtures, and what hostile or careless writers make of them.
for folder in sorted((root / "examples").iterdir()):
    if (folder / "detail.txt").is_file():
        write("heatsolver_description", folder.name, (folder / "detail.txt").read_bytes())
for folder in sorted((root / "heatsolver" / "tests" / "data" / "grid-form").iterdir()):
    write("heatsolver_description", "grid-" + folder.name, (folder / "detail.txt").read_bytes())
case2 = (root / "examples" / "iso10211-case2" / "detail.txt").read_bytes()
descriptions = {
    "bom-crlf": b"\xef\xbb\xbf" + case2.replace(b"\n", b"\r\n"),
    "cyrillic-letter": case2.replace(b"material wood", "material wооd".encode()),
    "minus-sign": case2.replace(b"rect outside     0 -8", "rect outside     0 −8".encode()),
    "plus-and-overflow": case2.replace(b"environment inside   20", b"environment inside   +20").replace(
        b"0.06", b"1e999"),
    "escape-in-title": case2.replace(b"title EN", b"title \x1b[31mEN"),
    "turned-window": case2.replace(b"window 0 -8 80 72", b"window 0 -8 80 72 turn 90 mirror"),
    "boundaries": b"title b\nmaterial a 1\nenvironment w 20 0\nenvironment c 0 0.1\nrect a 0 0 100 50\n"
                  b"boundary top w\nboundary left 10 40 c\nboundary bottom c\nflanking right 50\npoint p 50 25\n"
                  b"mesh 2 1.3 20\n",
    "unpainted": b"title u\nmaterial a 1\nenvironment e 0 0.1\nrect a 0 0 10 10\nrect e 20 0 30 10\n",
}
for name, data in descriptions.items():
    write("heatsolver_description", name, data)
