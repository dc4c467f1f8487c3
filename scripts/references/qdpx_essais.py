#!/usr/bin/env python3
"""Small REFI-QDA projects for the import tests, written by Python's zipfile
and ElementTree as another program would write them, each beside what an
import must keep of it, as JSON (counted and cut here, by Python, not by the
program):

- homonymes: codes of one name under different parents, two of one name
  under the same parent, codings made with each;
- notes_codes: notes on codes (inline and in an internal file, one note named
  by two codes, a code with a description and a note);
- notes_sources: notes on sources, a source's description, the project's own
  note and description, a note nothing refers to, a BOM and lone CR line ends;
- notes_selections: notes on selections and on their codings, a description
  standing in for a note and one beside notes, a coding of the whole source,
  emoji sequences, combining characters and CR LF line ends.

The JSON holds the codes as paths ("Lieux/Autre") in tree order, the
descriptions and the memos of codes by path, the documents (title, text with LF line ends, memo), the
coded passages (document, code path, text, memo) in document then text
order, the counts of the import and what it leaves out, kind by kind.

Every project document is checked against the published schema with xmllint
when it is installed (SCHEMA below, or the path given as first argument).

Run from the repository's root: python3 scripts/references/qdpx_essais.py
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import uuid
import xml.etree.ElementTree as ET
import zipfile

DOSSIER = os.path.join("tests", "app", "qualitatif", "references")
SCHEMA = os.path.join("..", "shared", "corpus", "refi-qda", "Project-mrt2019.xsd")
NS = "urn:QDA-XML:project:1.0"
# Fixed identifiers, so that running the script again gives the same bytes.
GUIDS = (str(uuid.UUID(int=(0x5EED << 96) + n, version=4)) for n in range(1, 10**6))


def guid():
    return next(GUIDS)


class Code:
    def __init__(self, nom, enfants=(), notes=(), description=None):
        self.guid = guid()
        self.nom = nom
        self.enfants = list(enfants)
        self.notes = list(notes)
        self.description = description


class Note:
    def __init__(self, texte, fichier=False):
        self.guid = guid()
        self.texte = texte
        self.fichier = fichier  # its text in an internal file rather than inline


class Selection:
    """A range in code points of the text as written, its codings (code,
    notes of the coding), its notes and its description."""

    def __init__(self, debut, fin, codages, notes=(), description=None):
        self.guid = guid()
        self.debut, self.fin = debut, fin
        self.codages = [(c, list(n)) for c, n in codages]
        self.notes = list(notes)
        self.description = description


def mot(texte, extrait, codages, **options):
    """The selection of the first place of `extrait` in `texte`, in code points."""
    debut = texte.index(extrait)
    return Selection(debut, debut + len(extrait), codages, **options)


class Source:
    def __init__(self, nom, texte, selections=(), notes=(), description=None, bom=False, codages=()):
        self.guid = guid()
        self.nom = nom
        self.texte = texte
        self.selections = list(selections)
        self.notes = list(notes)
        self.description = description
        self.bom = bom
        self.codages = [(c, list(n)) for c, n in codages]  # codings of the whole source


class Projet:
    def __init__(self, codes, sources, notes=(), description=None, notes_libres=()):
        self.codes = codes
        self.sources = sources
        self.notes = list(notes)            # the project's own notes
        self.description = description
        self.notes_libres = list(notes_libres)  # notes nothing refers to


def el(parent, nom, **attributs):
    return ET.SubElement(parent, "{%s}%s" % (NS, nom), {k: str(v) for k, v in attributs.items()})


def refs(parent, notes):
    for n in notes:
        el(parent, "NoteRef", targetGUID=n.guid)


def ecrire_code(parent, code):
    e = el(parent, "Code", guid=code.guid, name=code.nom, isCodable="true")
    if code.description is not None:
        el(e, "Description").text = code.description
    refs(e, code.notes)
    for enfant in code.enfants:
        ecrire_code(e, enfant)


def ecrire_codages(parent, codages):
    for code, notes in codages:
        c = el(parent, "Coding", guid=guid(), creatingUser=UTILISATEUR)
        el(c, "CodeRef", targetGUID=code.guid)
        refs(c, notes)


UTILISATEUR = guid()


def toutes_les_notes(projet):
    vues, ordre = set(), []

    def ajouter(notes):
        for n in notes:
            if n.guid not in vues:
                vues.add(n.guid)
                ordre.append(n)

    def parcourir(code):
        ajouter(code.notes)
        for e in code.enfants:
            parcourir(e)

    for c in projet.codes:
        parcourir(c)
    for s in projet.sources:
        for sel in s.selections:
            ajouter(sel.notes)
            for _, notes in sel.codages:
                ajouter(notes)
        for _, notes in s.codages:
            ajouter(notes)
        ajouter(s.notes)
    ajouter(projet.notes)
    ajouter(projet.notes_libres)
    return ordre


def archive(projet):
    """The .qdpx bytes: the source texts, the files of notes kept apart, and
    the project document last."""
    ET.register_namespace("", NS)
    racine = ET.Element("{%s}Project" % NS, {"name": "Essai", "origin": "qdpx_essais.py",
                                             "creatingUserGUID": UTILISATEUR})
    users = el(racine, "Users")
    el(users, "User", guid=UTILISATEUR, name="Essai")
    codes = el(el(racine, "CodeBook"), "Codes")
    for c in projet.codes:
        ecrire_code(codes, c)
    entrees = []
    sources = el(racine, "Sources")
    for s in projet.sources:
        t = el(sources, "TextSource", guid=s.guid, name=s.nom, plainTextPath="internal://%s.txt" % s.guid)
        if s.description is not None:
            el(t, "Description").text = s.description
        for sel in s.selections:
            x = el(t, "PlainTextSelection", guid=sel.guid, startPosition=sel.debut, endPosition=sel.fin)
            if sel.description is not None:
                el(x, "Description").text = sel.description
            ecrire_codages(x, sel.codages)
            refs(x, sel.notes)
        ecrire_codages(t, s.codages)
        refs(t, s.notes)
        entrees.append(("sources/%s.txt" % s.guid, ("\ufeff" if s.bom else "") + s.texte))
    toutes = toutes_les_notes(projet)
    notes = el(racine, "Notes") if toutes else None  # the schema wants one Note at least
    for n in toutes:
        note = el(notes, "Note", guid=n.guid, name="Note")
        if n.fichier:
            note.set("plainTextPath", "internal://note-%s.txt" % n.guid)
            entrees.append(("sources/note-%s.txt" % n.guid, n.texte))
        else:
            el(note, "PlainTextContent").text = n.texte
    if projet.description is not None:
        el(racine, "Description").text = projet.description
    refs(racine, projet.notes)
    qde = b'<?xml version="1.0" encoding="utf-8"?>' + ET.tostring(racine, encoding="utf-8", xml_declaration=False)
    return entrees, qde


def normaliser(texte):
    return texte.replace("\r\n", "\n").replace("\r", "\n")


def memo(notes):
    return "\n".join(n.texte.strip() for n in notes if n.texte.strip())


def attendu(projet):
    """What the import keeps: codes by path, one code per name under a
    parent (case aside), the first of them giving its place."""
    chemins, memos_codes, descriptions, vers = [], {}, {}, {}

    def parcourir(code, parent):
        cle = (parent, code.nom.strip().lower())
        if cle not in vers:
            chemin = (parent + "/" if parent else "") + code.nom.strip()
            vers[cle] = chemin
            chemins.append(chemin)
            if (code.description or "").strip():
                descriptions[chemin] = code.description.strip()
        chemin = vers[cle]
        texte = memo(code.notes)
        deja = memos_codes.get(chemin, "")
        if texte and ("\n" + texte + "\n") not in ("\n" + deja + "\n"):
            memos_codes[chemin] = (deja + "\n" + texte) if deja else texte
        code.chemin = chemin
        for e in code.enfants:
            parcourir(e, chemin)

    for c in projet.codes:
        parcourir(c, "")
    documents, passages = [], []
    passages_ordonnes = []
    for i, s in enumerate(projet.sources):
        documents.append({"titre": s.nom, "texte": normaliser(s.texte), "memo": memo(s.notes)})
        entieres = [Selection(0, len(s.texte), s.codages)] if s.codages else []
        for sel in s.selections + entieres:
            extrait = normaliser(s.texte[sel.debut:sel.fin])
            for k, (code, notes) in enumerate(sel.codages):
                morceaux = []
                if k == 0:
                    morceaux.append(memo(sel.notes) or (sel.description or "").strip())
                morceaux.append(memo(notes))
                passages_ordonnes.append(((i, sel.debut, sel.fin, code.chemin),
                                          {"document": s.nom, "code": code.chemin, "texte": extrait,
                                           "memo": "\n".join(m for m in morceaux if m)}))
    passages_ordonnes.sort(key=lambda p: p[0])
    passages = [p for _, p in passages_ordonnes]
    return {"codes": chemins, "descriptions_codes": descriptions, "memos_codes": {c: memos_codes[c] for c in chemins if c in memos_codes},
            "documents": documents, "passages": passages,
            "compte": {"codes": len(chemins), "documents": len(documents), "passages": len(passages)}}


def homonymes():
    autre_emotions = Code("Autre")
    detail = Code("Détail")
    autre_lieux = Code("Autre", [detail])
    autre_majuscules = Code("AUTRE")  # the same code as Lieux/Autre
    autre_racine = Code("Autre")
    codes = [Code("Émotions", [Code("Joie"), autre_emotions]),
             Code("Lieux", [Code("Marché"), autre_lieux, autre_majuscules]),
             autre_racine]
    texte = "Je me sens seule au marché.\r\nAutre chose : le bus, et le soir une autre peur."
    sources = [Source("Entretien marché", texte, [
        mot(texte, "seule", [(autre_emotions, [])]),
        mot(texte, "marché", [(autre_lieux, [])]),
        mot(texte, "Autre chose", [(autre_majuscules, [])]),
        mot(texte, "le bus", [(detail, [])]),
        mot(texte, "autre peur", [(autre_racine, []), (autre_emotions, [])]),
    ])]
    return Projet(codes, sources), []


def notes_codes():
    commune = Note("Voir aussi le carnet de terrain.")
    peur = Code("Peur", notes=[Note("  Ce qui inquiète la personne. "), Note("Définie avec l'équipe\nen mars.", fichier=True),
                               commune])
    avenir = Code("Avenir", notes=[Note("Projets 👨‍👩‍👧 et re\u0301ves 🇫🇷"), commune])
    espoir = Code("Espoir", [avenir], notes=[Note("Thème large.")], description="Ce qui donne de l'élan.")
    codes = [peur, espoir]
    texte = "J'ai peur pour mes enfants mais j'espère qu'ils iront loin."
    sources = [Source("Entretien Awa", texte, [mot(texte, "peur pour mes enfants", [(peur, [])]),
                                               mot(texte, "qu'ils iront loin", [(avenir, [])])])]
    return Projet(codes, sources), []


def notes_sources():
    code = Code("Transport")
    texte_un = "Le bus passe à sept heures.\nIl est toujours plein."
    texte_deux = "Premier jour.\rDeuxième jour : le bus en panne.\rTroisième."
    sources = [
        Source("Observation gare", texte_un, [mot(texte_un, "bus", [(code, [])])],
               notes=[Note("Observé depuis le quai n° 2.")], description="Carnet de Koffi"),
        Source("Journal", texte_deux, [mot(texte_deux, "le bus en panne", [(code, [])])],
               notes=[Note("Écrit chaque soir."), Note("Tenu par Aya 🙂.", fichier=True)], bom=True),
        Source("Sans note", "Rien à signaler."),
    ]
    projet = Projet([code], sources, notes=[Note("Projet pilote, vague 1.")], description="Étude des trajets",
                    notes_libres=[Note("Une note que rien ne cite.")])
    return projet, [["description", 2], ["note", 2]]


def notes_selections():
    joie = Code("Joie")
    famille = Code("Famille")
    lieu = Code("Lieu")
    codes = [Code("Vécu", [joie, famille]), lieu]
    texte = "👨‍👩‍👧 Nous étions ensemble 🇫🇷.\r\nLa fe\u0302te au village, puis le retour."
    # The family emoji is five code points, the flag two, ê two (e + U+0302).
    sources = [Source("Récit", texte, [
        mot(texte, "👨‍👩‍👧", [(famille, [])], notes=[Note("La famille entière.")]),
        mot(texte, "ensemble 🇫🇷", [(joie, [Note("Joie partagée.")]), (famille, [Note("Toute la famille.")])]),
        mot(texte, "fe\u0302te", [(joie, [])], description="Une fête, décrite ici."),
        mot(texte, "village", [(lieu, [])], notes=[Note("Le village natal.")], description="Ce que la note dit déjà."),
        mot(texte, "retour", [(lieu, [Note("Le chemin du retour.")])], notes=[Note("Fin du récit.")]),
    ], codages=[(famille, [Note("Tout le récit parle de la famille.")])])]
    return Projet(codes, sources), [["description", 1]]


FIXTURES = [("homonymes", homonymes), ("notes_codes", notes_codes), ("notes_sources", notes_sources),
            ("notes_selections", notes_selections)]


def main():
    schema = sys.argv[1] if len(sys.argv) > 1 else SCHEMA
    os.makedirs(DOSSIER, exist_ok=True)
    for nom, fabrique in FIXTURES:
        projet, non_repris = fabrique()
        entrees, qde = archive(projet)
        chemin = os.path.join(DOSSIER, nom + ".qdpx")
        with zipfile.ZipFile(chemin, "w", zipfile.ZIP_DEFLATED) as z:
            for entree, texte in entrees:
                z.writestr(zipfile.ZipInfo(entree, (2024, 1, 1, 0, 0, 0)), texte.encode("utf-8"),
                           zipfile.ZIP_DEFLATED)
            z.writestr(zipfile.ZipInfo("project.qde", (2024, 1, 1, 0, 0, 0)), qde, zipfile.ZIP_DEFLATED)
        donnees = attendu(projet)
        donnees["non_repris"] = non_repris
        with open(os.path.join(DOSSIER, nom + ".json"), "w", encoding="utf-8") as f:
            json.dump(donnees, f, ensure_ascii=False, indent=1)
            f.write("\n")
        if shutil.which("xmllint") and os.path.exists(schema):
            with tempfile.NamedTemporaryFile(suffix=".qde") as f:
                f.write(qde)
                f.flush()
                subprocess.run(["xmllint", "--noout", "--schema", schema, f.name], check=True,
                               stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
