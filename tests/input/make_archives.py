#!/usr/bin/env python3
"""Writes the archives the input tests read, into the folder given.

The three logs are the sample log cut at message headers, so that no piece
but the last ends on a header line and the pieces merged give the report
of the whole. Every archive holds them under names that sort otherwise than
the archive's own order, with Shift-JIS names where the format allows.

LZH is written by this script itself: stored (-lh0-) members need no
compressor, and -lh5- members are one block of literals under static
Huffman codes (no matches), the plainest stream that any -lh5- reader must
take.
"""
import bz2
import gzip
import io
import lzma
import os
import re
import struct
import sys
import tarfile
import time
import zipfile

HEADER = re.compile(rb"^(\d{3}/\d{3}   |\d{5}/\d{5} )")


def pieces(sample):
    lines = sample.splitlines(keepends=True)
    starts = [i for i, line in enumerate(lines) if HEADER.match(line)]
    cut1, cut2 = starts[len(starts) // 3], starts[2 * len(starts) // 3]
    return [b"".join(lines[:cut1]), b"".join(lines[cut1:cut2]), b"".join(lines[cut2:])]


def crc16(data, crc=0):
    """CRC-16/ARC, as LHA headers and members use it."""
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


class Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def put(self, value, width):
        for i in range(width - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                self.acc = self.count = 0

    def bytes(self):
        if self.count:
            return bytes(self.out) + bytes([self.acc << (8 - self.count)])
        return bytes(self.out)


def huffman_lengths(freq):
    """Code lengths of a Huffman code for the symbols with a count; a lone
    symbol gets a partner, so that the code is always complete."""
    import heapq
    used = [i for i, f in enumerate(freq) if f]
    if len(used) == 1:
        used.append(0 if used[0] else 1)
    heap = [(freq[i] or 1, i, [i]) for i in used]
    heapq.heapify(heap)
    lengths = [0] * len(freq)
    while len(heap) > 1:
        fa, ia, a = heapq.heappop(heap)
        fb, ib, b = heapq.heappop(heap)
        for i in a + b:
            lengths[i] += 1
        heapq.heappush(heap, (fa + fb, min(ia, ib), a + b))
    assert max(lengths) <= 16
    return lengths


def canonical(lengths):
    """Codes by length, then by symbol, as LHA's tables assign them."""
    codes, code = {}, 0
    for length in range(1, 17):
        for symbol, l in enumerate(lengths):
            if l == length:
                codes[symbol] = (code, length)
                code += 1
        code <<= 1
    return codes


def lh5(data):
    """-lh5-: one block of literals under static Huffman codes; no matches,
    so the offset table is any complete code (two symbols of one bit)."""
    assert 0 < len(data) < 1 << 16, "one block holds fewer than 65536 codes"
    bits = Bits()
    literal_lengths = huffman_lengths([data.count(b) for b in range(256)])
    n = max(i for i, l in enumerate(literal_lengths) if l) + 1
    literal_lengths = literal_lengths[:n]
    # The literal lengths are sent coded: 0 as symbol 0, a length L as L + 2.
    sent = [0 if l == 0 else l + 2 for l in literal_lengths]
    temp_lengths = huffman_lengths([sent.count(t) for t in range(19)])
    nt = max(i for i, l in enumerate(temp_lengths) if l) + 1
    temp_codes = canonical(temp_lengths[:nt])
    literal_codes = canonical(literal_lengths)
    bits.put(len(data), 16)
    bits.put(nt, 5)
    for i, length in enumerate(temp_lengths[:nt]):
        if length < 7:
            bits.put(length, 3)
        else:
            bits.put(7, 3)
            bits.put((1 << (length - 7)) - 1 << 1, length - 6)
        if i == 2:
            bits.put(0, 2)  # no run of zero lengths after the third
    bits.put(n, 9)
    for t in sent:
        code, length = temp_codes[t]
        bits.put(code, length)
    bits.put(2, 4)      # offset table: two symbols ...
    bits.put(1, 3)      # ... of one bit each
    bits.put(1, 3)
    for byte in data:
        code, length = literal_codes[byte]
        bits.put(code, length)
    return bits.bytes()


def lzh_member(level, name, data, method=b"-lh0-", packed=None):
    """One member, header level 0 or 2; `name` in bytes, "/" between folders."""
    packed = data if packed is None else packed
    crc = crc16(data)
    if level == 0:
        rest = (method + struct.pack("<IIIBBB", len(packed), len(data), 0x2A210000, 0x20, 0,
                                     len(name)) + name + struct.pack("<H", crc))
        return bytes([len(rest), sum(rest) & 0xFF]) + rest + packed
    folder, _, leaf = name.rpartition(b"/")
    extensions = [b"\x00\x00\x00", b"\x01" + leaf]
    if folder:
        extensions.append(b"\x02" + folder.replace(b"/", b"\xff") + b"\xff")
    body = b"".join(ext + struct.pack("<H", len(extensions[i + 1]) + 2 if i + 1 < len(extensions) else 0)
                    for i, ext in enumerate(extensions))
    size = 26 + len(body)
    if size % 256 == 0:
        body += b"\x00"
        size += 1
    head = (struct.pack("<H", size) + method + struct.pack("<IIIBBHB", len(packed), len(data),
                                                         int(time.mktime((1998, 2, 1, 0, 0, 0, 0, 0, -1))),
                                                         0x20, 2, crc, ord("U"))
            + struct.pack("<H", len(extensions[0]) + 2) + body)
    header_crc = crc16(head)
    head = head[:26] + b"\x00" + struct.pack("<H", header_crc) + head[29:]
    return head + packed


def lzh(level, members, method=b"-lh0-"):
    out = b""
    for name, data in members:
        packed = lh5(data) if method == b"-lh5-" else data
        out += lzh_member(level, name, data, method, packed)
    return out + b"\x00"


def sjis_zip(members, compression=zipfile.ZIP_DEFLATED):
    """A ZIP whose names are Shift-JIS bytes without the UTF-8 flag, as the
    Japanese Windows tools wrote them: zipfile writes such names only as
    UTF-8, so each is written as a stand-in of its length, then replaced."""
    buffer = io.BytesIO()
    stand_ins = []
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for i, (name, data) in enumerate(members):
            stand_in = ("%0*d" % (len(name), i)).encode()
            stand_ins.append((stand_in, name))
            archive.writestr(stand_in.decode(), data)
    out = buffer.getvalue()
    for stand_in, name in stand_ins:
        assert out.count(stand_in) == 2
        out = out.replace(stand_in, name)
    return out


def utf8_zip(members, compression=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", compression) as archive:
        for name, data in members:
            archive.writestr(name, data)
    return buffer.getvalue()


def tar(members, mode):
    """Members are (name, data); data None is a folder."""
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode=mode, format=tarfile.GNU_FORMAT,
                      encoding="cp932") as archive:
        for name, data in members:
            info = tarfile.TarInfo(name)
            info.mtime = 886291200
            if data is None:
                info.type = tarfile.DIRTYPE
                archive.addfile(info)
                continue
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))
    return buffer.getvalue()


