"""What the converters of the reference files delivered with the program share:
the program's text folding, the check of an input's SHA-256 and the one way
the outputs are written (UTF-8, keys in the order given, no trailing space),
so that running a converter twice gives the same bytes.
"""

import hashlib
import json
import os

ICI = os.path.dirname(os.path.abspath(__file__))
RACINE = os.path.dirname(ICI)

# The program's folding for search (systeme/pliage): lower case, then each
# accented letter replaced by the plain letter at the same place.
_ACCENTS = "àâäáãåçéèêëíìîïñóòôöõúùûüýÿœæ"
_PLAINES = "aaaaaaceeeeiiiinooooouuuuyyoa"
_TABLE = str.maketrans(_ACCENTS, _PLAINES)


def plier(texte):
    return texte.lower().translate(_TABLE)


def cle_de_nom(texte):
    """A name reduced to its folded letters and digits: "N'Zi" and "Nzi",
    "Agnéby-Tiassa" and "Agneby Tiassa" give the same key."""
    return "".join(c for c in plier(texte) if c.isalnum())


class ErreurEntree(Exception):
    pass


def verifier_empreinte(chemin, attendue):
    """Refuses an input whose SHA-256 is not the pinned one: another version
    of a package or of a table would silently change the output."""
    h = hashlib.sha256()
    with open(chemin, "rb") as f:
        for bloc in iter(lambda: f.read(1 << 20), b""):
            h.update(bloc)
    if h.hexdigest() != attendue:
        raise ErreurEntree(f"{chemin}: SHA-256 {h.hexdigest()}, attendu {attendue}")


def dossier_partage(nom):
    """The folder shared/<nom> beside the clone (a worktree in wt/ sits one
    folder deeper), or None."""
    for haut in ("..", os.path.join("..", "..")):
        chemin = os.path.normpath(os.path.join(RACINE, haut, "shared", nom))
        if os.path.isdir(chemin):
            return chemin
    return None


def json_compact(valeur):
    return json.dumps(valeur, ensure_ascii=False, separators=(",", ":"))


def ecrire(chemin, texte):
    with open(chemin, "w", encoding="utf-8", newline="\n") as f:
        f.write(texte)
