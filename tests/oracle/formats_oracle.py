#!/usr/bin/env python3
"""An independent reading of Quelvar's signed formats, written from their byte layout alone.

    formats_oracle.py KEY-OPTIONS make DIR     write vectors made here into DIR
    formats_oracle.py KEY-OPTIONS verify DIR   check vectors the program wrote, byte for byte

KEY-OPTIONS: --fragments F1 F2 F3 F4 --offsets O1..O4 --masks M1..M4
             --result-label TEXT --coop-label TEXT
Both commands use the same layout: manifest.json names each file and what it must hold.
Only the standard library is used, so the check shares no code with the program.
The key is assembled in memory and never printed.
"""

import argparse
import base64
import hashlib
import hmac
import json
import os
import sys
import zlib

SAVE_MAGIC = b"QVSAVE1:"
COOP_MAGIC = b"QVC1:"
SIG_SEP = b" | Sig: "
TAG_HEX_LEN = 16
COOP_TAG_LEN = 8

SAVE_FILE = "save.qvsave"
TAMPERED_FILE = "save_tampered.qvsave"
COOP_FILE = "coop_code.txt"
RESULTS_FILE = "results.txt"
MANIFEST_FILE = "manifest.json"


class Mismatch(Exception):
    pass


def assemble_save_key(fragments, offsets, masks):
    key = bytearray()
    for fragment, offset, mask in zip(fragments, offsets, masks):
        for byte in bytes.fromhex(fragment):
            key.append(((byte ^ mask) - offset) & 0xFF)
    if len(key) != 32:
        raise SystemExit("the key pieces do not make 32 bytes")
    return bytes(key)


def hmac256(key, message):
    return hmac.new(key, message, hashlib.sha256).digest()


def compact(document):
    return json.dumps(document, ensure_ascii=False, separators=(",", ":")).encode("utf-8")


def inflate_one_stream(data, where):
    inflater = zlib.decompressobj()
    try:
        out = inflater.decompress(data) + inflater.flush()
    except zlib.error as error:
        raise Mismatch(f"{where}: not a zlib stream ({error})")
    if not inflater.eof or inflater.unused_data:
        raise Mismatch(f"{where}: not exactly one complete zlib stream")
    return out


# ---- making vectors ---------------------------------------------------------------------

def sample_document():
    return {
        "version": 3,
        "player": {"nickname": "Þórdís Ýr", "country": "Česko", "motto": "Быстрее ветра 🏎"},
        "career": {
            "tier": "gt4",
            "credits": 987654321098,
            "debt": -75,
            "ratio": 0.5,
            "unlocked": False,
            "retired": True,
            "sponsor": None,
            "history": [
                {"track": "nürburgring", "car": "ks_audi_r8_lms", "position": 2, "laps": [501.25, 499.5]},
                {"track": "上海", "car": "ks_bmw_m4_gt4", "position": 11, "laps": []},
            ],
        },
        "notes": "quote \" backslash \\ slash / tab \t newline \n end",
        "empty": {"list": [], "object": {}},
    }


def sample_coop_record():
    return {
        "bundle_type": "stage",
        "tournament_id": "t-91c2",
        "guest": "Zoë Ångström",
        "stage": {"index": 2, "track": "vallelunga", "laps": 4, "label": "第二戦"},
        "created": 1700000123,
    }


def sample_lines():
    # (message, line break, tampered after signing)
    return [
        ("2024-06-02 20:11:09 | Track: mugello | Car: ks_lamborghini_huracan_gt3 | Time: 1:47.320 | Position: 3",
         "\n", False),
        ("2024-06-02 20:30:41 | Driver: Ærøskøbing Ñandú | Track: 富士 | Time: 1:38.044", "\r\n", False),
        ("Comment: odd | Sig: fedcba9876543210 | but part of the text", "\n", False),
        ("2024-06-02 21:02:17 | Track: silverstone | Position: 6", "\n", True),
    ]


def protected_bytes(save_key, document):
    z = zlib.compress(compact(document))
    return SAVE_MAGIC + base64.b64encode(hmac256(save_key, SAVE_MAGIC + z) + z)


def coop_code(coop_key, record):
    z = zlib.compress(compact(record))
    tag = hmac256(coop_key, COOP_MAGIC + z)[:COOP_TAG_LEN]
    return COOP_MAGIC + base64.urlsafe_b64encode(tag + z).rstrip(b"=")


