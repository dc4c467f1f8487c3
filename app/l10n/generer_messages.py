#!/usr/bin/env python3
"""Generates AppLocalizations (French and English) from the message tables.

Every file given on the command line is one table: a JSON object whose keys are
message names (C++ identifiers) and whose values are

    {"parametres": {"n": "entier", "nom": "texte"},   # in call order; optional
                                                       # ("nom": a text that names a
                                                       # place, a person or a file)
     "fr": "...", "en": "...",
     "description": "..."}                             # optional, copied as a comment

Keys starting with "@" are comments and are skipped. A message text is literal
text with placeholders:

    {nom}                                   the parameter, inserted unchanged
                                            (an "entier" in decimal digits, no grouping);
                                            in French, a "de " written just before a
                                            "nom" parameter becomes "d'" when the
                                            name starts with a vowel or a mute h
                                            ("Import de {fichier}": "Import d'enquete.csv")
    {n, plural, =0{...} one{...} other{...}}
                                            chosen by the count n: an exact case
                                            "=K" when n is K, else the language's
                                            plural category (French: 0 and 1 are
                                            "one"; English: only 1), else "other"
    \\{  \\}  \\\\                             a literal brace or backslash

The case texts may hold placeholders and plurals themselves. The generator
refuses, with the file and message named: a name given by two tables, a
placeholder without a parameter, a parameter never used, a plural over a
non-integer, a plural without "other", and a French "one" case that could not
state 0 (no "=0" case and no {n} in it: French puts 0 with 1, so "1 ligne"
would be shown for an empty table).
"""

import argparse
import json
import keyword
import os
import re
import sys

LANGUES = [("fr", "Fr"), ("en", "En")]
TYPES = {"entier": "qint64", "texte": "const QString&", "nom": "const QString&"}
# Members of the hand-written part of the class; a message may not take these names.
RESERVES = {"of", "localeName", "francais", "texte", "installer", "supporte",
            "categoriePluriel", "AppLocalizations", "AppLocalizationsFr",
            "AppLocalizationsEn"}
IDENTIFIANT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")
CPP_RESERVES = set(keyword.kwlist) | {
    "and", "auto", "bool", "break", "case", "char", "class", "const", "default",
    "delete", "double", "enum", "explicit", "float", "int", "long", "namespace",
    "new", "operator", "private", "protected", "public", "register", "return",
    "short", "signed", "sizeof", "static", "struct", "switch", "template", "this",
    "throw", "typedef", "union", "unsigned", "using", "virtual", "void", "volatile",
    "t"}  # "t" is the text being built in every generated body


class ErreurTable(Exception):
    pass


# --- Parsing of one message text -------------------------------------------
# A parsed text is a list of pieces: ("lit", text), ("param", name) or
# ("pluriel", name, [(selector, pieces), ...]).

class Lecteur:
    def __init__(self, texte):
        self.texte = texte
        self.i = 0

    def erreur(self, quoi):
        raise ErreurTable(f"{quoi} (position {self.i} in {self.texte!r})")

    def fin(self):
        return self.i >= len(self.texte)

    def car(self):
        return self.texte[self.i]

    def espaces(self):
        while not self.fin() and self.car().isspace():
            self.i += 1

    def mot(self):
        debut = self.i
        while not self.fin() and (self.car().isalnum() or self.car() in "_=-"):
            self.i += 1
        return self.texte[debut:self.i]

    def pieces(self, dans_cas):
        pieces, litteral = [], []
        while not self.fin():
            c = self.car()
            if c == "\\":
                if self.i + 1 >= len(self.texte) or self.texte[self.i + 1] not in "{}\\":
                    self.erreur("a backslash must escape {, } or \\")
                litteral.append(self.texte[self.i + 1])
                self.i += 2
            elif c == "{":
                if litteral:
                    pieces.append(("lit", "".join(litteral)))
                    litteral = []
                pieces.append(self.accolade())
            elif c == "}":
                if dans_cas:
                    break
                self.erreur("unmatched }")
            else:
                litteral.append(c)
                self.i += 1
        if litteral:
            pieces.append(("lit", "".join(litteral)))
        return pieces

    def accolade(self):
        self.i += 1  # {
        self.espaces()
        nom = self.mot()
        if not IDENTIFIANT.match(nom):
            self.erreur("a placeholder needs a parameter name")
        self.espaces()
        if not self.fin() and self.car() == "}":
            self.i += 1
            return ("param", nom)
        if self.fin() or self.car() != ",":
            self.erreur(f"expected }} or , after {nom}")
        self.i += 1
        self.espaces()
        genre = self.mot()
        if genre != "plural":
            self.erreur(f"unknown kind {genre!r}; only plural is known")
        self.espaces()
        if self.fin() or self.car() != ",":
            self.erreur("expected , after plural")
        self.i += 1
        cas = []
        while True:
            self.espaces()
            if self.fin():
                self.erreur("unterminated plural")
            if self.car() == "}":
                self.i += 1
                break
            selecteur = self.mot()
            if not (selecteur in ("one", "other") or re.fullmatch(r"=\d+", selecteur)):
                self.erreur(f"unknown plural case {selecteur!r} (use =K, one or other)")
            if any(s == selecteur for s, _ in cas):
                self.erreur(f"plural case {selecteur} given twice")
            self.espaces()
            if self.fin() or self.car() != "{":
                self.erreur(f"expected {{ after {selecteur}")
            self.i += 1
            contenu = self.pieces(dans_cas=True)
            if self.fin():
                self.erreur("unterminated plural case")
            self.i += 1  # }
            cas.append((selecteur, contenu))
        if not any(s == "other" for s, _ in cas):
            self.erreur(f"the plural over {nom} has no other case")
        return ("pluriel", nom, cas)


