#!/usr/bin/env python3
"""Data files of the import tests, written by the programs people use: CSV and
TSV by Python's csv module (its "excel" and "excel-tab" dialects, one file in
Windows-1252 with ";" as Excel writes it in French), and a workbook converted
from the CSV by LibreOffice headless. Beside them, the table Python's csv
module reads back from each text file, as JSON, which the tests compare with.

Run from the repository's root: python3 scripts/references/fichiers_import.py
"""
import csv
import json
import os
import shutil
import subprocess
import tempfile

DOSSIER = os.path.join("tests", "app", "donnees", "references")

LIGNES = [
    ["id", "Âge (années)", "Sexe", "Commentaire", "Date d'entretien", "Revenu"],
    ["1", "34", "Femme", "Très bien, merci", "2024-01-31", "1 234,5"],
    ["2", "27", "Homme", 'Il a dit "non"', "31/01/2024", "980"],
    ["3", "", "femme", "Deux lignes\nen une", "01/02/2024", "n/a"],
    ["4", "61", "Homme", "", "2024-02-03", "2 100"],
    ["5", "45", "Femme", "l’école; la rue", "2024-02-04", "1500,75"],
]


def ecrire(nom, dialecte, encodage="utf-8", delimiteur=None):
    chemin = os.path.join(DOSSIER, nom)
    options = {"delimiter": delimiteur} if delimiteur else {}
    with open(chemin, "w", newline="", encoding=encodage) as f:
        csv.writer(f, dialect=dialecte, **options).writerows(LIGNES)
    with open(chemin, newline="", encoding=encodage) as f:
        relu = list(csv.reader(f, dialect=dialecte, **options))
    with open(chemin + ".json", "w", encoding="utf-8") as f:
        json.dump(relu, f, ensure_ascii=False, indent=1)
    return chemin


def main():
    os.makedirs(DOSSIER, exist_ok=True)
    source = ecrire("import_python.csv", "excel")
    ecrire("import_python.tsv", "excel-tab")
    ecrire("import_python_cp1252.csv", "excel", encodage="cp1252", delimiteur=";")
    with tempfile.TemporaryDirectory() as tmp:
        # 44 = ",", 34 = '"', 76 = UTF-8; every column as text ("2"), so that
        # the workbook holds what the CSV holds.
        subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + tmp + "/profil",
                        "--infilter=CSV:44,34,76,1,1/2/2/2/3/2/4/2/5/2/6/2",
                        "--convert-to", "xlsx", "--outdir", tmp, source], check=True)
        shutil.copy(os.path.join(tmp, "import_python.xlsx"), os.path.join(DOSSIER, "import_libreoffice.xlsx"))


if __name__ == "__main__":
    main()
