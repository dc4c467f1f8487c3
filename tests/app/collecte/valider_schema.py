"""Checks JSON texts against a JSON Schema with the python3-jsonschema package.

Usage: valider_schema.py SCHEMA INSTANCE...
Prints one line per instance, "ok" or the first error, and exits 1 when any
instance fails (2 when the schema itself is not valid).
"""
import json
import sys

import jsonschema


def main(arguments):
    with open(arguments[0], encoding="utf-8") as f:
        schema = json.load(f)
    classe = jsonschema.validators.validator_for(schema)
    try:
        classe.check_schema(schema)
    except jsonschema.exceptions.SchemaError as e:
        print("schema: " + e.message)
        return 2
    validateur = classe(schema)
    echec = False
    for chemin in arguments[1:]:
        with open(chemin, encoding="utf-8") as f:
            instance = json.load(f)
        erreur = jsonschema.exceptions.best_match(validateur.iter_errors(instance))
        if erreur is None:
            print(chemin + ": ok")
        else:
            echec = True
            print(chemin + ": " + erreur.message)
    return 1 if echec else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
