#!/usr/bin/env python3
"""The direction of the application's includes, checked file by file.

The application is four static libraries, each linking only those below it:
the core (every folder but design/ and features/, with the root files other
than app and main; no screen), the design kit (design/), the screens
(features/) and the shell (the root files app and main). All of them share
one include root, so the linker alone cannot stop a header of a higher layer
from being included below it; this check does, and it also orders the
folders inside the core and inside the screens, so that no two folders can
include each other, directly or round a longer loop:

- a core folder includes only core folders before it in CORE;
- design/ includes only the foundations of the core (FONDATIONS), never
  domain code: what a component shows comes in as a plain value;
- a screen folder includes the core, design/ and the screens before it in
  ECRANS;
- the shell includes anything.

A folder that is in neither list fails the check until it is given its place.
Run: verifier_couches.py <source root>, or --essais to test the rules.
"""

from __future__ import annotations

import re
import sys
import tempfile
from pathlib import Path

# Core folders, lowest first; "" stands for the root files of the core
# (appareil, appareil_reel, reglages).
CORE = [
    "l10n",
    "systeme",
    "audio",
    "",
    "questionnaire",
    "projet",
    "serveur",
    "qualitatif",
    "donnees",
    "moteur",
    "resultats",
    "collecte",
    "echantillon",
    "carte",
    "papier",
    "accessibilite",
]

# What design/ may read of the core.
FONDATIONS = {"l10n", "systeme"}

# Screen folders under features/, lowest first.
ECRANS = [
    "ia",
    "voix",
    "audio",
    "graphique",
    "guide",
    "apropos",
    "fermeture",
    "compte",
    "partage",
    "carte",
    "donnees",
    "codage",
    "analyse",
    "indicateurs",
    "rapport",
    "questionnaire",
    "echantillon",
    "collecte",
    "papier",
    "projet",
    "accueil",
    "assistant",
]

# Root files of the shell; every other root file is core.
COQUILLE = re.compile(r"^(app|main)(_[a-z0-9_]+)?\.(h|cpp)$")

SOURCES = (".h", ".cpp", ".c", ".h.in")
INCLUSION = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def place(relatif: str) -> tuple[str, str]:
    """(layer, folder) of a path relative to app/."""
    parties = relatif.split("/")
    if len(parties) == 1:
        return ("shell", "") if COQUILLE.match(parties[0]) else ("core", "")
    if parties[0] == "features":
        return ("screens", parties[1] if len(parties) > 2 else "")
    if parties[0] == "design":
        return ("design", "design")
    return ("core", parties[0])


def nom(couche: str, dossier: str) -> str:
    if couche == "screens":
        return f"features/{dossier}"
    if couche == "core" and dossier == "":
        return "the core's root files"
    return f"{dossier}/" if dossier else couche


def sans_place(couche: str, dossier: str) -> str | None:
    """Why a folder has no place in the order, or None."""
    if couche == "core" and dossier not in CORE:
        return f"{dossier}/ has no place in the core's order: add it to CORE in {Path(__file__).name}"
    if couche == "screens" and dossier not in ECRANS:
        return f"features/{dossier}/ has no place in the screens' order: add it to ECRANS in {Path(__file__).name}"
    return None


def refus(source: tuple[str, str], cible: tuple[str, str]) -> str | None:
    """Why `source` may not include `cible`, or None when it may."""
    if source == cible:
        return None
    (cs, ds), (cc, dc) = source, cible
    if cs == "shell":
        return None
    if cs == "core":
        if cc != "core":
            return f"the core includes nothing of the {cc} layer"
        if CORE.index(dc) > CORE.index(ds):
            return f"{nom(cs, ds)} comes before {nom(cc, dc)} in the core's order"
        return None
    if cs == "design":
        if cc == "core" and dc in FONDATIONS:
            return None
        if cc == "core":
            return (f"design/ reads only {' and '.join(sorted(FONDATIONS))} of the core, never domain code: "
                    f"move what both need down to systeme/, or pass it in as a plain value")
        return f"design/ includes nothing of the {cc} layer"
    # screens
    if cc in ("core", "design"):
        return None
    if cc == "shell":
        return "the screens include nothing of the shell"
    if ECRANS.index(dc) > ECRANS.index(ds):
        return f"{nom(cs, ds)} comes before {nom(cc, dc)} in the screens' order"
    return None


def resoudre(inclus: str, fichier: Path, app: Path) -> str | None:
    """The included file relative to app/, as the compiler finds it; None
    for a header outside the application."""
    voisin = (fichier.parent / inclus).resolve()
    if voisin.is_file() and app in voisin.parents:
        return voisin.relative_to(app).as_posix()
    if (app / inclus).is_file() or (app / f"{inclus}.in").is_file():  # or written into the build tree
        return inclus
    return None