def flip(data, at):
    """The bytes with the one at `at` (from the end when negative) changed."""
    out = bytearray(data)
    out[at] ^= 0x55
    return bytes(out)


def in_orders(members, seed):
    """The members in the byte order of their names, reversed, and shuffled."""
    import random
    by_name = sorted(members, key=lambda m: m[0])
    shuffled = list(by_name)
    random.Random(seed).shuffle(shuffled)
    return {"name": by_name, "reversed": by_name[::-1], "shuffled": shuffled}


def write_orders(out, p1, p2, p3):
    """order/ORDER.{tar,tar.gz,zip,lzh}: one set of members stored in the
    order of their names, reversed and shuffled; a nested LZH stored the same
    way; an empty member, a folder and a hidden member among them."""
    month = "月".encode("cp932")
    for order in ("name", "reversed", "shuffled"):
        inner = in_orders([(b"a.log", p2), (b"0.log", p3)], 2)[order]
        members = in_orders([(b"1997/12" + month + b".log", p1), (b"1997/b.log", p2),
                             (b"1998/01" + month + b".log", p3), (b"1998/empty.log", b""),
                             (b".hidden/x.log", p1), (b"1999.lzh", lzh(2, inner))], 3)[order]
        names = [(n.decode("cp932"), d) for n, d in members]
        write(f"{out}/order/{order}.tar", tar([("1997", None)] + names, "w"))
        write(f"{out}/order/{order}.tar.gz", tar(names + [("1998", None)], "w:gz"))
        write(f"{out}/order/{order}.zip", utf8_zip(names))
        write(f"{out}/order/{order}.lzh", lzh(2, members))


