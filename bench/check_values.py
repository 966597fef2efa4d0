#!/usr/bin/env python3
"""Reads one program's text output of a LOGHEAD table on stdin and prints
`records=N crc32=XXXXXXXX weight=W`: the CRC-32 of every record's values in one
canonical form (fields joined by '|', C without trailing blanks, N with the field's
decimals, D as YYYYMMDD, L as T/F), the form bench_table_scan checksums the engine's
decoded values in, and the exact sum of WEIGHT (in decimal, as the texts give it).

Usage: check_values.py TABLE.DBF kovadb|dbview|ogr < output
"""
import csv
import decimal
import io
import sys
import zlib


def fields_of(dbf):
    with open(dbf, "rb") as f:
        head = f.read(32)
        header_len = head[8] | head[9] << 8
        rest = f.read(header_len - 32)
    out = []
    for at in range(0, len(rest) - 31, 32):
        d = rest[at:at + 32]
        if d[0] == 0x0D:
            break
        name = d[:11].split(b"\0", 1)[0].decode("latin-1")
        out.append((name, d[11:12].decode("latin-1"), d[16], d[17]))
    return out


def canonical(fields, values):
    cells = []
    for (_, kind, _, dec), v in zip(fields, values):
        if kind == "N":
            v = v.strip()
            cells.append("%.*f" % (dec, float(v)) if v else "")
        elif kind == "D":
            cells.append("".join(c for c in v if c.isdigit()))
        elif kind == "L":
            cells.append("T" if v.strip()[:1] in ("T", "t", "Y", "y") else "F")
        else:
            cells.append(v.rstrip(" "))
    return ("|".join(cells) + "\n").encode("latin-1")


def rows(fields, form, stream):
    if form == "dbview":
        # Every field at its width, each followed by ':'.
        for line in stream:
            line = line.rstrip("\r\n")
            if not line:
                continue
            values, at = [], 0
            for _, _, length, _ in fields:
                values.append(line[at:at + length])
                at += length + 1
            yield values
        return
    reader = csv.reader(stream)
    next(reader, None)  # the names
    for row in reader:
        yield row[:len(fields)]


def main():
    dbf, form = sys.argv[1], sys.argv[2]
    fields = fields_of(dbf)
    stream = io.TextIOWrapper(sys.stdin.buffer, encoding="latin-1", newline="")
    names = [name for name, _, _, _ in fields]
    weight_at = names.index("WEIGHT") if "WEIGHT" in names else -1
    crc, n, weight = 0, 0, decimal.Decimal(0)
    for values in rows(fields, form, stream):
        crc = zlib.crc32(canonical(fields, values), crc)
        if weight_at >= 0 and values[weight_at].strip():
            weight += decimal.Decimal(values[weight_at].strip())
        n += 1
    print(f"records={n} crc32={crc:08x} weight={weight}")


if __name__ == "__main__":
    main()
