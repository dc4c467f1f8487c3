#include "moteur/moteur_natif.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <string_view>

namespace tessamuro {

ErreurMoteur::ErreurMoteur(QString code, QString message)
    : code_(std::move(code)), message_(std::move(message)), quoi_(texte().toStdString()) {}

QString ErreurMoteur::texte() const {
  return QStringLiteral("ErreurMoteur(") + code_ + QStringLiteral(") : ") + message_;
}

namespace {

[[noreturn]] void echecInterne() { throw ErreurMoteur(QStringLiteral("interne"), QString()); }

// Hands a reply back to the library when it leaves scope, so that a failure
// while copying it still releases it, once.
class ReponseEmpruntee {
 public:
  ReponseEmpruntee(char* reponse, MoteurNatif::FonctionLiberer liberer) : reponse_(reponse), liberer_(liberer) {}
  ReponseEmpruntee(const ReponseEmpruntee&) = delete;
  ReponseEmpruntee& operator=(const ReponseEmpruntee&) = delete;
  ~ReponseEmpruntee() { liberer_(reponse_); }
  const char* texte() const { return reponse_; }

 private:
  char* reponse_;
  MoteurNatif::FonctionLiberer liberer_;
};

Json lireReponse(const std::string& texte) {
  // The engine writes UTF-8 only; anything else is a broken library.
  if (!QByteArrayView(texte).isValidUtf8()) echecInterne();
  Json reponse = json_souple::lire(texte);
  if (reponse.is_discarded() || !reponse.is_object()) echecInterne();
  const Json* ok = json_souple::valeur(reponse, "ok");
  const Json* resultat = json_souple::valeur(reponse, "resultat");
  if (ok && ok->is_boolean() && ok->get<bool>() && resultat && resultat->is_object())
    return std::move(reponse["resultat"]);
  const Json* erreur = json_souple::valeur(reponse, "erreur");
  if (erreur && erreur->is_object()) {
    const QString null = QStringLiteral("null");
    throw ErreurMoteur(json_souple::enTexte(*erreur, "code", null), json_souple::enTexte(*erreur, "message", null));
  }
  echecInterne();
}

}  // namespace

std::optional<MoteurNatif> MoteurNatif::ouvrir(const QString& chemin) {
  if (!QDir::isAbsolutePath(chemin)) return std::nullopt;
  QLibrary bibliotheque(chemin);
  // Every symbol bound at load: a library missing one of its own fails here,
  // not in the middle of an analysis.
  bibliotheque.setLoadHints(QLibrary::ResolveAllSymbolsHint);
  if (!bibliotheque.load()) return std::nullopt;
  const auto analyser = reinterpret_cast<FonctionAnalyser>(bibliotheque.resolve("tessamuro_analyser"));
  const auto liberer = reinterpret_cast<FonctionLiberer>(bibliotheque.resolve("tessamuro_liberer"));
  if (!analyser || !liberer) {
    bibliotheque.unload();
    return std::nullopt;
  }
  // The QLibrary object goes, the library stays: it is never unloaded.
  return MoteurNatif(analyser, liberer);
}

Json MoteurNatif::analyser(std::string requete) const {
  // `requete` owns the NUL-ended buffer handed to the library; it is freed when
  // this function returns or throws, after the reply was released.
  std::string texte;
  {
    char* reponse = analyser_(requete.c_str());
    if (reponse == nullptr) echecInterne();
    const ReponseEmpruntee empruntee(reponse, liberer_);
    texte.assign(empruntee.texte());
  }
  return lireReponse(texte);
}

const MoteurNatif* Moteur::natif() {
  // A function-local static: opened once, at the first read, and remembered
  // as it came out, also when nothing loaded or the opening threw.
  static const std::optional<MoteurNatif> natif = []() -> std::optional<MoteurNatif> {
    try {
      return MoteurNatif::ouvrir(moteur::cheminBibliotheque());
    } catch (...) {
      return std::nullopt;
    }
  }();
  return natif ? &*natif : nullptr;
}

namespace moteur {

QString nomBibliotheque() {
#if defined(Q_OS_WIN)
  return QStringLiteral("tessamuro_zezo.dll");
#else
  return QStringLiteral("libtessamuro_zezo.so");
#endif
}

QString cheminBibliotheque() {
  const QString dossier = QCoreApplication::applicationDirPath();
  // Without an application object there is no program folder; a bare name
  // would be searched for, so no path at all.
  if (dossier.isEmpty()) return QString();
  return QDir(dossier).filePath(nomBibliotheque());
}

}  // namespace moteur

}  // namespace tessamuro
