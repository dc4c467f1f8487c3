#!/bin/sh
# Runs a command on the current X display under a window manager of its own
# (openbox), which frames windows some time after they are shown, as a
# desktop does.
openbox --sm-disable >/dev/null 2>&1 &
gestionnaire=$!
i=0
while [ $i -lt 100 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  sleep 0.1
  i=$((i + 1))
done
"$@"
etat=$?
kill $gestionnaire 2>/dev/null
wait $gestionnaire 2>/dev/null
exit $etat
