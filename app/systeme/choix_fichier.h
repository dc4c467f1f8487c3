// A file picked through the device, as every screen awaits it: what was
// chosen, or the sentence of the file refused (too large, unreadable), and
// nothing once the screen that asked is gone.
//
//   const auto choix = co_await choix_fichier::attendre(this, [this] { return appareil_.choisirImage(); });
//   if (!choix) co_return;  // the screen went away while the dialog was open
//   if (choix->refus) {
//     dire(*choix->refus, TmGenreAlerte::erreur);
//     co_return;
//   }
//   if (!choix->choisi) co_return;  // cancelled
#pragma once

#include "systeme/erreur_appareil.h"
#include "systeme/limites_import.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace tessamuro::choix_fichier {

// The sentences a screen gives a picked file it cannot take, in the
// language in force. An empty one says nothing: the refused file goes as if
// the dialog had been cancelled.
struct Refus {
  // A file over the pickers' 104857600 bytes: the screen's own sentence.
  QString tropGros = texteFichierTropGros();
  // A file that could not be read: the screen's own sentence; without one,
  // the device's, which names the file.
  std::optional<QString> illisible;
};

// What a picker gave: what was chosen (nothing, or an empty list, when the
// dialog was cancelled), or the sentence telling why the file was refused.
template <class T>
struct Choix {
  T choisi{};
  std::optional<QString> refus;
};

// Starts the picker that `demande` asks the device for, on behalf of the
// screen `ecran` (or of the state it shows), and awaits it. Nothing when
// `ecran` went away meanwhile, even during the call that opened the dialog:
// the screen has nothing more to do. A failure to read that names no file
// is the screen's unreadable sentence; without one, like programming
// faults, it goes on up.
template <class Demande, class T = typename std::invoke_result_t<Demande&>::value_type>
QCoro::Task<std::optional<Choix<T>>> attendre(QObject* ecran, Demande demande, Refus refus = {}) {
  // Before the dialog opens: what happens meanwhile may delete the screen.
  const QPointer<QObject> garde(ecran);
  Choix<T> r;
  try {
    r.choisi = co_await demande();
  } catch (const ErreurTailleImport&) {
    r.refus = refus.tropGros;
  } catch (const ErreurAppareil& e) {
    r.refus = refus.illisible ? *refus.illisible : e.message();
  } catch (const std::runtime_error&) {
    if (!refus.illisible) throw;
    r.refus = *refus.illisible;
  }
  if (r.refus && r.refus->isEmpty()) r.refus.reset();
  if (!garde) co_return std::nullopt;
  co_return r;
}

}  // namespace tessamuro::choix_fichier