def analyser(texte):
    lecteur = Lecteur(texte)
    pieces = lecteur.pieces(dans_cas=False)
    return pieces


def noms_utilises(pieces, vus):
    for p in pieces:
        if p[0] == "param":
            vus.add(p[1])
        elif p[0] == "pluriel":
            vus.add(p[1])
            for _, sous in p[2]:
                noms_utilises(sous, vus)
    return vus


def verifier_pluriels(pieces, langue, parametres):
    for p in pieces:
        if p[0] != "pluriel":
            continue
        nom, cas = p[1], p[2]
        if parametres.get(nom) != "entier":
            raise ErreurTable(f"the plural over {nom} needs an entier parameter")
        selecteurs = {s for s, _ in cas}
        if langue == "fr" and "=0" not in selecteurs and "one" in selecteurs:
            un = dict(cas)["one"]
            if nom not in {q[1] for q in un if q[0] == "param"}:
                raise ErreurTable(
                    f"French puts 0 with 1: the one case of {nom} is also shown for 0, "
                    f"so write {{{nom}}} in it instead of 1, or add an =0 case")
        for _, sous in cas:
            verifier_pluriels(sous, langue, parametres)


# --- Reading the tables ------------------------------------------------------

def lire_tables(chemins):
    messages = {}  # name -> (file, entry, {langue: pieces})
    for chemin in sorted(chemins, key=os.path.basename):
        fichier = os.path.basename(chemin)
        try:
            with open(chemin, encoding="utf-8") as f:
                table = json.load(f)
        except (OSError, ValueError) as e:
            raise ErreurTable(f"{chemin}: cannot be read as JSON: {e}")
        if not isinstance(table, dict):
            raise ErreurTable(f"{chemin}: a table is a JSON object of messages")
        for nom, entree in table.items():
            if nom.startswith("@"):
                continue
            ou = f"{chemin}: message {nom}"
            try:
                messages_lu = lire_message(nom, entree)
            except ErreurTable as e:
                raise ErreurTable(f"{ou}: {e}")
            if nom in messages:
                raise ErreurTable(f"{ou}: already given by {messages[nom][0]}")
            messages[nom] = (fichier,) + messages_lu
    return messages


def lire_message(nom, entree):
    if not IDENTIFIANT.match(nom) or nom in CPP_RESERVES or nom in RESERVES:
        raise ErreurTable("the name must be a C++ identifier not used by the class")
    if not isinstance(entree, dict):
        raise ErreurTable("a message is an object with fr and en")
    parametres = entree.get("parametres", {})
    if not isinstance(parametres, dict):
        raise ErreurTable("parametres is an object of name: type")
    for p, genre in parametres.items():
        if not IDENTIFIANT.match(p) or p in CPP_RESERVES:
            raise ErreurTable(f"parameter {p!r} is not a usable C++ name")
        if genre not in TYPES:
            raise ErreurTable(f"parameter {p} has type {genre!r}; use entier, texte or nom")
    textes = {}
    for langue, _ in LANGUES:
        texte = entree.get(langue)
        if not isinstance(texte, str):
            raise ErreurTable(f"no {langue} text")
        try:
            pieces = analyser(texte)
            utilises = noms_utilises(pieces, set())
            inconnus = utilises - set(parametres)
            if inconnus:
                raise ErreurTable(f"unknown placeholder {sorted(inconnus)[0]}")
            oublies = [p for p in parametres if p not in utilises]
            if oublies:
                raise ErreurTable(f"parameter {oublies[0]} is never used")
            verifier_pluriels(pieces, langue, parametres)
        except ErreurTable as e:
            raise ErreurTable(f"{langue}: {e}")
        textes[langue] = pieces
    description = entree.get("description", "")
    return entree.get("parametres", {}), textes, description if isinstance(description, str) else ""


# --- C++ output --------------------------------------------------------------

def litteral_cpp(texte):
    sortie = []
    for c in texte:
        if c == "\\":
            sortie.append("\\\\")
        elif c == '"':
            sortie.append('\\"')
        elif ord(c) < 0x20 or ord(c) == 0x7F:
            sortie.append("\\%03o" % ord(c))
        else:
            sortie.append(c)
    return 'QStringLiteral("' + "".join(sortie) + '")'


def signature(parametres):
    return ", ".join(f"{TYPES[genre]} {nom}" for nom, genre in parametres.items())


