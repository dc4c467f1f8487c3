#!/usr/bin/env python3
"""What a REFI-QDA project must hold beyond its schema, checked from outside
the program: every CodeRef and NoteRef names an element of the file, GUIDs
are unique, every "internal://" path has its archive entry, and each text
selection lies inside its source, 0 <= start < end <= the number of code
points of the entry's text (counted here by Python, not by the program).

Usage: verifier_qdpx.py FILE.qdpx
Prints one line per fault and exits 1 when there is any.
"""
import sys
import xml.etree.ElementTree as ET
import zipfile

NS = "{urn:QDA-XML:project:1.0}"


def main(chemin):
    fautes = []
    with zipfile.ZipFile(chemin) as archive:
        noms = archive.namelist()
        qde = [n for n in noms if n.lower().endswith(".qde")]
        if len(qde) != 1:
            print(f"expected one .qde, found {qde}")
            return 1
        racine = ET.fromstring(archive.read(qde[0]))
        guids = [e.get("guid") for e in racine.iter() if e.get("guid") is not None]
        for g in {g for g in guids if guids.count(g) > 1}:
            fautes.append(f"GUID used twice: {g}")
        codes = {e.get("guid") for e in racine.iter(NS + "Code")}
        notes = {e.get("guid") for e in racine.iter(NS + "Note")}
        for ref in racine.iter(NS + "CodeRef"):
            if ref.get("targetGUID") not in codes:
                fautes.append(f"CodeRef to no code: {ref.get('targetGUID')}")
        for ref in racine.iter(NS + "NoteRef"):
            if ref.get("targetGUID") not in notes:
                fautes.append(f"NoteRef to no note: {ref.get('targetGUID')}")
        for source in racine.iter(NS + "TextSource"):
            chemin_texte = source.get("plainTextPath", "")
            if not chemin_texte.startswith("internal://"):
                fautes.append(f"source without internal path: {source.get('guid')}")
                continue
            entree = "sources/" + chemin_texte[len("internal://"):]
            if entree not in noms:
                fautes.append(f"no entry {entree}")
                continue
            points = len(archive.read(entree).decode("utf-8"))
            for sel in source.iter(NS + "PlainTextSelection"):
                debut, fin = int(sel.get("startPosition")), int(sel.get("endPosition"))
                if not 0 <= debut < fin <= points:
                    fautes.append(f"selection {sel.get('guid')} {debut}..{fin} outside 0..{points}")
    for f in fautes:
        print(f)
    return 1 if fautes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
