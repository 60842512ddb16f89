#!/usr/bin/env python3
"""Hand-shaped random scores for a crash hunt.

Writes small scores that are mostly valid, each bar filled to its length,
with chords, accidentals, grace groups, xtuplets, ornaments, dynamics,
figures, marks, beams, slurs and ties, TeX strings, macros, layout and
option symbols and titles mixed in, and runs each through a qtv program
(best the sanitizer build). A run is a finding when the program crashes,
times out, prints a sanitizer report or ends with an internal error; a
plain refusal of the score is not.

    fuzz/shapes.py QTV [-n COUNT] [-s SEED] [-j JOBS] [-o DIR]

Findings are copied into DIR (default shapes-findings/) with the console
output beside them.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

LETTERS = "abcdefg"


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.macros = set()

    def p(self, prob):
        return self.r.random() < prob

    def c(self, seq):
        return self.r.choice(seq)

    # --- single symbols -------------------------------------------------
    def accidental(self):
        a = self.c(["f", "s", "n", "ff", "ss", "fi", "si", "sAo", "nAo"])
        if self.p(0.2):
            a += self.c(["+2", "-1", "+2-1", "<1.5", ">0.5", "+1-1", "<.8", "A<.5", "A+1"])
            a += self.c(["", "u", "l"])
        return a

    def noteopts(self, first_in_bar):
        s = ""
        if self.p(0.25):
            s += self.accidental()
        if self.p(0.1):
            s += self.c(["u", "l", "a", "e", "r", "c"])
        if self.p(0.05):
            s += self.c(["S1.5", "S2", "S1.5:"])
        if self.p(0.1) and not s:
            s += self.c(["+", "-"])
        return s

    def chord(self):
        out = []
        for _ in range(self.r.randint(1, 3)):
            z = "z" + self.c(LETTERS)
            if self.p(0.3):
                z += self.c(["f", "s", "n", "ff", "s+1", "f<1", "nA<.5", "fi"])
            if self.p(0.3):
                z += self.c(["3", "4", "5", "+", "-", "e", "r", "c", "d+1", "d+1-1"])
            out.append(z)
        return out

    def ornament(self, allow_fg=True):
        letters = "(stmx+Tup._)e>^bc" + ("f" if allow_fg else "")
        l = self.c(letters)
        o = "o" + l
        if l == "e":
            o += self.c(["s", "f", "n", "?", "s?"])
        elif l == "T":
            o += self.c(["", "t", "2", "t1.5", "0.5"])
        elif l == "f" and self.p(0.4):
            o += "d"
        elif l in "bc" and self.p(0.4):
            o += self.c(["+2", "-1+1.5", "+2+1.5"])
        if l not in "bcT" and self.p(0.15):
            o += self.c(["+3", "-2", "+2-1", "+1+.5"])
        return o

    def dynamic(self):
        d = "D" + self.c(["pppp", "ppp", "pp", "p", "mp", "mf", "f", "fp", "sfz",
                          "ff", "fff", "ffff", "<", ">", "<", ">", '"cresc."', '"dolce"'])
        if self.p(0.2):
            d += self.c(["+5", "-3", "+2-1", "-4+1.5", "+0-0.5"])
        return d

    def figure(self):
        return self.c(["6", "6#4", "7_#", "#", "n6", "04:6", "6+3", "x126", "x146",
                       "5_", "-", "_", "6.", "98"])

    def texstring(self):
        return self.c(["\\zcharnote{10}{x}\\", "\\\\def\\y{}\\", "\\\\\\relax\\",
                       "\\mark\\", "\\a\\b\\"])

    def slur(self, state):
        """A slur or tie start or end, keeping the open set small."""
        if state and self.p(0.5):
            sid = state.pop()
            return ")" + sid if sid[0] != "t" else "}"
        if len(state) < 3:
            if self.p(0.7):
                sid = self.c("ABCDEFGH")
                if sid in state:
                    return None
                state.append(sid)
                opt = self.c(["", "", "u", "l", "+1", "+1+.8", "s+2-1", "b", "h"])
                return "(" + sid + opt if not opt.startswith("s") else "(" + sid
            if "t" not in state:
                state.append("t")
                return "{"
        return None

    # --- a note group -----------------------------------------------------
    def decorations(self, ivx, first_voice, slurs, ctx):
        out = []
        n = self.r.randint(0, 3)
        for _ in range(n):
            k = self.r.random()
            if k < 0.2:
                out += self.chord()
            elif k < 0.35:
                out.append(self.ornament(allow_fg=ctx != "xtup"))
            elif k < 0.5:
                out.append(self.dynamic())
            elif k < 0.58 and first_voice and ctx != "xtup":
                out.append(self.figure())
            elif k < 0.65:
                out.append("?" if self.p(0.7) else "?-1")
            elif k < 0.72:
                out.append(self.texstring())
            elif k < 0.85 and ctx != "rest":
                s = self.slur(slurs)
                if s:
                    out.append(s)
            elif k < 0.9 and ctx != "xtup":
                out.append(self.c(["X1.5", "X-1", "XS1p", "X1.5p", "X-.5p"]))
            elif ctx != "xtup":
                out.append("G" + self.c(["", "2", "2m1", "3m2", "x", "s", "A", "As",
                                          "W", "l", "X1.5"]) + self.grace_notes())
        return out

    def grace_notes(self):
        # "G2..." needs its count of grace notes; the count is in the
        # options just written, so the caller adds notes by count.
        return self.c(LETTERS)

    def fixgrace(self, sym):
        """Pads a grace symbol with as many grace notes as its count."""
        if not sym.startswith("G"):
            return sym
        i = 1
        count = 1
        while i < len(sym) and sym[i].isdigit():
            i += 1
        if i > 1:
            count = int(sym[1:i])
        notes = " ".join(self.c(LETTERS) + self.c(["", "", "4", "+", "s", "f"]) for _ in range(count - 1))
        return sym + ((" " + notes) if notes else "")

    def bar(self, lenbar, ivx, first_voice, slurs, beams):
        """Symbols filling one bar of lenbar units."""
        toks = []
        t = 0
        while t < lenbar:
            left = lenbar - t
            opts = [(16, "4"), (8, "8"), (32, "2"), (4, "1")]
            opts = [o for o in opts if o[0] <= left]
            k = self.r.random()
            L = self.c(LETTERS)
            if k < 0.12 and left >= 16:
                # a triplet of eighths lasting a quarter, or a quintuplet
                n = self.c([3, 3, 5, 6])
                dig = "4"
                first = L + dig + "x" + str(n) + self.c(["", "", "n", "n+2", "nf", "D", "d", "ns+2"])
                count = n
                if "D" in first:
                    count -= 1
                toks.append(first)
                for j in range(count - 1):
                    toks += self.decorations(ivx, first_voice, slurs, "xtup")
                    toks.append(self.c(LETTERS) + self.c(["", "", "s", "f", "u", "+"]))
                t += 16
                continue
            if k < 0.2 and left >= 16:
                toks.append(L + "8" + self.noteopts(t == 0) + "." + self.c(LETTERS))
                t += 16
                toks += [self.fixgrace(s) for s in self.decorations(ivx, first_voice, slurs, "")]
                continue
            if k < 0.3 and left >= 16 and not beams:
                toks.append(self.c(["[", "[u", "[l", "[j", "[m2", "[+12"]))
                for j in range(2):
                    toks.append(self.c(LETTERS) + "8" + self.noteopts(False))
                    toks += [self.fixgrace(s) for s in self.decorations(ivx, first_voice, slurs, "beam")
                             if not s.startswith("G")]
                toks.append("]")
                t += 16
                continue
            dur, dig = self.c(opts)
            if k < 0.35:
                toks.append("r" + dig + self.c(["", "", "b", "+4", "-2"]))
                toks += [self.fixgrace(s) for s in self.decorations(ivx, first_voice, slurs, "rest")
                         if s[0] not in "zG?"]
            else:
                dot = ""
                if dur >= 8 and dur * 3 // 2 <= left and self.p(0.15):
                    dot, dur = "d", dur * 3 // 2
                toks.append(L + dig + self.c(["", "", "", "4", "5"] if dig != "1" else [""]) + dot + self.noteopts(t == 0))
                toks += [self.fixgrace(s) for s in self.decorations(ivx, first_voice, slurs, "")]
            t += dur
        return toks

    def header(self, nstaff, num, den):
        self.nsyst = self.r.randint(1, 2)
        return "%d %d %d %d %d %d 0 %d 1 %d %d %s\n" % (
            nstaff, nstaff, num, den, num, den, self.r.randint(-3, 3), self.nsyst,
            self.c([16, 20, 20, 24, 29]), self.c(["0.0", "0.1", "0.05"]))

    def score(self):
        nstaff = self.c([1, 1, 2, 2, 3])
        num, den = self.c([(4, 4), (3, 4), (2, 4), (2, 2)])
        lenbar = num * 64 // den
        lines = [self.header(nstaff, num, den)]
        for i in range(nstaff):
            lines.append(self.c(["Piano", "Violin", "Cello", "Flute"]) + "\n")
        lines.append("".join(self.c("tbta") for _ in range(nstaff)) + "\n")
        lines.append("./\n")
        if self.p(0.4):
            lines.append(self.c(["Tt\nA Little Study\n", "Ti\nEtudes\n", "Tc\nNobody\n",
                                 "Tt+2\nTitle\nTc\nMe\n"]))
        if self.p(0.4):
            lines.append(" ".join(self.r.sample(["Ap", "Ap+s", "Ad", "Ae", "Av", "AK", "AT",
                                                 "Ab", "As", "Ai1.5", "AI2", "Aa1.2", "Ar",
                                                 "F", "w150m", "h200m", "S4"], 2)) + "\n")
        nblocks = self.r.randint(1, 4)
        for b in range(nblocks):
            nbars = self.r.randint(1, 3)
            pre = []
            if b > 0 and self.p(0.3):
                pre.append(self.c(["L", "L2", "L3P2", "P", "Pc\"page\"", "m3434", "K+0+1",
                                   "Rl", "Rd", "V1", "W20", "h\nAllegro\n", "l\ndolce\n",
                                   "MR%d" % self.r.randint(1, 3), "MP1", "Ct", "F"]))
            blocklines = []
            for iv in range(nstaff):
                voices = 2 if self.p(0.2) else 1
                vtexts = []
                for v in range(voices):
                    slurs = []
                    toks = []
                    for bi in range(nbars):
                        toks += self.bar(lenbar, iv + 1, iv == 0 and v == 0, slurs, False)
                        if bi < nbars - 1:
                            toks.append(self.c(["|", "|", "Rl", "Rr"]) if self.p(0.2) and iv == 0 and v == 0 else "|")
                    for s in slurs:
                        toks.append(")" + s if s != "t" else "}")
                    vtexts.append(" ".join(toks))
                text = " //\n".join(vtexts) + " /"
                blocklines.append(text)
            block = "\n".join(blocklines) + "\n"
            if pre:
                pv = pre[0]
                block = pv + ("" if pv.endswith("\n") else " ") + block
            lines.append(self.wrap(block))
        return "".join(lines)

    def wrap(self, block):
        out = []
        for line in block.split("\n"):
            while len(line) > 100:
                cut = line.rfind(" ", 0, 100)
                if cut <= 0:
                    break
                out.append(line[:cut])
                line = line[cut + 1:]
            out.append(line)
        return "\n".join(out)


def interesting(out, rc):
    if rc not in (0, 1):
        return "status %d" % rc
    for key in ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer",
                "Internal error", "send source to"):
        if key in out:
            return key
    return None


def runone(qtv, text, idx, outdir):
    with tempfile.TemporaryDirectory(prefix="qtvshape") as d:
        with open(os.path.join(d, "s.qtv"), "w") as f:
            f.write(text)
        try:
            p = subprocess.run([qtv, "s"], cwd=d, capture_output=True, text=True, timeout=30,
                               errors="replace")
            out = p.stdout + p.stderr
            rc = p.returncode
        except subprocess.TimeoutExpired:
            out, rc = "timeout", -999
        why = interesting(out, rc) if rc != -999 else "timeout"
        ok = rc == 0
        opt = None
        if why is None and ok:
            p = subprocess.run([qtv, "-o", "s"], cwd=d, capture_output=True, text=True, timeout=60,
                               errors="replace")
            opt = interesting(p.stdout + p.stderr, p.returncode)
            if opt:
                why, out = "-o: " + opt, p.stdout + p.stderr
        if why:
            name = os.path.join(outdir, "shape%05d" % idx)
            with open(name + ".qtv", "w") as f:
                f.write(text)
            with open(name + ".out", "w") as f:
                f.write(out)
        return idx, why, ok, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("qtv")
    ap.add_argument("-n", type=int, default=300)
    ap.add_argument("-s", type=int, default=1)
    ap.add_argument("-j", type=int, default=4)
    ap.add_argument("-o", default="shapes-findings")
    ap.add_argument("--keep-refusals", action="store_true")
    a = ap.parse_args()
    qtv = os.path.abspath(a.qtv)
    os.makedirs(a.o, exist_ok=True)
    texts = [Gen(a.s * 100003 + i).score() for i in range(a.n)]
    accepted = 0
    refusals = {}
    findings = 0
    with ThreadPoolExecutor(a.j) as ex:
        for idx, why, ok, out in ex.map(lambda it: runone(qtv, it[1], it[0], a.o), enumerate(texts)):
            accepted += ok
            if why:
                findings += 1
                print("finding %d: %s" % (idx, why))
            elif not ok:
                msg = [l for l in out.splitlines() if l.startswith(" ERROR")]
                key = msg[-1].split(" ", 6)[-1] if msg else out.strip().splitlines()[-1:]
                refusals[str(key)] = refusals.get(str(key), 0) + 1
                if a.keep_refusals:
                    with open(os.path.join(a.o, "refused%05d.qtv" % idx), "w") as f:
                        f.write(texts[idx])
    print("%d scores, %d accepted, %d findings" % (a.n, accepted, findings))
    for k, v in sorted(refusals.items(), key=lambda kv: -kv[1])[:15]:
        print("  %4d refused: %s" % (v, k))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