DE_FINAL = re.compile(r"(?:^|(?<=[\s(]))de \Z")


def corps(pieces, parametres, retrait, francais=False):
    lignes = []
    for i, p in enumerate(pieces):
        suivant = pieces[i + 1] if i + 1 < len(pieces) else None
        texte_suit = suivant is not None and suivant[0] == "param" and parametres[suivant[1]] == "nom"
        if p[0] == "lit" and francais and texte_suit and DE_FINAL.search(p[1]):
            # The "de " goes with the name that follows, which decides its elision.
            avant = p[1][:-3]
            if avant:
                lignes.append(f"{retrait}t += {litteral_cpp(avant)};")
        elif p[0] == "lit":
            lignes.append(f"{retrait}t += {litteral_cpp(p[1])};")
        elif p[0] == "param":
            precedent = pieces[i - 1] if i > 0 else None
            elide = (francais and parametres[p[1]] == "nom" and precedent is not None
                     and precedent[0] == "lit" and DE_FINAL.search(precedent[1]))
            if parametres[p[1]] == "entier":
                lignes.append(f"{retrait}t += QString::number({p[1]});")
            elif elide:
                lignes.append(f"{retrait}t += elision::de({p[1]});")
            else:
                lignes.append(f"{retrait}t += {p[1]};")
        else:
            nom, cas = p[1], p[2]
            exacts = [(s, c) for s, c in cas if s.startswith("=")]
            un = [c for s, c in cas if s == "one"]
            autre = [c for s, c in cas if s == "other"][0]
            premiere = True
            for selecteur, contenu in exacts:
                mot = "if" if premiere else "} else if"
                lignes.append(f"{retrait}{mot} ({nom} == {selecteur[1:]}) {{")
                lignes += corps(contenu, parametres, retrait + "  ", francais)
                premiere = False
            if un:
                mot = "if" if premiere else "} else if"
                lignes.append(f"{retrait}{mot} (categoriePluriel({nom}) == Pluriel::un) {{")
                lignes += corps(un[0], parametres, retrait + "  ", francais)
                premiere = False
            if premiere:
                lignes += corps(autre, parametres, retrait, francais)
            else:
                lignes.append(f"{retrait}}} else {{")
                lignes += corps(autre, parametres, retrait + "  ", francais)
                lignes.append(f"{retrait}}}")
    return lignes


def commentaire(fichier, description):
    texte = f"// {description} ({fichier})" if description else f"// ({fichier})"
    return texte.replace("\n", " ")


def generer(messages, modele):
    abstraits, declarations, definitions = [], [], []
    for nom, (fichier, parametres, textes, description) in messages.items():
        sig = signature(parametres)
        abstraits.append(f"  {commentaire(fichier, description)}")
        abstraits.append(f"  virtual QString {nom}({sig}) const = 0;")
        declarations.append(f"  QString {nom}({sig}) const override;")
    entete = modele.replace("@MESSAGES@", "\n".join(abstraits))
    entete = entete.replace("@MESSAGES_SURCHARGES@", "\n".join(declarations))
    definitions.append("// Generated by app/l10n/generer_messages.py from the message tables; do not edit.")
    definitions.append('#include "l10n/app_localizations.h"')
    definitions.append('#include "l10n/elision.h"')
    definitions.append("")
    definitions.append("namespace tessamuro {")
    for langue, classe in LANGUES:
        for nom, (_, parametres, textes, _) in messages.items():
            definitions.append("")
            definitions.append(f"QString AppLocalizations{classe}::{nom}({signature(parametres)}) const {{")
            definitions.append("  QString t;")
            definitions += corps(textes[langue], parametres, "  ", langue == "fr")
            definitions.append("  return t;")
            definitions.append("}")
    definitions.append("")
    definitions.append("}  // namespace tessamuro")
    return entete, "\n".join(definitions) + "\n"


def ecrire_si_change(chemin, contenu):
    # An unchanged output keeps its time, so that nothing recompiles for nothing.
    try:
        with open(chemin, encoding="utf-8") as f:
            if f.read() == contenu:
                return
    except OSError:
        pass
    with open(chemin, "w", encoding="utf-8") as f:
        f.write(contenu)


def principal():
    arguments = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    arguments.add_argument("--modele", required=True, help="app_localizations.h.in")
    arguments.add_argument("--sortie", required=True, help="folder of the generated files")
    arguments.add_argument("tables", nargs="+")
    a = arguments.parse_args()
    try:
        messages = lire_tables(a.tables)
        with open(a.modele, encoding="utf-8") as f:
            modele = f.read()
        entete, source = generer(messages, modele)
    except ErreurTable as e:
        print(f"generer_messages: error: {e}", file=sys.stderr)
        return 1
    os.makedirs(a.sortie, exist_ok=True)
    ecrire_si_change(os.path.join(a.sortie, "app_localizations.h"), entete)
    ecrire_si_change(os.path.join(a.sortie, "app_localizations_messages.cpp"), source)
    return 0


if __name__ == "__main__":
    sys.exit(principal())