def write_damaged(out, sample, p1, p2, big):
    """bad/: compressed streams and archives damaged where only a check
    can tell, each holding logs that read whole. The tars are longer than
    what is looked at to tell what they are, so that the check comes after
    their members are read."""
    two = [("a.log", p1), ("b.log", p2), ("big.log", big)]
    # gzip's trailer: CRC-32, then the length, each 4 bytes.
    write(f"{out}/bad/crc.tar.gz", flip(tar(two, "w:gz"), -8))
    write(f"{out}/bad/crc.log.gz", flip(gzip.compress(sample, mtime=0), -8))
    write(f"{out}/bad/length.log.gz", flip(gzip.compress(sample, mtime=0), -1))
    whole = gzip.compress(sample, mtime=0)
    write(f"{out}/bad/cut.log.gz", whole[: len(whole) - 20])
    # bzip2: the first block's CRC follows "BZh9" and the block's magic; the
    # tar's end lies inside the block, before it is checked.
    write(f"{out}/bad/crc.tar.bz2", flip(bz2.compress(tar(two, "w")), 10))
    write(f"{out}/bad/garbage.tar.bz2", bz2.compress(tar(two, "w")) + b"garbage after the end")
    # xz with a CRC-32 check: the check, the data's CRC-32, is found by value.
    import zlib
    packed = lzma.compress(sample, check=lzma.CHECK_CRC32)
    check = struct.pack("<I", zlib.crc32(sample))
    assert packed.count(check) == 1
    write(f"{out}/bad/check.log.xz", flip(packed, packed.index(check)))
    packed = lzma.compress(tar(two, "w"), check=lzma.CHECK_CRC32)
    check = struct.pack("<I", zlib.crc32(tar(two, "w")))
    write(f"{out}/bad/check.tar.xz", flip(packed, packed.index(check)))
    # Members whose own check fails: a stored ZIP member's byte, a stored
    # LZH member's byte (its CRC-16 then fails).
    stored = utf8_zip(two, zipfile.ZIP_STORED)
    write(f"{out}/bad/crc.zip", flip(stored, stored.index(p2[:40]) + 20))
    lzh_bytes = lzh(0, [(b"a.log", p1), (b"b.log", p2)])
    # Many members stored against the order of their names.
    many = [("m%03d.log" % i, p1) for i in range(200)][::-1]
    write(f"{out}/many/reversed.tar", tar(many, "w"))
    write(f"{out}/many/reversed.tar.gz", tar(many, "w:gz"))
    write(f"{out}/many/reversed.zip", utf8_zip(many))
    write(f"{out}/many/reversed.lzh", lzh(2, [(n.encode(), d) for n, d in many]))
    write(f"{out}/bad/crc.lzh", flip(lzh_bytes, lzh_bytes.index(p2[:40]) + 20))
    # Two gzip members one after the other read as one log; zero bytes
    # after a stream are padding; lzma has no signature but its header.
    half = len(sample) // 2
    write(f"{out}/two-members.log.gz", gzip.compress(sample[:half], mtime=0)
          + gzip.compress(sample[half:], mtime=0))
    write(f"{out}/padded.log.gz", gzip.compress(sample, mtime=0) + bytes(512))
    write(f"{out}/sample.log.lzma", lzma.compress(sample, format=lzma.FORMAT_ALONE))


def seven_zip_number(n):
    """A 7z header number: one byte up to 127 is all this writer needs."""
    assert n < 0x80
    return bytes([n])


