#!/usr/bin/env python3
"""An independent model of the seeded draw of units 1..N, on the generator's
own Python model (tests/app/collecte/generateur_reference.py).

Run without argument, it prints the expected draws that tirage_attendu.txt
holds; with --verifier FILE, it checks that FILE holds exactly them. The C++
tests read that file.

Systematic: r = one real draw, step c = N / n, the i-th number is
floor(i * c + r * c) + 1, kept at most N. Without replacement: the list
1..N written out whole, n swaps of a partial shuffle, the first n sorted
(a dictionary of moved places stands in for the list when N is too large
to write out).
"""
import math
import os
import sys

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "..", "support", "python"))
sys.path.insert(0, os.path.join(ICI, "..", "collecte"))
import sortie_modele  # noqa: E402
from generateur_reference import Generateur  # noqa: E402


def tirer(graine, population, systematique, taille):
    g = Generateur(graine)
    if systematique:
        r = g.reel()
        c = population / taille
        return [min(math.floor(i * c + r * c) + 1, population) for i in range(taille)]
    if population <= 1_000_000:
        liste = list(range(1, population + 1))
        for i in range(taille):
            j = i + g.entier(population - i)
            liste[i], liste[j] = liste[j], liste[i]
        return sorted(liste[:taille])
    places = {}
    for i in range(taille):
        j = i + g.entier(population - i)
        places[i], places[j] = places.get(j, j + 1), places.get(i, i + 1)
    return sorted(places[i] for i in range(taille))


CAS = [
    (12345, 100, False, 5),
    (12345, 10, True, 3),
    (0, 1, False, 1),
    (0, 1, True, 1),
    (7, 10, False, 10),
    (7, 10, True, 10),
    (2**31 - 1, 1000, False, 20),
    (2**31 - 1, 1000, True, 20),
    (42, 97, True, 13),
    (42, 1_000_000, False, 25),
    (5, 1_000_000_000, False, 12),
    (5, 1_000_000_000, True, 12),
    (99, 2**32, False, 8),
    (99, 2**32, True, 8),
]


def lignes():
    return [f"tirage {g} {n_pop} {int(s)} {n} : " + " ".join(map(str, tirer(g, n_pop, s, n)))
            for g, n_pop, s, n in CAS]


def main():
    return sortie_modele.sortir(lignes())


if __name__ == "__main__":
    sys.exit(main())
