#!/usr/bin/env bash
# Runs the fuzz target of the WAV toolbox for the given number of seconds
# (default 300) on JOBS workers (default 4), seeded with WAV files written
# here: 16 kHz mono, 48 kHz stereo, 8 kHz and 44.1 kHz, odd chunks before the
# data, 8-bit samples, and headers claiming 1 Hz, 4,294,967,295 Hz and
# 65,535 channels. See commun.sh.
source "$(dirname "$0")/commun.sh" fuzz_wav "$@"
mkdir -p corpus_wav
python3 - corpus_wav <<'PY'
import math, struct, sys
dossier = sys.argv[1]
def wav(nom, canaux, frequence, images, bits=16, avant=b"", debit=None):
    octets = bits // 8
    donnees = b"".join(struct.pack("<h", int(8000 * math.sin(i / 7.0)))[:octets] * canaux for i in range(images))
    debit = (frequence * canaux * octets if debit is None else debit) & 0xFFFFFFFF
    fmt = struct.pack("<HHIIHH", 1, canaux, frequence, debit, (canaux * octets) & 0xFFFF, bits)
    corps = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + avant + b"data" + struct.pack("<I", len(donnees)) + donnees
    open(f"{dossier}/{nom}", "wb").write(b"RIFF" + struct.pack("<I", len(corps)) + corps)
wav("mono16k", 1, 16000, 800)
wav("stereo48k", 2, 48000, 2400)
wav("huit_khz", 1, 8000, 400)
wav("cd", 2, 44100, 2205)
wav("morceaux_impairs", 1, 22050, 500, avant=b"LIST\x03\x00\x00\x00abc\x00" + b"junk\x01\x00\x00\x00z\x00")
wav("huit_bits", 1, 8000, 400, bits=8)
wav("un_hertz", 1, 1, 4000)
wav("quatre_gigahertz", 1, 4294967295, 4000, debit=0)
wav("canaux_65535", 65535, 48000, 1)
PY
bin/fuzz_wav corpus_wav -max_total_time="$duree" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -jobs="${JOBS:-4}" -workers="${JOBS:-4}"