def result_tag(result_key, message):
    return hmac256(result_key, message)[: TAG_HEX_LEN // 2].hex()


def make(directory, keys):
    os.makedirs(directory, exist_ok=True)
    document = sample_document()
    good = protected_bytes(keys["save"], document)
    blob = bytearray(base64.b64decode(good[len(SAVE_MAGIC):], validate=True))
    blob[-5] ^= 0x40  # inside the compressed part, well past the tag
    bad = SAVE_MAGIC + base64.b64encode(bytes(blob))
    record = sample_coop_record()

    lines = []
    results = b""
    for message, line_break, tamper in sample_lines():
        raw = message.encode("utf-8")
        tag = result_tag(keys["result"], raw).encode("ascii")
        if tamper:
            raw = raw[:-1] + bytes([raw[-1] ^ 0x01])
        results += raw + SIG_SEP + tag + line_break.encode("ascii")
        lines.append({"message": raw.decode("utf-8"), "line_break": line_break, "valid": not tamper})

    files = {
        SAVE_FILE: good,
        TAMPERED_FILE: bad,
        COOP_FILE: coop_code(keys["coop"], record),
        RESULTS_FILE: results,
    }
    for name, data in files.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(data)
    manifest = {
        "save": {"file": SAVE_FILE, "document": document},
        "tampered_save": {"file": TAMPERED_FILE},
        "coop": {"file": COOP_FILE, "record": record},
        "results": {"file": RESULTS_FILE, "lines": lines},
    }
    with open(os.path.join(directory, MANIFEST_FILE), "w", encoding="utf-8") as out:
        json.dump(manifest, out, ensure_ascii=False, indent=2)


# ---- verifying the program's vectors ------------------------------------------------------

def read(directory, name):
    with open(os.path.join(directory, name), "rb") as source:
        return source.read()


def check_protected(path_name, data, save_key, document):
    if not data.startswith(SAVE_MAGIC):
        raise Mismatch(f"{path_name}: does not start with {SAVE_MAGIC!r}")
    text = data[len(SAVE_MAGIC):]
    try:
        blob = base64.b64decode(text, validate=True)
    except ValueError as error:
        raise Mismatch(f"{path_name}: not strict Base64 ({error})")
    if base64.b64encode(blob) != text:
        raise Mismatch(f"{path_name}: Base64 text is not in its one canonical padded form")
    if len(blob) < 32:
        raise Mismatch(f"{path_name}: blob shorter than its tag")
    tag, z = blob[:32], blob[32:]
    if not hmac.compare_digest(tag, hmac256(save_key, SAVE_MAGIC + z)):
        raise Mismatch(f"{path_name}: tag is not HMAC-SHA-256(save key, magic + compressed)")
    n = len(z)
    expected_length = 8 + 4 * ((32 + n + 2) // 3)
    if len(data) != expected_length:
        raise Mismatch(f"{path_name}: {len(data)} bytes, expected 8 + 4*ceil((32+{n})/3) = {expected_length}")
    inflated = inflate_one_stream(z, path_name)
    if json.loads(inflated.decode("utf-8")) != document:
        raise Mismatch(f"{path_name}: document differs from the manifest")
    if inflated != compact(document):
        raise Mismatch(f"{path_name}: JSON is not in compact UTF-8 form: {inflated[:120]!r}")


def check_coop(path_name, data, coop_key, record):
    if not data.startswith(COOP_MAGIC):
        raise Mismatch(f"{path_name}: does not start with {COOP_MAGIC!r}")
    body = data[len(COOP_MAGIC):]
    allowed = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_")
    if not body or any(c not in allowed for c in body):
        raise Mismatch(f"{path_name}: body holds characters outside unpadded URL-safe Base64")
    blob = base64.urlsafe_b64decode(body + b"=" * (-len(body) % 4))
    if base64.urlsafe_b64encode(blob).rstrip(b"=") != body:
        raise Mismatch(f"{path_name}: Base64 text is not canonical")
    tag, z = blob[:COOP_TAG_LEN], blob[COOP_TAG_LEN:]
    if not hmac.compare_digest(tag, hmac256(coop_key, COOP_MAGIC + z)[:COOP_TAG_LEN]):
        raise Mismatch(f"{path_name}: tag is not HMAC-SHA-256(co-op key, magic + compressed)[:8]")
    inflated = inflate_one_stream(z, path_name)
    if json.loads(inflated.decode("utf-8")) != record:
        raise Mismatch(f"{path_name}: record differs from the manifest")
    if inflated != compact(record):
        raise Mismatch(f"{path_name}: JSON is not in compact UTF-8 form: {inflated[:120]!r}")


def check_results(path_name, data, result_key, expected):
    lines = data.splitlines(keepends=True)
    if len(lines) != len(expected):
        raise Mismatch(f"{path_name}: {len(lines)} lines, expected {len(expected)}")
    for number, (line, want) in enumerate(zip(lines, expected), start=1):
        message = want["message"].encode("utf-8")
        ending = want["line_break"].encode("ascii")
        head = message + SIG_SEP
        if not line.startswith(head) or not line.endswith(ending):
            raise Mismatch(f"{path_name} line {number}: not message + separator + tag + line break")
        tag = line[len(head):len(line) - len(ending)]
        if len(tag) != TAG_HEX_LEN or tag != tag.lower() or any(c not in b"0123456789abcdef" for c in tag):
            raise Mismatch(f"{path_name} line {number}: tag {tag!r} is not 16 lower-case hex digits")
        correct = tag.decode("ascii") == result_tag(result_key, message)
        if correct != want["valid"]:
            state = "does not match" if want["valid"] else "matches although the line is marked tampered"
            raise Mismatch(f"{path_name} line {number}: tag {state} HMAC-SHA-256(result key, message)[:8]")


def verify(directory, keys):
    with open(os.path.join(directory, MANIFEST_FILE), "rb") as source:
        manifest = json.loads(source.read().decode("utf-8"))
    check_protected(manifest["save"]["file"], read(directory, manifest["save"]["file"]), keys["save"],
                    manifest["save"]["document"])
    try:
        check_protected(manifest["tampered_save"]["file"], read(directory, manifest["tampered_save"]["file"]),
                        keys["save"], manifest["save"]["document"])
    except Mismatch:
        pass
    else:
        raise Mismatch(f"{manifest['tampered_save']['file']}: passes although it should be tampered")
    check_coop(manifest["coop"]["file"], read(directory, manifest["coop"]["file"]), keys["coop"],
               manifest["coop"]["record"])
    check_results(manifest["results"]["file"], read(directory, manifest["results"]["file"]), keys["result"],
                  manifest["results"]["lines"])


def byte_value(text):
    value = int(text, 0)
    if not 0 <= value <= 255:
        raise argparse.ArgumentTypeError(f"{text} is not a byte value")
    return value


def hex_piece(text):
    if len(text) != 16 or any(c not in "0123456789abcdefABCDEF" for c in text):
        raise argparse.ArgumentTypeError("a key piece is 16 hex digits")
    return text


def main(argv):
    parser = argparse.ArgumentParser(description="Independent check of the signed file and code formats")
    parser.add_argument("--fragments", nargs=4, required=True, type=hex_piece)
    parser.add_argument("--offsets", nargs=4, required=True, type=byte_value)
    parser.add_argument("--masks", nargs=4, required=True, type=byte_value)
    parser.add_argument("--result-label", required=True)
    parser.add_argument("--coop-label", required=True)
    parser.add_argument("command", choices=["make", "verify"])
    parser.add_argument("directory")
    args = parser.parse_args(argv)
    if args.result_label == args.coop_label:
        parser.error("the two domain labels must differ")

    save_key = assemble_save_key(args.fragments, args.offsets, args.masks)
    keys = {
        "save": save_key,
        "result": hmac256(save_key, args.result_label.encode("ascii")),
        "coop": hmac256(save_key, args.coop_label.encode("ascii")),
    }
    try:
        if args.command == "make":
            make(args.directory, keys)
            print(f"wrote vectors to {args.directory}")
        else:
            verify(args.directory, keys)
            print(f"all vectors in {args.directory} agree")
    except Mismatch as problem:
        print(f"mismatch: {problem}", file=sys.stderr)
        return 1
    except (OSError, KeyError, ValueError) as problem:
        print(f"cannot {args.command} vectors in {args.directory}: {problem!r}", file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
