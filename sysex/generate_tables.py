#!/usr/bin/env python3
"""generate_tables.py PATTERNS MANUFACTURERS OUT

Turns the two tables of this folder into C++ (OUT, a .cpp file), checking
every row on the way: a row that does not parse stops the build with its
line number. Run by the build on the build machine; the program reads no
file when it names a SysEx.

sysex_patterns.tsv: pattern, name, family, decode, value, checksum,
gm_audit_class, sources. Patterns are matched in the table's order, the
first match winning; the generated index lists, for each status byte and
second byte, the rows that can match in that order.

manufacturer_ids.tsv: id, id_bytes, name, group, note, source.
"""
import re
import sys

STATUS_KEYS = {0xF0: 0, 0xF7: 1}
NO_SECOND_BYTE = 256
BUCKETS_PER_STATUS = 257
CHECKSUMS = {"": "SysExChecksum::None", "roland": "SysExChecksum::Roland",
             "yamaha": "SysExChecksum::Yamaha"}

PLACEHOLDER = re.compile(r"\{([^{}]*)\}")
NUMBER = re.compile(r"^(\d+)(&F)?([+-]\d+)?$")
ENUM = re.compile(r"^(\d+)(?: (\d+))?: (.+)$")


class TableError(Exception):
    pass


def cpp_string(text):
    """A C++ string literal; bytes outside printable ASCII as octal escapes."""
    out = ['"']
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append("\\%03o" % byte)
    out.append('"')
    return "".join(out)


def parse_token(token):
    """(value, mask) of one pattern token; None for `..`."""
    if token == "..":
        return None
    if token in ("??", "cs"):
        return (0, 0)
    if not re.fullmatch(r"[0-9A-F?]{2}", token):
        raise TableError(f"bad pattern token {token!r}")
    high, low = token
    value = mask = 0
    if high != "?":
        value |= int(high, 16) << 4
        mask |= 0xF0
    if low != "?":
        value |= int(low, 16)
        mask |= 0x0F
    return (value, mask)


def check_value(template, fixed):
    """Checks a value template against the pattern's fixed bytes."""
    def byte_index(text):
        index = int(text)
        if index >= fixed:
            raise TableError(f"value reads byte {index}, past the pattern's fixed bytes")
        return index

    for match in PLACEHOLDER.finditer(template):
        body = match.group(1)
        if m := NUMBER.match(body):
            byte_index(m.group(1))
        elif body.startswith("text "):
            if not body[5:].isdigit():
                raise TableError(f"bad text placeholder {{{body}}}")
        elif body.startswith("part ") or body.startswith("map "):
            byte_index(body.split(" ", 1)[1])
        elif m := ENUM.match(body):
            byte_index(m.group(1))
            width = 1
            if m.group(2):
                byte_index(m.group(2))
                width = 2
            for choice in m.group(3).split("|"):
                key, sep, text = choice.partition("=")
                if not sep or not text or not re.fullmatch(r"[0-7][0-9A-F]( [0-7][0-9A-F])?", key) \
                        or len(key.split()) != width:
                    raise TableError(f"bad choice {choice!r} in {body!r}")
        else:
            raise TableError(f"bad value placeholder {{{body}}}")
    rest = PLACEHOLDER.sub("", template)
    if "{" in rest or "}" in rest:
        raise TableError(f"unbalanced braces in value {template!r}")


def read_tsv(path, columns):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    header = lines[0].split("\t")
    if header != columns:
        raise SystemExit(f"{path}:1: the columns must be {columns}, not {header}")
    for number, line in enumerate(lines[1:], start=2):
        if line == "":
            continue
        fields = line.split("\t")
        if len(fields) != len(columns):
            raise SystemExit(f"{path}:{number}: {len(fields)} fields, not {len(columns)}")
        yield number, dict(zip(columns, fields))


def patterns(path):
    columns = ["pattern", "name", "family", "decode", "value", "checksum", "gm_audit_class",
               "sources"]
    rows = []
    for number, row in read_tsv(path, columns):
        try:
            tokens = row["pattern"].split(" ")
            parsed = [parse_token(t) for t in tokens]
            if None in parsed[:-1]:
                raise TableError("`..` may only end a pattern")
            is_open = parsed[-1] is None
            fixed = [p for p in parsed if p is not None]
            if not fixed or fixed[0][1] != 0xFF or fixed[0][0] not in STATUS_KEYS:
                raise TableError("a pattern starts with F0 or F7")
            if not row["name"] or not row["sources"]:
                raise TableError("every row has a name and a source")
            if row["checksum"] not in CHECKSUMS:
                raise TableError(f"unknown checksum kind {row['checksum']!r}")
            check_value(row["value"], len(fixed))
        except TableError as e:
            raise SystemExit(f"{path}:{number}: {e}")
        rows.append((fixed, is_open, row, number))
    check_reachable(path, rows)
    return rows