def sources(dossier: Path):
    for f in sorted(dossier.rglob("*")):
        if f.is_file() and f.name.endswith(SOURCES):
            yield f


def verifier(racine: Path) -> list[str]:
    app = (racine / "app").resolve()
    fautes: list[str] = []
    places_manquantes: set[str] = set()
    for f in sources(app):
        relatif = f.relative_to(app).as_posix()
        source = place(relatif)
        if (pourquoi := sans_place(*source)) and pourquoi not in places_manquantes:
            places_manquantes.add(pourquoi)
            fautes.append(f"app/{relatif}: {pourquoi}")
            continue
        for numero, ligne in enumerate(f.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUSION.match(ligne)
            if not m:
                continue
            cible_relative = resoudre(m.group(1), f, app)
            if cible_relative is None:
                continue
            cible = place(cible_relative)
            if (pourquoi := sans_place(*cible)) or (pourquoi := refus(source, cible)):
                fautes.append(f'app/{relatif}:{numero}: #include "{m.group(1)}": {pourquoi}')
    return fautes


def essais() -> int:
    """The rules on a small tree: each case is one include and its verdict."""
    cas = [
        # (file, include, allowed)
        ("questionnaire/a.h", "systeme/x.h", True),
        ("questionnaire/a.h", "questionnaire/y.h", True),
        ("questionnaire/a.h", "projet/x.h", False),
        ("projet/a.cpp", "questionnaire/y.h", True),
        ("systeme/a.cpp", "appareil.h", False),
        ("appareil.h", "audio/x.h", True),
        ("audio/a.h", "appareil.h", False),
        ("systeme/a.cpp", "l10n/app_localizations.h", True),
        ("donnees/a.cpp", "design/x.h", False),
        ("moteur/a.cpp", "donnees/x.h", True),
        ("donnees/a.cpp", "moteur/x.h", False),
        ("design/a.h", "systeme/x.h", True),
        ("design/a.h", "l10n/app_localizations.h", True),
        ("design/a.h", "resultats/x.h", False),
        ("design/a.h", "reglages.h", False),
        ("design/a.h", "features/accueil/x.h", False),
        ("features/projet/a.cpp", "features/accueil/x.h", False),
        ("features/accueil/a.cpp", "features/projet/x.h", True),
        ("features/projet/a.cpp", "design/x.h", True),
        ("features/projet/a.cpp", "app.h", False),
        ("features/nouveau/a.cpp", "design/x.h", False),
        ("nouveau/a.cpp", "systeme/x.h", False),
        ("app.cpp", "features/accueil/x.h", True),
        ("main.cpp", "app.h", True),
        ("app_fenetre.cpp", "features/projet/x.h", True),
        ("reglages.cpp", "app.h", False),
    ]
    echecs = 0
    for fichier, inclus, permis in cas:
        with tempfile.TemporaryDirectory() as dossier:
            racine = Path(dossier)
            app = racine / "app"
            for chemin in (fichier, inclus):
                if chemin.startswith("l10n/app_localizations"):
                    chemin += ".in"  # a header written into the build tree from its template
                (app / chemin).parent.mkdir(parents=True, exist_ok=True)
                (app / chemin).touch()
            (app / fichier).write_text(f'#include "{inclus}"\n', encoding="utf-8")
            fautes = verifier(racine)
            if (not fautes) != permis:
                echecs += 1
                print(f"FAILED: {fichier} including {inclus} should be {'allowed' if permis else 'refused'}; "
                      f"got {fautes or 'no fault'}")
    # A refusal names the file, the line and the include.
    with tempfile.TemporaryDirectory() as dossier:
        app = Path(dossier) / "app"
        (app / "design").mkdir(parents=True)
        (app / "papier").mkdir()
        (app / "papier" / "code.h").touch()
        (app / "design" / "vue.h").write_text('#pragma once\n\n#include "papier/code.h"\n', encoding="utf-8")
        fautes = verifier(Path(dossier))
        if not fautes or not fautes[0].startswith('app/design/vue.h:3: #include "papier/code.h": '):
            echecs += 1
            print(f"FAILED: the message should name file, line and include; got {fautes}")
    print(f"{len(cas) + 1 - echecs} of {len(cas) + 1} cases as expected")
    return 1 if echecs else 0


def main(arguments: list[str]) -> int:
    if arguments == ["--essais"]:
        return essais()
    if len(arguments) != 1:
        print(__doc__)
        return 2
    fautes = verifier(Path(arguments[0]))
    for faute in fautes:
        print(faute)
    if fautes:
        print(f"{len(fautes)} include(s) against the layers' direction. A folder includes only those before it:")
        print("  core:    " + " < ".join(d or "(root files)" for d in CORE))
        print("  design:  " + " and ".join(sorted(FONDATIONS)) + " of the core")
        print("  screens: the core, design, then " + " < ".join(ECRANS))
        return 1
    print("every include goes down the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
