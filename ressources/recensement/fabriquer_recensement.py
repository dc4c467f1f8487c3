#!/usr/bin/env python3
"""Writes recensement-2021.json, the census figures delivered with the program:
the definitive results of the 2021 general census of population and housing
of Côte d'Ivoire (RGPH 2021, ANStat, 2022).

The regional table (31 regions and the 2 autonomous districts, with their
seat and population) is read in place from shared/reference/
recensement-civ-2021.csv, checked by its SHA-256; the national figures are
those of the same publication. The regions add up to 29,389,152, two more
than the national total: both are kept as published.

No openly licensed outline of the regions is shipped: "contours" stay empty
and "limites" says so. Given an outline file (GeoJSON of the regions, such as
geoBoundaries' CIV ADM2, CC BY 4.0) with --contours, each region takes the
outer rings of the feature whose "shapeName" has the same letters (accents,
case, spaces and hyphens aside), simplified until the file is under 300 KB.

    python3 ressources/recensement/fabriquer_recensement.py [--csv CSV] [--contours GEOJSON]
"""

import argparse
import csv
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import outils_reference as outils  # noqa: E402

ICI = os.path.dirname(os.path.abspath(__file__))
SORTIE = os.path.join(ICI, "recensement-2021.json")
EMPREINTE_CSV = "0601a15ed133920f8537e3b39d0fcc537f1abc985c72106c1f70a721ca2378f7"

# National figures of the definitive results (ANStat, July 2022).
TOTAL = 29_389_150
HOMMES = 15_344_990
FEMMES = 14_044_160
URBAIN = 15_428_957
SOURCE = "ANStat, résultats définitifs du RGPH"
LIMITES_SANS_CONTOURS = "Contours des régions non fournis."
LIMITES_AVEC_CONTOURS = "Contours des régions : geoBoundaries, CC BY 4.0."
TAILLE_MAX = 300 * 1024


def part_urbaine(total, urbain):
    """The urban share in percent with the fewest decimals from which the
    program's split (total × share ÷ 100, halves away from zero) gives back
    exactly the published urban population."""
    for decimales in range(1, 12):
        part = round(100 * urbain / total, decimales)
        if int(total * part / 100 + 0.5) == urbain:
            return part
    raise outils.ErreurEntree("aucune part urbaine ne redonne la population urbaine")


def lire_regions(chemin):
    with open(chemin, encoding="utf-8", newline="") as f:
        lignes = list(csv.DictReader(f))
    regions = []
    for ligne in lignes:
        regions.append({
            "code": ligne["code"],
            "nom": ligne["nom"],
            "chef_lieu": ligne["chef_lieu"],
            "population": int(ligne["population"]),
            "contours": [],
        })
    if len(regions) != 33:
        raise outils.ErreurEntree(f"{chemin}: {len(regions)} régions, 33 attendues")
    return regions


# --- Outlines ------------------------------------------------------------------------

def anneaux_exterieurs(geometrie):
    if geometrie["type"] == "Polygon":
        return [geometrie["coordinates"][0]]
    if geometrie["type"] == "MultiPolygon":
        return [polygone[0] for polygone in geometrie["coordinates"]]
    raise outils.ErreurEntree(f"géométrie {geometrie['type']} inattendue")


def _distance_segment(p, a, b):
    (x, y), (xa, ya), (xb, yb) = p, a, b
    dx, dy = xb - xa, yb - ya
    if dx == 0 and dy == 0:
        return ((x - xa) ** 2 + (y - ya) ** 2) ** 0.5
    t = max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / (dx * dx + dy * dy)))
    return ((x - xa - t * dx) ** 2 + (y - ya - t * dy) ** 2) ** 0.5


def simplifier(points, tolerance):
    """Douglas-Peucker: keeps the points farther than `tolerance` (degrees)
    from the chord of the points kept around them; ends always kept."""
    if len(points) < 3:
        return list(points)
    garder = [False] * len(points)
    garder[0] = garder[-1] = True
    pile = [(0, len(points) - 1)]
    while pile:
        debut, fin = pile.pop()
        loin, ecart = None, tolerance
        for i in range(debut + 1, fin):
            d = _distance_segment(points[i], points[debut], points[fin])
            if d > ecart:
                loin, ecart = i, d
        if loin is not None:
            garder[loin] = True
            pile += [(debut, loin), (loin, fin)]
    return [p for p, g in zip(points, garder) if g]


def contours_par_cle(geojson):
    par_cle = {}
    for element in geojson["features"]:
        cle = outils.cle_de_nom(element["properties"]["shapeName"])
        par_cle.setdefault(cle, []).extend(anneaux_exterieurs(element["geometry"]))
    return par_cle


def poser_contours(regions, geojson, tolerance):
    par_cle = contours_par_cle(geojson)
    manquantes = [r["nom"] for r in regions if outils.cle_de_nom(r["nom"]) not in par_cle]
    if manquantes:
        raise outils.ErreurEntree("régions sans contour : " + ", ".join(manquantes))
    for r in regions:
        anneaux = []
        for anneau in par_cle[outils.cle_de_nom(r["nom"])]:
            points = [[round(x, 4), round(y, 4)] for x, y, *_ in simplifier(anneau, tolerance)]
            if len(points) >= 3:
                anneaux.append(points)
        r["contours"] = anneaux


# --- Output ----------------------------------------------------------------------------

def texte_recensement(regions, avec_contours):
    tete = {
        "source": SOURCE,
        "annee": 2021,
        "limites": LIMITES_AVEC_CONTOURS if avec_contours else LIMITES_SANS_CONTOURS,
        "total": TOTAL,
        "hommes": HOMMES,
        "femmes": FEMMES,
        "part_urbaine": part_urbaine(TOTAL, URBAIN),
    }
    lignes = [f"  {outils.json_compact(k)}: {outils.json_compact(v)}," for k, v in tete.items()]
    corps = ",\n".join("    " + outils.json_compact(r) for r in regions)
    return "{\n" + "\n".join(lignes) + '\n  "regions": [\n' + corps + "\n  ]\n}\n"


def fabriquer(chemin_csv, geojson=None):
    """The census file's text; with outlines, simplified until under 300 KB."""
    regions = lire_regions(chemin_csv)
    if geojson is None:
        return texte_recensement(regions, False)
    tolerance = 0.0005
    while True:
        poser_contours(regions, geojson, tolerance)
        texte = texte_recensement(regions, True)
        if len(texte.encode("utf-8")) < TAILLE_MAX:
            return texte
        tolerance *= 1.5


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    reference = outils.dossier_partage("reference")
    parser.add_argument("--csv", default=reference and os.path.join(reference, "recensement-civ-2021.csv"))
    parser.add_argument("--contours", help="GeoJSON of the region outlines (CC BY)")
    parser.add_argument("--sortie", default=SORTIE)
    args = parser.parse_args()
    if not args.csv:
        parser.error("shared/reference/ introuvable : donner --csv")
    outils.verifier_empreinte(args.csv, EMPREINTE_CSV)
    geojson = None
    if args.contours:
        with open(args.contours, encoding="utf-8") as f:
            geojson = json.load(f)
    outils.ecrire(args.sortie, fabriquer(args.csv, geojson))


if __name__ == "__main__":
    main()
