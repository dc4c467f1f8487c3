#!/usr/bin/env python3
"""An independent model of the seeded generator, in Python's unbounded
integers, and of the shuffle of proposed answers that uses it.

Run without argument, it prints the expected draws that generateur_attendu.txt
holds; with --verifier FILE, it checks that FILE holds exactly them. The C++
tests read that file.

Formulas: a multiply-with-carry step, state = (state mod 2^32) * 0xFFFFDA61 +
floor(state / 2^32); integers below a bound by masking (a power of two) or by
rejection; reals from 26 + 27 bits; seeding by Thomas Wang's 64-bit hash, a
zero hash replaced by 0x5A17, then four steps.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "python"))
import sortie_modele  # noqa: E402

MASQUE64 = (1 << 64) - 1
BASE = 1 << 32


def hachage(graine):
    s = graine & MASQUE64
    n = ((~s) + (s << 21)) & MASQUE64
    n ^= n >> 24
    n = (n * 265) & MASQUE64
    n ^= n >> 14
    n = (n * 21) & MASQUE64
    n ^= n >> 28
    return (n + (n << 31)) & MASQUE64


class Generateur:
    def __init__(self, graine):
        self.etat = hachage(graine) or 0x5A17
        for _ in range(4):
            self.pas()

    def pas(self):
        self.etat = (self.etat % BASE) * 0xFFFFDA61 + self.etat // BASE
        assert self.etat <= MASQUE64

    def entier(self, borne):
        if not 1 <= borne <= BASE:
            raise ValueError(borne)
        if borne & (borne - 1) == 0:
            self.pas()
            return (self.etat % BASE) & (borne - 1)
        while True:
            self.pas()
            r = self.etat % BASE
            resultat = r % borne
            if r - resultat + borne <= BASE:
                return resultat

    def reel(self):
        a = self.entier(1 << 26)
        b = self.entier(1 << 27)
        return (a * (1 << 27) + b) / float(1 << 53)


def melange(graine, identifiant, n):
    """The display order of n shuffled answers, as their original positions."""
    h = graine
    unites = identifiant.encode("utf-16-le")
    for i in range(0, len(unites), 2):
        h = (h * 31 + int.from_bytes(unites[i:i + 2], "little")) % (1 << 30)
    g = Generateur(h)
    ordre = list(range(n))
    while n > 1:
        p = g.entier(n)
        n -= 1
        ordre[n], ordre[p] = ordre[p], ordre[n]
    return ordre


# The seed whose hash is 0: each step of the hash undone from 0.
def graine_de_hachage_nul():
    def inverse_decalage(n, k):
        x = n
        for _ in range(64 // k + 1):
            x = n ^ (x >> k)
        return x

    def inverse_produit(n, a):
        return (n * pow(a, -1, 1 << 64)) & MASQUE64

    n = inverse_produit(0, 1 + (1 << 31))
    n = inverse_decalage(n, 28)
    n = inverse_produit(n, 21)
    n = inverse_decalage(n, 14)
    n = inverse_produit(n, 265)
    n = inverse_decalage(n, 24)
    # n = ~s + (s << 21) = s * (2^21 - 1) - 1
    s = inverse_produit((n + 1) & MASQUE64, (1 << 21) - 1)
    assert hachage(s) == 0
    return s - (1 << 64) if s >= 1 << 63 else s


GRAINES = [0, 1, -1, 42, 5_000_000, 2**31 - 1, 2**63 - 1, -(2**63), graine_de_hachage_nul()]
BORNES = [1, 2, 3, 7, 10, 100, 1000, 2**16, 1_000_000_007, 2**31, 3 * 2**30, 2**32 - 1, 2**32]
MELANGES = [(0, "q", 5), (123456, "choix", 8), (1073741822, "é𝄞x", 6), (2**40 + 17, "a" * 40, 10)]


def lignes():
    sortie = []
    for graine in GRAINES:
        sortie.append(f"hachage {graine} : {hachage(graine)}")
    for graine in GRAINES:
        for borne in BORNES:
            g = Generateur(graine)
            valeurs = [g.entier(borne) for _ in range(12)]
            sortie.append(f"entiers {graine} {borne} : " + " ".join(map(str, valeurs)))
    for graine in GRAINES:
        g = Generateur(graine)
        sortie.append(f"reels {graine} : " + " ".join(repr(g.reel()) for _ in range(6)))
    for graine, identifiant, n in MELANGES:
        sortie.append(f"melange {graine} {identifiant} {n} : " + " ".join(map(str, melange(graine, identifiant, n))))
    return sortie


def main():
    return sortie_modele.sortir(lignes())


if __name__ == "__main__":
    sys.exit(main())