def seven_zip_header_encrypted():
    """A 7z whose list of members is itself encrypted (7z a -p -mhe=on): its
    header is an encoded header whose one coder is AES-256, so that no
    member can be named without the password. The packed bytes are never
    decrypted: a reader stops at the coder."""
    import zlib
    n = seven_zip_number
    packed = bytes(range(32))
    aes = b"\x06\xf1\x07\x01"
    properties = b"\x00\x00"
    folder = n(1) + bytes([0x20 | len(aes)]) + aes + n(len(properties)) + properties
    header = (b"\x17"                                                  # encoded header
              + b"\x06" + n(0) + n(1) + b"\x09" + n(len(packed)) + b"\x00"  # pack info
              + b"\x07\x0b" + n(1) + b"\x00" + folder + b"\x0c" + n(40) + b"\x00"  # one folder
              + b"\x08\x00" + b"\x00")                                # substreams, end
    start = struct.pack("<QQI", len(packed), len(header), zlib.crc32(header))
    return b"7z\xbc\xaf\x27\x1c\x00\x04" + struct.pack("<I", zlib.crc32(start)) + start + packed + header


def write_damage_said(out, sample, p1, p2):
    """bad/: damage in the first bytes of a stream named for its compression,
    a ZIP whose local header names a member otherwise than its central
    directory, a 7z encrypted as a whole."""
    packed = bytearray(bz2.compress(tar([("a.log", p1)], "w")))
    assert packed[4:10] == b"1AY&SY"
    packed[4] ^= 0x55  # the first block's magic
    write(f"{out}/bad/magic.tar.bz2", bytes(packed))
    packed = bytearray(gzip.compress(sample, mtime=0))
    packed[2] = 9  # a compression method gzip has not
    write(f"{out}/bad/method.log.gz", bytes(packed))
    names = bytearray(utf8_zip([("a.log", p1), ("c.log", p2)]))
    local = names.index(b"PK\x03\x04")
    assert names[local + 30:local + 35] == b"a.log"
    names[local + 30:local + 35] = b"b.log"
    write(f"{out}/bad/names.zip", bytes(names))
    write(f"{out}/bad/encrypted.7z", seven_zip_header_encrypted())


def write_folders(out, p1):
    """Folders with files that are no logs, and bytes that only look like
    the start of an archive or a stream."""
    write(f"{out}/notes/readme.md", b"no log here\n")
    write(f"{out}/papers/0/readme.md", b"")
    for name in ("a b.doc", "b.doc", "c.doc", "d.doc", ".hidden"):
        write(f"{out}/papers/{name}", b"no log here\n")
    zeros = bytes(512) + p1
    write(f"{out}/sniff/zeros.log", zeros)
    write(f"{out}/sniff/zeros.dat", zeros)
    write(f"{out}/sniff/zeros.log.gz", gzip.compress(zeros, mtime=0))
    write(f"{out}/sniff/empty.tar", bytes(10240))
    write(f"{out}/sniff/empty.tar.gz", gzip.compress(bytes(10240), mtime=0))
    write(f"{out}/sniff/bzh.log", b"BZh9 " + p1)


