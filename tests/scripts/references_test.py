#!/usr/bin/env python3
"""The converters of the reference files delivered with the program: the
census and the gazetteer. Each is run on small made-up inputs (the npm
packages are not on the test machine): twice to the same bytes, dropping
places outside the country's frame, with kinds and areas as documented; the
census converter also on the real table, to the committed file.

    python3 tests/scripts/references_test.py SOURCES [REFERENCE]

SOURCES is the repository; REFERENCE the folder of shared reference tables.
"""

import hashlib
import json
import math
import os
import sys
import tempfile
import unittest

SOURCES = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
REFERENCE = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
sys.path.insert(0, os.path.join(SOURCES, "ressources"))
sys.path.insert(0, os.path.join(SOURCES, "ressources", "recensement"))
sys.path.insert(0, os.path.join(SOURCES, "ressources", "carte"))

import fabriquer_localites as localites  # noqa: E402
import fabriquer_recensement as recensement  # noqa: E402
import outils_reference as outils  # noqa: E402


def ville(nom, lat, lng, admin1="82", admin2="", pays="CI"):
    return {"name": nom, "lat": str(lat), "lng": str(lng), "country": pays, "admin1": admin1, "admin2": admin2}


def ligne500(nom, lat, lng, code, population, pays="CI"):
    champs = ["1", nom, nom, "", str(lat), str(lng), "P", code, pays, "", "82", "", "", "", str(population),
              "", "10", "Africa/Abidjan", "2020-01-01"]
    return "\t".join(champs) + "\n"


ZONES1 = [{"code": "CI.82", "name": "Lagunes District"}, {"code": "CI.90", "name": "Vallée du Bandama District"}]
ZONES2 = [{"code": "CI.82.11153161", "name": "Grands-Ponts"}]

VILLES = [
    ville("Zanzra", 7.0, -6.0, admin1="90"),
    ville("Duekoué", 6.74202, -7.34918, admin1="78"),          # a census seat, unknown district code
    ville("Dabou", 5.32556, -4.37685, admin2="11153161"),
    ville("Grand-Lahou", 5.13825, -5.02123, admin2="11153161"),
    ville("Lahou-Kpanda", 5.13603, -5.01659, admin2="99999"),  # unknown region code
    ville("Coin sud-ouest", 4.25, -8.7),                       # on the frame: kept
    ville("Coin nord-est", 10.85, -2.4),
    ville("Large", 4.24999, -5.0),                             # in the ocean: dropped
    ville("Ghana", 7.0, -2.39),                                # east of the frame: dropped
    ville("Mali", 10.86, -6.0),
    ville("Ailleurs", 48.85, 2.35, pays="FR"),
    ville("Nassian", 8.45, -3.47),
    ville("Nassian", 7.10, -5.00),
    ville("Akoupé", 6.38, -3.89),
]
GRANDES = [
    ligne500("Dabou", 5.32556, -4.37685, "PPL", 70000),
    ligne500("Grand-Lahou", 5.25068, -5.00333, "PPLA3", 10273),  # placed 0.11° away by the other package
    ligne500("Nassian", 8.44, -3.46, "PPLA3", 5000),             # the nearer of two places of that name
    ligne500("Akoupé", 6.38, -3.89, "PPLA2", 40000),
    ligne500("Far", 9.0, -6.0, "PPL", 900),                     # in no list
    ligne500("Accra", 5.55, -0.2, "PPLC", 2000000, pays="GH"),
]
SIEGES = ["Duékoué", "Séguéla"]


