// The host's side of "tessamuro/audio" and "tessamuro/voix". Failures are
// answered false, never as errors; another method, or arguments that are not
// a map, are answered as not implemented.
#pragma once

#include "voix.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace tessamuro::hote {

using Convertisseur = std::function<bool(const QString& entree, const QString& sortie)>;

// The text stored under `cle`, or an empty text when missing or not a text.
QString argumentTexte(const QVariantMap& arguments, const QString& cle);

std::optional<QVariant> repondreAudio(const QString& methode, const QVariant& arguments, const Convertisseur& convertir);
// "parler" is answered later (a `ReponseDifferee` completing with the
// boolean); "arreter" at once.
std::optional<QVariant> repondreVoix(const QString& methode, const QVariant& arguments, Voix& voix);

// Installs both handlers for the run; `voix` must outlive the channels' use.
void installerCanauxAudio(Voix& voix, Convertisseur convertir);

}  // namespace tessamuro::hote
