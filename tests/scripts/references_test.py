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


class Recensement(unittest.TestCase):
    def csv(self):
        chemin = REFERENCE and os.path.join(REFERENCE, "recensement-civ-2021.csv")
        if not chemin or not os.path.exists(chemin):
            self.skipTest("table de référence absente")
        return chemin

    def test_fichier_livre_reproduit(self):
        chemin = self.csv()
        outils.verifier_empreinte(chemin, recensement.EMPREINTE_CSV)
        texte = recensement.fabriquer(chemin)
        self.assertEqual(texte, recensement.fabriquer(chemin))
        with open(recensement.SORTIE, encoding="utf-8") as f:
            self.assertEqual(f.read(), texte)
        fichier = json.loads(texte)
        self.assertEqual(fichier["hommes"] + fichier["femmes"], fichier["total"])
        self.assertEqual(fichier["part_urbaine"], 52.49882)
        self.assertEqual(len(fichier["regions"]), 33)
        self.assertEqual(sum(r["population"] for r in fichier["regions"]), 29_389_152)

    def test_part_urbaine_redonne_la_population_urbaine(self):
        for total, urbain in ((29_389_150, 15_428_957), (1001, 501), (3, 2), (1000, 0), (1000, 1000)):
            part = recensement.part_urbaine(total, urbain)
            self.assertEqual(int(total * part / 100 + 0.5), urbain, (total, urbain))

    def test_contours_par_nom_et_simplifies(self):
        chemin = self.csv()
        regions = recensement.lire_regions(chemin)
        elements = []
        for i, r in enumerate(regions):
            # Names as an outline file spells them: without accents, spaces for hyphens.
            nom = outils.plier(r["nom"]).replace("-", " ").upper()
            x, y = -8 + i * 0.15, 5 + i * 0.15
            # A square whose sides carry many points on straight lines.
            cote = [[x + k * 0.001, y] for k in range(100)] + [[x + 0.1, y + k * 0.001] for k in range(100)]
            anneau = cote + [[x + 0.1, y + 0.1], [x, y + 0.1], [x, y]]
            geometrie = {"type": "MultiPolygon", "coordinates": [[anneau, [[x, y], [x, y], [x, y]]]]}
            elements.append({"properties": {"shapeName": nom}, "geometry": geometrie})
        texte = recensement.fabriquer(chemin, {"features": elements})
        fichier = json.loads(texte)
        self.assertEqual(fichier["limites"], recensement.LIMITES_AVEC_CONTOURS)
        for r in fichier["regions"]:
            self.assertEqual(len(r["contours"]), 1, r["nom"])  # outer ring only
            self.assertLessEqual(len(r["contours"][0]), 6, r["nom"])
        self.assertLess(len(texte.encode("utf-8")), recensement.TAILLE_MAX)
        # A region the outline file lacks stops the converter.
        with self.assertRaises(outils.ErreurEntree):
            recensement.fabriquer(chemin, {"features": elements[1:]})

    def test_simplifier(self):
        ligne = [[0, 0], [1, 0.0001], [2, 0], [3, 1], [4, 0]]
        self.assertEqual(recensement.simplifier(ligne, 0.01), [[0, 0], [2, 0], [3, 1], [4, 0]])
        self.assertEqual(recensement.simplifier(ligne, 2), [[0, 0], [4, 0]])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
