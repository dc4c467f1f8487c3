#!/usr/bin/env python3
"""An independent haversine in Python: the great-circle distance on a sphere
of mean Earth radius 6371.0088 km (IUGG), with Python's own math module.

Run without argument, it prints the expected distances that
distances_attendues.txt holds, one line per pair: latitude1 longitude1
latitude2 longitude2 distance (km, shortest round-trip digits); with
--verifier FILE, it checks that FILE holds exactly them. The C++ tests read
that file.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "python"))
import sortie_modele  # noqa: E402

RAYON_MOYEN = 6371.0088

PAIRES = [
    (5.0, -4.0, 5.0, -4.0),          # the same point
    (5.0, -4.0, 6.0, -4.0),          # one degree of latitude
    (5.0, -4.0, 5.0, -3.0),          # one degree of longitude near the equator
    (5.35444, -4.00167, 7.69385, -5.03031),  # Abidjan to Bouaké
    (4.74851, -6.6363, 10.77, -3.25),  # across the country
    (0.0, 179.5, 0.0, -179.5),       # across the antimeridian
    (90.0, 0.0, -90.0, 0.0),         # pole to pole
    (0.0, 0.0, 0.0, 180.0),          # antipodes on the equator
    (5.3600, -4.0083, 5.3601, -4.0083),  # about eleven metres
]


def distance(lat1, lon1, lat2, lon2):
    p1, p2 = math.radians(lat1), math.radians(lat2)
    l1, l2 = math.radians(lon1), math.radians(lon2)
    a = math.sin((p2 - p1) / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin((l2 - l1) / 2) ** 2
    return 2 * RAYON_MOYEN * math.asin(min(1.0, math.sqrt(a)))


def lignes():
    return [" ".join(repr(x) for x in (*p, distance(*p))) for p in PAIRES]


def main():
    return sortie_modele.sortir(lignes())


if __name__ == "__main__":
    sys.exit(main())