class Gazetteer(unittest.TestCase):
    def fabriquer(self):
        return localites.fabriquer(VILLES, ZONES1, ZONES2, GRANDES, SIEGES)

    def test_deux_fois_les_memes_octets(self):
        self.assertEqual(self.fabriquer().encode("utf-8"), self.fabriquer().encode("utf-8"))

    def test_lieux_genres_et_zones(self):
        fichier = json.loads(self.fabriquer())
        noms = fichier["noms"]
        lieux = {l[0] + ("" if l[0] != "Nassian" else f"@{l[2]}"): l for l in fichier["lieux"]}
        # Dropped: outside the frame or another country.
        for nom in ("Large", "Ghana", "Mali", "Ailleurs", "Accra", "Far"):
            self.assertNotIn(nom, lieux)
        self.assertIn("Coin sud-ouest", lieux)
        self.assertIn("Coin nord-est", lieux)
        genres = {nom: l[3] for nom, l in lieux.items()}
        self.assertEqual(genres["Duekoué"], "v")      # census seat by folded name
        self.assertEqual(genres["Akoupé"], "v")       # PPLA2
        self.assertEqual(genres["Dabou"], "b")        # PPL of cities-500
        self.assertEqual(genres["Grand-Lahou"], "b")  # matched by name within the distance
        self.assertEqual(genres["Nassian@8.45"], "b")
        self.assertEqual(genres["Nassian@7.1"], "l")
        self.assertEqual(genres["Zanzra"], "l")
        zones = {nom: [noms[i] for i in l[4:7]] for nom, l in lieux.items()}
        self.assertEqual(zones["Dabou"], ["Lagunes District", "Grands-Ponts", ""])
        self.assertEqual(zones["Lahou-Kpanda"], ["Lagunes District", "", ""])
        self.assertEqual(zones["Duekoué"], ["", "", ""])
        self.assertEqual(zones["Zanzra"], ["Vallée du Bandama District", "", ""])
        self.assertEqual(noms[0], "")
        # Longitude before latitude, as the program reads them.
        self.assertEqual(lieux["Dabou"][1:3], [-4.37685, 5.32556])

    def test_ordre_villes_puis_population_puis_nom(self):
        ordre = [l[0] for l in json.loads(self.fabriquer())["lieux"]]
        self.assertEqual(ordre[:5], ["Akoupé", "Duekoué", "Dabou", "Grand-Lahou", "Nassian"])
        villages = ordre[5:]
        self.assertEqual(villages, sorted(villages, key=lambda n: (outils.plier(n), n)))

    def test_empreinte_refusee(self):
        with tempfile.NamedTemporaryFile(delete=False) as f:
            f.write(b"autre version")
        try:
            with self.assertRaises(outils.ErreurEntree):
                outils.verifier_empreinte(f.name, "0" * 64)
            outils.verifier_empreinte(f.name, hashlib.sha256(b"autre version").hexdigest())
        finally:
            os.unlink(f.name)

    def test_fichier_livre(self):
        with open(localites.SORTIE, encoding="utf-8") as f:
            texte = f.read()
        fichier = json.loads(texte)
        self.assertEqual(len(fichier["lieux"]), 3775)
        self.assertLess(len(texte.encode("utf-8")), 200_000)
        sud, ouest, nord, est = localites.CADRE
        for nom, lng, lat, genre, *zones in fichier["lieux"]:
            self.assertTrue(sud <= lat <= nord and ouest <= lng <= est, nom)
            self.assertIn(genre, "vbl")
            self.assertEqual(zones[2], 0)


def aire_km2(anneau):
    """The area enclosed by a ring of [longitude, latitude] on the sphere of
    the WGS 84 equatorial radius (Chamberlain and Duquette, "Some algorithms
    for polygons on a sphere", 2007); positive counter-clockwise."""
    rayon = 6378.137
    somme = 0.0
    for (x1, y1), (x2, y2) in zip(anneau, anneau[1:]):
        somme += math.radians(x2 - x1) * (2 + math.sin(math.radians(y1)) + math.sin(math.radians(y2)))
    return -somme * rayon * rayon / 2


