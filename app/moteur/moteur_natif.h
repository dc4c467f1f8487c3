// The statistics engine as the application reaches it: a shared library beside
// the program, loaded once per process by its absolute path and never
// unloaded, whose two C functions answer one JSON request text with one JSON
// reply. The binding reads the reply's envelope and gives back its result, or
// throws ErreurMoteur; the reply buffer goes back to the library exactly once,
// and the request buffer is freed after that, on every path.
#pragma once

#include "systeme/json_souple.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace tessamuro {

// The failure of an engine call, or of a request refused before any call: a
// short snake-case code and a French message, possibly empty. Screens show the
// sentence of the code (analyse_textes::messageMoteur), never the message.
class ErreurMoteur : public std::exception {
 public:
  ErreurMoteur(QString code, QString message);

  const QString& code() const { return code_; }
  const QString& message() const { return message_; }
  // "ErreurMoteur(" code ") : " message
  QString texte() const;
  const char* what() const noexcept override { return quoi_.c_str(); }

 private:
  QString code_;
  QString message_;
  std::string quoi_;
};

// A loaded engine library reduced to its two entry points. A plain value: the
// library stays loaded until the process ends, so copies stay valid.
class MoteurNatif {
 public:
  using FonctionAnalyser = char* (*)(const char*);
  using FonctionLiberer = void (*)(char*);

  // Loads the library at `chemin` and binds tessamuro_analyser and
  // tessamuro_liberer through that handle. Nothing when the path is not
  // absolute (a bare name would be looked for in the system's and the working
  // folder's places), when the library does not load, or when it lacks either
  // export.
  static std::optional<MoteurNatif> ouvrir(const QString& chemin);

  // Sends one request, JSON text in UTF-8 (the builders write it), and returns
  // the reply's "resultat" object. Throws ErreurMoteur: the engine's code for
  // an error reply; "interne" for a null reply, a reply that is not UTF-8 or
  // not JSON, or one of neither shape. Synchronous.
  Json analyser(std::string requete) const;

 private:
  MoteurNatif(FonctionAnalyser analyser, FonctionLiberer liberer) : analyser_(analyser), liberer_(liberer) {}

  FonctionAnalyser analyser_;
  FonctionLiberer liberer_;
};

// The process-wide binding, shared by every holder.
class Moteur {
 public:
  // The engine beside the program, opened at the first read; that outcome,
  // none included, holds for the rest of the process: the loading is never
  // tried again.
  static const MoteurNatif* natif();
};

namespace moteur {

// The library's file name: "libtessamuro_zezo.so", "tessamuro_zezo.dll" under Windows.
QString nomBibliotheque();
// The absolute path of the library in the program's folder.
QString cheminBibliotheque();

}  // namespace moteur

}  // namespace tessamuro
