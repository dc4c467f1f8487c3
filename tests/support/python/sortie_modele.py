"""The command line of the independent models whose printed lines the C++
tests read from a committed file: without argument the lines are printed;
with --verifier FILE the run fails unless FILE holds exactly them."""
import sys


def sortir(lignes):
    texte = "\n".join(lignes) + "\n"
    if len(sys.argv) == 3 and sys.argv[1] == "--verifier":
        with open(sys.argv[2], encoding="utf-8") as f:
            if f.read() != texte:
                print(f"{sys.argv[2]} differs from what this script prints", file=sys.stderr)
                return 1
        return 0
    sys.stdout.write(texte)
    return 0