class Recensement(unittest.TestCase):
    def entrees(self):
        csv = REFERENCE and os.path.join(REFERENCE, "recensement-civ-2021.csv")
        contours = REFERENCE and os.path.join(REFERENCE, "regions-civ.geojson")
        if not csv or not os.path.exists(csv) or not os.path.exists(contours):
            self.skipTest("tables de référence absentes")
        return csv, contours

    def test_fichier_livre_reproduit(self):
        csv, contours = self.entrees()
        texte = recensement.fabriquer(csv, contours)
        self.assertEqual(texte, recensement.fabriquer(csv, contours))
        with open(recensement.SORTIE, encoding="utf-8") as f:
            self.assertEqual(f.read(), texte)
        fichier = json.loads(texte)
        self.assertEqual(fichier["hommes"] + fichier["femmes"], fichier["total"])
        self.assertEqual(fichier["part_urbaine"], 52.49882)
        self.assertEqual(len(fichier["regions"]), 33)
        self.assertEqual(sum(r["population"] for r in fichier["regions"]), 29_389_152)

    def test_contours_des_33_unites(self):
        with open(recensement.SORTIE, encoding="utf-8") as f:
            fichier = json.load(f)
        regions = fichier["regions"]
        self.assertEqual([r["code"] for r in regions], [f"{i:02d}" for i in range(1, 34)])
        # Joined by code: the outline of "06" is Bélier's, in two parts on
        # either side of Yamoussoukro; Gbôklé has two islets, Sud-Comoé an island.
        anneaux = {r["nom"]: len(r["contours"]) for r in regions}
        self.assertEqual(sum(anneaux.values()), 37)
        self.assertEqual({n: k for n, k in anneaux.items() if k != 1}, {"Bélier": 2, "Gbôklé": 3, "Sud-Comoé": 2})
        aires = {}
        for r in regions:
            for anneau in r["contours"]:
                self.assertGreaterEqual(len(anneau), 4, r["nom"])
                self.assertEqual(anneau[0], anneau[-1], r["nom"])  # closed
                for lng, lat in anneau:
                    self.assertTrue(-8.7 <= lng <= -2.4 and 4.3 <= lat <= 10.8, (r["nom"], lng, lat))
                # Exterior rings counter-clockwise, no hole.
                self.assertGreater(aire_km2(anneau), 0, r["nom"])
            aires[r["nom"]] = sum(aire_km2(a) for a in r["contours"])
        # Côte d'Ivoire covers 322,463 km², lagoons included.
        self.assertAlmostEqual(sum(aires.values()), 322_463, delta=322_463 * 0.01)
        # The largest unit, Bounkani, about 21,500 km².
        self.assertAlmostEqual(aires["Bounkani"], 21_500, delta=1_500)
        self.assertEqual(max(aires, key=aires.get), "Bounkani")
        self.assertEqual(fichier["limites"], recensement.LIMITES)
        self.assertFalse(fichier["limites"].endswith("."))

    def fabriquer_avec(self, modifier):
        """The converter on the real table and a changed copy of the outlines."""
        csv, contours = self.entrees()
        with open(contours, encoding="utf-8") as f:
            geojson = json.load(f)
        modifier(geojson["features"])
        regions = recensement.lire_regions(csv)
        recensement.poser_contours(regions, geojson)
        return regions

    def test_jointure_refusee(self):
        def sans_premiere(elements):
            del elements[0]

        def code_inconnu(elements):
            elements[0]["properties"]["code"] = "34"

        def autre_nom(elements):
            elements[5]["properties"]["name"] = "Belier"

        def anneau_ouvert(elements):
            elements[2]["geometry"]["coordinates"][0].pop()

        def en_double(elements):
            elements[1]["properties"]["code"] = "01"

        for modifier in (sans_premiere, code_inconnu, autre_nom, anneau_ouvert, en_double):
            with self.assertRaises(outils.ErreurEntree, msg=modifier.__name__):
                self.fabriquer_avec(modifier)
        regions = self.fabriquer_avec(lambda elements: elements.reverse())
        self.assertEqual(regions[5]["nom"], "Bélier")
        self.assertEqual(len(regions[5]["contours"]), 2)

    def test_entrees_verifiees(self):
        csv, contours = self.entrees()
        with tempfile.NamedTemporaryFile("w", suffix=".geojson", delete=False) as f:
            f.write('{"features": []}')
        try:
            with self.assertRaises(outils.ErreurEntree):
                recensement.fabriquer(csv, f.name)
        finally:
            os.unlink(f.name)

    def test_part_urbaine_redonne_la_population_urbaine(self):
        for total, urbain in ((29_389_150, 15_428_957), (1001, 501), (3, 2), (1000, 0), (1000, 1000)):
            part = recensement.part_urbaine(total, urbain)
            self.assertEqual(int(total * part / 100 + 0.5), urbain, (total, urbain))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
