#!/usr/bin/env python3
"""A second reading of the voice commands, with Python's re engine.

Reads a JSON file holding the grammar's expressions ("motifs") and phrases,
and prints, one per phrase, the kind and argument that the same rules give,
as a JSON list of [kind, argument]. The simple form is written here from its
rules, independently of the application.
Run: comprendre_reference.py <file.json>
"""

import json
import re
import sys

PLIS = {}
for lettres, sortie in (("àâäá", "a"), ("ç", "c"), ("éèêë", "e"), ("îïí", "i"), ("ôöó", "o"),
                        ("ùûüú", "u"), ("ÿ", "y"), ("œ", "oe"), ("æ", "ae"), ("ñ", "n")):
    for lettre in lettres:
        PLIS[lettre] = sortie


def forme_simple(texte):
    plie = "".join(PLIS.get(c, c) for c in texte.lower())
    plie = re.sub(r"[^a-z0-9]+", " ", plie)
    return " ".join(plie.split())


def comprendre(phrase, m):
    t = forme_simple(phrase)
    t = " ".join(re.sub(m["politesse"], " ", t).split())

    def est(texte, motif):
        return re.match("^(?:" + motif + ")$", texte) is not None

    def apres(texte, motif):
        r = re.match("^(?:" + motif + ")" + m["apres"], texte)
        return r.group("reste").strip() if r else None

    def sans_debut(texte, motif):
        return re.sub(motif, "", texte, count=1).strip()

    def sans_article(texte):
        return sans_debut(texte, m["articles"])

    def destination(texte):
        x = sans_article(texte)
        for motif, nom in m["destinations"]:
            if est(x, motif):
                return nom
        return None

    if not t:
        return ["inconnue", ""]
    for genre in ("aide", "arreter", "lireEcran", "projets", "retour"):
        if est(t, m[genre]):
            return [genre, ""]
    if est(t, m["nouveauProjet"]):
        return ["aller", "nouveau-projet"]
    ecrit = re.match(m["ecrire"], phrase.strip(), re.IGNORECASE)
    if ecrit:
        return ["ecrire", ecrit.group(1).strip()]
    reste = apres(t, m["allerVerbe"])
    if reste is not None:
        d = destination(reste)
        return ["aller", d] if d else ["ouvrir", sans_article(reste)]
    reste = apres(t, m["ouvrirVerbe"])
    if reste is not None:
        d = destination(reste)
        return ["aller", d] if d else ["ouvrir", sans_debut(sans_article(reste), m["motProjet"])]
    reste = apres(t, m["choisirVerbe"])
    if reste is not None:
        return ["choisir", sans_debut(sans_article(reste), m["motControle"])]
    d = destination(t)
    if d:
        return ["aller", d]
    return ["choisir", sans_article(t)]


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        donnees = json.load(f)
    m = donnees["motifs"]
    resultats = [comprendre(p, m) for p in donnees["phrases"]]
    resultats.append(["formes"] + [forme_simple(p) for p in donnees["phrases"]])
    json.dump(resultats, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
