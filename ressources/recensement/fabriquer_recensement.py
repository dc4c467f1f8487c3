#!/usr/bin/env python3
"""Writes recensement-2021.json, the census figures delivered with the program:
the definitive results of the 2021 general census of population and housing
of Côte d'Ivoire (RGPH 2021, ANStat, 2022), with the outline of each region.

Both inputs are read in place from shared/reference/ and checked by their
SHA-256: the regional table recensement-civ-2021.csv (31 regions and the 2
autonomous districts, with their seat and population) and the outlines
regions-civ.geojson (Who's On First, Mesoshapes, CC0), joined by "code". The
national figures are those of the same publication. The regions add up to
29,389,152, two more than the national total: both are kept as published.

The outlines are already simplified with each shared border simplified once,
so that neighbours share one line: their rings are taken as they are
([longitude, latitude], closed, exterior rings counter-clockwise), never
simplified again, which would open gaps between neighbours.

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

EMPREINTE_CONTOURS = "a710f8c71567d8d4b4acb4d8f3b124ff12eb8c5f80ee42b2b4fe8a4564cfc24c"

# National figures of the definitive results (ANStat, July 2022).
TOTAL = 29_389_150
HOMMES = 15_344_990
FEMMES = 14_044_160
URBAIN = 15_428_957
SOURCE = "ANStat, résultats définitifs du RGPH"
# The attribution the outlines' licence asks for, as their README gives it,
# without its last full stop: the home screen's source line adds one.
LIMITES = ("Contours des régions : Who's On First (Mesoshapes, CC0), https://whosonfirst.org/ — licence : "
           "https://github.com/whosonfirst-data/whosonfirst-data/blob/master/LICENSE.md. Contours simplifiés")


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

def anneaux(geometrie):
    """Every ring of a Polygon or a MultiPolygon, in the file's order."""
    if geometrie["type"] == "Polygon":
        return list(geometrie["coordinates"])
    if geometrie["type"] == "MultiPolygon":
        return [anneau for polygone in geometrie["coordinates"] for anneau in polygone]
    raise outils.ErreurEntree(f"géométrie {geometrie['type']} inattendue")


def contours_par_code(geojson):
    par_code = {}
    for element in geojson["features"]:
        proprietes = element["properties"]
        code = proprietes["code"]
        if code in par_code:
            raise outils.ErreurEntree(f"code {code} en double dans les contours")
        rings = []
        for anneau in anneaux(element["geometry"]):
            points = [[x, y] for x, y, *_ in anneau]
            if len(points) < 4 or points[0] != points[-1]:
                raise outils.ErreurEntree(f"{proprietes.get('name', code)} : anneau ouvert ou trop court")
            rings.append(points)
        par_code[code] = (proprietes.get("name"), rings)
    return par_code


def poser_contours(regions, geojson):
    """Gives each region the rings of the outline of the same code; a region
    without outline, an outline without region or a name that differs
    between the two files stops the converter."""
    par_code = contours_par_code(geojson)
    codes = {r["code"] for r in regions}
    erreurs = [f"{r['nom']} ({r['code']}) sans contour" for r in regions if r["code"] not in par_code]
    erreurs += [f"contour {code} sans région" for code in sorted(set(par_code) - codes)]
    erreurs += [f"{r['code']} : {r['nom']} / {par_code[r['code']][0]}" for r in regions
                if r["code"] in par_code and par_code[r["code"]][0] != r["nom"]]
    if erreurs:
        raise outils.ErreurEntree("contours et recensement ne se joignent pas : " + "; ".join(erreurs))
    for r in regions:
        r["contours"] = par_code[r["code"]][1]


# --- Output ----------------------------------------------------------------------------

def texte_recensement(regions):
    tete = {
        "source": SOURCE,
        "annee": 2021,
        "limites": LIMITES,
        "total": TOTAL,
        "hommes": HOMMES,
        "femmes": FEMMES,
        "part_urbaine": part_urbaine(TOTAL, URBAIN),
    }
    lignes = [f"  {outils.json_compact(k)}: {outils.json_compact(v)}," for k, v in tete.items()]
    corps = ",\n".join("    " + outils.json_compact(r) for r in regions)
    return "{\n" + "\n".join(lignes) + '\n  "regions": [\n' + corps + "\n  ]\n}\n"


def fabriquer(chemin_csv, chemin_contours):
    """The census file's text, from the two checked inputs."""
    outils.verifier_empreinte(chemin_csv, EMPREINTE_CSV)
    outils.verifier_empreinte(chemin_contours, EMPREINTE_CONTOURS)
    with open(chemin_contours, encoding="utf-8") as f:
        geojson = json.load(f)
    regions = lire_regions(chemin_csv)
    poser_contours(regions, geojson)
    return texte_recensement(regions)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    reference = outils.dossier_partage("reference")
    parser.add_argument("--csv", default=reference and os.path.join(reference, "recensement-civ-2021.csv"))
    parser.add_argument("--contours", default=reference and os.path.join(reference, "regions-civ.geojson"))
    parser.add_argument("--sortie", default=SORTIE)
    args = parser.parse_args()
    if not args.csv or not args.contours:
        parser.error("shared/reference/ introuvable : donner --csv et --contours")
    outils.ecrire(args.sortie, fabriquer(args.csv, args.contours))


if __name__ == "__main__":
    main()