def write_names(out, p1):
    """names/: many empty members with long names, and a name too long."""
    write(f"{out}/names/empty-members.tar.gz",
          tar([("%05d" % i + "n" * 3995, b"") for i in range(10000)] + [("a.log", p1)], "w:gz"))
    write(f"{out}/names/too-long.tar", tar([("n" * 4093 + ".log", p1), ("a.log", p1)], "w"))
    write(f"{out}/names/longest.tar", tar([("n" * 4092 + ".log", p1)], "w"))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    sample_path, out = sys.argv[1], sys.argv[2]
    with open(sample_path, "rb") as f:
        sample = f.read()
    p1, p2, p3 = pieces(sample)
    month = "月".encode("cp932")
    for i, piece in enumerate([p1, p2, p3], 1):
        write(f"{out}/pieces/{i}.log", piece)

    # A folder: files in no particular order, with others passed over.
    write(f"{out}/tree/1998/01.LOG", p3)
    write(f"{out}/tree/1997/b.txt", p2)
    write(f"{out}/tree/1997/12{chr(0x6708)}.log", p1)
    write(f"{out}/tree/.hidden.log", b"hidden")
    write(f"{out}/tree/.git/x.log", b"hidden")
    write(f"{out}/tree/notes.doc", b"no log")
    os.makedirs(f"{out}/empty", exist_ok=True)

    # Archives whose members sort otherwise than they are stored.
    named = [(b"1998/01" + month + b".log", p3), (b"1997/12" + month + b".log", p1),
             (b"1997/b.log", p2)]
    write(f"{out}/sjis.zip", sjis_zip(named))
    write(f"{out}/utf8.zip", utf8_zip([(n.decode("cp932"), d) for n, d in named]))
    flat = [(b"c" + month + b".log", p3), (b"12" + month + b".log", p1), (b"b.log", p2)]
    write(f"{out}/level0.lzh", lzh(0, flat))
    write(f"{out}/level2.lzh", lzh(2, named))
    write(f"{out}/lh5.lzh", lzh(2, named, b"-lh5-"))
    tar_named = [(n.decode("cp932"), d) for n, d in named]
    write(f"{out}/forum.tar.gz", tar(tar_named, "w:gz"))
    write(f"{out}/forum.tar.xz", tar(tar_named, "w:xz"))
    # LZH files of each year inside a ZIP.
    write(f"{out}/years.zip", sjis_zip([
        (b"1998.lzh", lzh(0, [(b"01" + month + b".log", p3)])),
        (b"1997.lzh", lzh(2, [(b"b.log", p2), (b"12" + month + b".log", p1)])),
    ], zipfile.ZIP_STORED))
    # A log compressed on its own.
    write(f"{out}/sample.log.gz", gzip.compress(sample, mtime=0))
    write(f"{out}/sample.log.bz2", bz2.compress(sample))
    write(f"{out}/sample.log.xz", lzma.compress(sample))

    # Compressed past what the first bytes show: a bzip2 block gives no byte
    # until it is whole, and this one is larger than a member's first bytes.
    import random
    noise = random.Random(1997)
    big = p1 + b"".join(bytes(noise.choice(b"abcdefghijklmnopqrstuvwxyz0123456789 ") for _ in range(70))
                         + b"\r\n" for _ in range(4000))
    write(f"{out}/pieces/big.log", big)
    write(f"{out}/big.log.bz2", bz2.compress(big))
    big_tar = tar([("big.log", big), ("one.log", p1.decode("cp932").encode("cp932"))], "w:bz2")
    write(f"{out}/big.tar.bz2", big_tar)
    write(f"{out}/bigs.zip", utf8_zip([("big.tar.bz2", big_tar), ("big.log.bz2", bz2.compress(big))],
                                          zipfile.ZIP_STORED))

    # Archives that are wrong in one way each.
    whole = sjis_zip(named)
    write(f"{out}/cut.zip", whole[: len(whole) // 2])
    encrypted = bytearray(utf8_zip([("a.log", p1), ("b.log", p2)]))
    for at in [m.start() for m in re.finditer(rb"PK\x03\x04|PK\x01\x02", bytes(encrypted))]:
        if encrypted[at + 30 if encrypted[at + 2] == 3 else at + 46:].startswith(b"b.log"):
            flag = at + 6 if encrypted[at + 2] == 3 else at + 8
            encrypted[flag] |= 1
    write(f"{out}/encrypted.zip", bytes(encrypted))
    write(f"{out}/lh1.lzh", lzh_member(0, b"a.log", p1) + lzh_member(0, b"old.log", p2, b"-lh1-", b"\x00" * 64)
          + b"\x00")
    write(f"{out}/empty.zip", utf8_zip([]))
    nested = utf8_zip([("in.log", p1)])
    for depth in range(4):
        nested = utf8_zip([(f"level{depth}.zip", nested)])
    write(f"{out}/deep.zip", nested)
    write(f"{out}/junk.zip", utf8_zip([("readme.doc", b"no messages here\n"), ("a.log", p1)]))

    write_orders(out, p1, p2, p3)
    write_damaged(out, sample, p1, p2, big)
    write_damage_said(out, sample, p1, p2)
    write_folders(out, p1)
    write_names(out, p1)


if __name__ == "__main__":
    main()