def covers(earlier, later):
    """Whether every message the later row matches is matched by the earlier."""
    (fixed_a, open_a, _, _), (fixed_b, open_b, _, _) = earlier, later
    if open_a:
        if len(fixed_b) < len(fixed_a):
            return False
    elif open_b or len(fixed_b) != len(fixed_a):
        return False
    return all(mask_a & ~mask_b == 0 and value_b & mask_a == value_a
               for (value_a, mask_a), (value_b, mask_b) in zip(fixed_a, fixed_b))


def check_reachable(path, rows):
    """The first match wins: a row behind a row that takes all its messages is never used."""
    for j, later in enumerate(rows):
        for i in range(j):
            if covers(rows[i], later):
                raise SystemExit(f"{path}:{later[3]}: never matches: row {rows[i][3]} "
                                 f"({rows[i][2]['pattern']}) takes all its messages first")


def buckets(rows):
    """For each (status, second byte or none), the rows that can match it."""
    table = [[] for _ in range(len(STATUS_KEYS) * BUCKETS_PER_STATUS)]
    for index, (fixed, is_open, _, _) in enumerate(rows):
        status = STATUS_KEYS[fixed[0][0]]
        for second in range(BUCKETS_PER_STATUS):
            if second == NO_SECOND_BYTE:
                fits = len(fixed) == 1
            elif len(fixed) >= 2:
                value, mask = fixed[1]
                fits = (second & mask) == value
            else:
                fits = is_open
            if fits:
                table[status * BUCKETS_PER_STATUS + second].append(index)
    return table


def manufacturers(path):
    columns = ["id", "id_bytes", "name", "group", "note", "source"]
    one, three = {}, {}
    for number, row in read_tsv(path, columns):
        name = row["name"].strip()
        if row["id"] == "00":
            continue  # the prefix of three-byte IDs, not a manufacturer
        try:
            ids = [int(b, 16) for b in row["id"].split(" ")]
        except ValueError:
            raise SystemExit(f"{path}:{number}: bad ID {row['id']!r}")
        if not name or not row["source"] or any(b > 0x7F for b in ids):
            raise SystemExit(f"{path}:{number}: an ID of 7-bit bytes with a name and a source")
        if row["id_bytes"] == "1" and len(ids) == 1 and ids[0] != 0:
            target, key = one, ids[0]
        elif row["id_bytes"] == "3" and len(ids) == 3 and ids[0] == 0:
            target, key = three, (ids[1] << 7) | ids[2]
        else:
            raise SystemExit(f"{path}:{number}: id_bytes does not fit the ID {row['id']!r}")
        if key in target:
            raise SystemExit(f"{path}:{number}: ID {row['id']} is listed twice")
        target[key] = name
    return one, three


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    rows = patterns(sys.argv[1])
    one, three = manufacturers(sys.argv[2])
    out = ["// Generated by sysex/generate_tables.py from sysex_patterns.tsv and",
           "// manufacturer_ids.tsv; edit those, not this.",
           '#include "sysex/sysex_table.h"', "", "namespace kelvaro::sysex_table {", "",
           "namespace {", "constexpr PatternByte kBytes[] = {"]
    starts = []
    count = 0
    for fixed, _, _, _ in rows:
        starts.append(count)
        out.append("    " + ", ".join("{0x%02X, 0x%02X}" % p for p in fixed) + ",")
        count += len(fixed)
    out.append("};")
    out.append("constexpr Pattern kPatterns[] = {")
    for (fixed, is_open, row, _), start in zip(rows, starts):
        out.append("    {%d, %d, %s, %s, %s, %s, %s, %s}," % (
            start, len(fixed), "true" if is_open else "false", cpp_string(row["name"]),
            cpp_string(row["value"]), CHECKSUMS[row["checksum"]],
            cpp_string(row["gm_audit_class"]), cpp_string(row["family"])))
    out.append("};")
    table = buckets(rows)
    out.append("constexpr std::uint16_t kBucketRows[] = {")
    starts = [0]
    for bucket in table:
        if bucket:
            out.append("    " + ", ".join(str(i) for i in bucket) + ",")
        starts.append(starts[-1] + len(bucket))
    out.append("};")
    out.append("constexpr std::uint32_t kBucketStarts[] = {")
    for i in range(0, len(starts), 16):
        out.append("    " + ", ".join(str(s) for s in starts[i:i + 16]) + ",")
    out.append("};")
    out.append("constexpr std::string_view kOneByteIds[128] = {")
    for key in range(128):
        out.append("    %s," % (cpp_string(one[key]) if key in one else "{}"))
    out.append("};")
    out.append("constexpr ThreeByteId kThreeByteIds[] = {")
    for key in sorted(three):
        out.append("    {0x%04X, %s}," % (key, cpp_string(three[key])))
    out.append("};")
    out.append("}  // namespace")
    out.append("")
    out.append("const Tables& tables() {")
    out.append("  static constexpr Tables kTables{kBytes, kPatterns, kBucketRows, kBucketStarts,")
    out.append("                                  kOneByteIds, kThreeByteIds};")
    out.append("  return kTables;")
    out.append("}")
    out.append("")
    out.append("}  // namespace kelvaro::sysex_table")
    text = "\n".join(out) + "\n"
    try:
        with open(sys.argv[3], encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(sys.argv[3], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
