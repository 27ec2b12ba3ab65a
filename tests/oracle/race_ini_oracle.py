#!/usr/bin/env python3
"""An independent reading of the opponent order in race.ini, from the standard random module alone.

    race_ini_oracle.py keys              print the seed keys the check uses, one a line
    race_ini_oracle.py order [KEY...]    print each key's order of the 30 pool entries (counted
                                         from 1), one key a line; keys from stdin without KEYs
    race_ini_oracle.py check PROGRAM     feed the keys to PROGRAM (one a line on stdin; it answers
                                         with one order a line) and compare with our own orders

A seeded race orders its field with random.Random(key).shuffle over the pool; the program must
agree with it for every key, byte for byte of the key's UTF-8 form.
"""

import random
import subprocess
import sys

POOL_SIZE = 30


def seed_keys():
    keys = []
    draw = random.Random(20260622)
    # Tournament stages: "<seed>_<stage>", seeds as a draw makes them.
    for _ in range(150):
        keys.append("%d_%d" % (draw.randrange(0, 10 ** draw.randint(1, 12)), draw.randrange(0, 12)))
    keys.append("12345_2")
    keys.append("0_0")
    # Academy lessons.
    for number in range(0, 61):
        keys.append("academy_lesson_%02d" % number)
    keys.append("academy_")
    # Texts from outside: other scripts, marks, blanks, long keys that fill many seed words.
    keys += [
        "", " ", "0", "-1", "1.0", "None", "True",
        "Ünïcødé", "Müller_3", "東京_2", "Москва_10", "🏁🏎️", "ñ" * 37, "a\tb",
        "x" * 63, "x" * 64, "x" * 65, "seed " * 50,
    ]
    for length in range(1, 41):
        keys.append("".join(chr(draw.choice([draw.randrange(33, 127), draw.randrange(0xA1, 0x2FF),
                                             draw.randrange(0x4E00, 0x4FFF)]))
                            for _ in range(length)))
    return keys


def order(key):
    entries = list(range(1, POOL_SIZE + 1))
    random.Random(key).shuffle(entries)
    return " ".join(str(entry) for entry in entries)


def read_keys(stream):
    data = stream.read().decode("utf-8")
    if data.endswith("\n"):
        data = data[:-1]
    return data.split("\n")


def main(argv):
    if len(argv) >= 2 and argv[1] == "keys":
        sys.stdout.buffer.write("".join(key + "\n" for key in seed_keys()).encode("utf-8"))
        return 0
    if len(argv) >= 2 and argv[1] == "order":
        keys = argv[2:] if len(argv) > 2 else read_keys(sys.stdin.buffer)
        for key in keys:
            print(order(key))
        return 0
    if len(argv) == 3 and argv[1] == "check":
        keys = seed_keys()
        run = subprocess.run([argv[2]], input="".join(key + "\n" for key in keys).encode("utf-8"),
                             stdout=subprocess.PIPE, check=True, timeout=60)
        answers = run.stdout.decode("utf-8").split("\n")
        if answers and answers[-1] == "":
            answers.pop()
        if len(answers) != len(keys):
            print("the program answered %d orders for %d keys" % (len(answers), len(keys)))
            return 1
        wrong = [(key, answer) for key, answer in zip(keys, answers) if answer != order(key)]
        for key, answer in wrong[:5]:
            print("key %r: program %s, expected %s" % (key, answer, order(key)))
        if wrong:
            print("%d of %d keys ordered differently" % (len(wrong), len(keys)))
            return 1
        print("%d keys ordered alike" % len(keys))
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
