#!/usr/bin/env python3
"""Independent models for the quality checks: the back-check draw on the
generator's own Python model (generateur_reference.py), written out on the
whole list of eligible numbers, and the haversine distance with Python's own
math module on a sphere of diameter 12742 km.

Run without argument, it prints the expected lines that qualite_attendu.txt
holds; with --verifier FILE, it checks that FILE holds exactly them; with
--tirer SEED COUNT NUMBER..., it prints the numbers that seed draws from those
eligible numbers (the C++ tests redo a logged back-check with it).
"""
import math
import os
import sys

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "..", "support", "python"))
sys.path.insert(0, ICI)
import sortie_modele  # noqa: E402
from generateur_reference import Generateur  # noqa: E402


def tirer(graine, nombre, eligibles):
    liste = sorted(eligibles)
    if not 1 <= nombre <= len(liste):
        raise ValueError("tirage impossible")
    g = Generateur(graine)
    for i in range(nombre):
        j = i + g.entier(len(liste) - i)
        liste[i], liste[j] = liste[j], liste[i]
    return sorted(liste[:nombre])


def distance(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    l1, l2 = math.radians(lon1), math.radians(lon2)
    a = math.sin((p1 - p2) / 2) ** 2 + math.cos(p2) * math.cos(p1) * math.sin((l1 - l2) / 2) ** 2
    return 12742 * math.asin(min(1.0, math.sqrt(a)))


TIRAGES = [
    (12345, 3, [2, 5, 9]),
    (12345, 2, [2, 5, 9]),
    (0, 1, [7]),
    (7, 4, list(range(1, 21))),
    (2**31 - 1, 5, [n * n for n in range(1, 40)]),
    (424242, 12, [n for n in range(1, 200) if n % 7 != 3]),
]

PAIRES = [
    (5.0, -4.0, 6.0, -4.0),
    (5.0, -4.0, 5.0, -4.0),
    (5.35444, -4.00167, 7.69385, -5.03031),
    (0.0, 0.0, 0.0, 180.0),
    (5.0, -4.0, 5.4, -4.2),
]


def lignes():
    sortie = [f"tirage {g} {n} : " + " ".join(map(str, e)) + " : " + " ".join(map(str, tirer(g, n, e)))
              for g, n, e in TIRAGES]
    sortie += ["distance " + " ".join(repr(x) for x in (*p, distance(*p))) for p in PAIRES]
    return sortie


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "--tirer":
        graine, nombre = int(sys.argv[2]), int(sys.argv[3])
        print(" ".join(map(str, tirer(graine, nombre, [int(x) for x in sys.argv[4:]]))))
        return 0
    return sortie_modele.sortir(lignes())


if __name__ == "__main__":
    sys.exit(main())
