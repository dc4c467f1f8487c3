#include "audio/traduction.h"

#include "systeme/temps.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessamuro {

namespace {

using json_souple::utf8;

const QSet<QString>& languesEssai() {
  static const QSet<QString> l = {QStringLiteral("sw"), QStringLiteral("yo"), QStringLiteral("ha"),
                                  QStringLiteral("ln"), QStringLiteral("ar")};
  return l;
}

bool blanc(const QString& texte) { return texte.trimmed().isEmpty(); }

// Runs of letters, marks and digits of a text.
QStringList decouperMots(const QString& texte) {
  static const QRegularExpression mot(QStringLiteral("[\\p{L}\\p{M}\\p{N}]+"));
  QStringList liste;
  for (auto it = mot.globalMatch(texte); it.hasNext();) liste << it.next().captured();
  return liste;
}

Traduction versionAutomatique(const QString& texte, const QString& auteur, QList<PhraseTranscrite> phrases = {}) {
  return Traduction{.auteur = auteur,
                    .date = temps::instant(),
                    .texte = texte.trimmed(),
                    .automatique = true,
                    .relue = false,
                    .phrases = std::move(phrases)};
}

}  // namespace

// --- values -------------------------------------------------------------------------

Traduction Traduction::copier(bool r, std::optional<QString> f, std::optional<QString> t) const {
  Traduction c = *this;
  c.relue = r;
  if (f) c.francais = std::move(*f);
  if (t) c.texte = std::move(*t);
  return c;
}

bool PassageAudio::traduit() const {
  return std::any_of(traductions.begin(), traductions.end(), [](const Traduction& t) { return !blanc(t.texte); });
}

bool PassageAudio::ecart() const {
  if (traductions.size() < 2) return false;
  const QString& a = traductions[0].texte;
  const QString& b = traductions[1].texte;
  return !blanc(a) && !blanc(b) && traduction::ressemblance(a, b) < 0.5;
}

PassageAudio PassageAudio::avec(QList<Traduction> t) const { return PassageAudio{debut, fin, std::move(t)}; }

const QList<LangueAudio>& languesAudio() {
  static const QList<LangueAudio> l = {
      {"fr", "Français"}, {"en", "English"},  {"bci", "Baoulé"},  {"dyu", "Dioula"},    {"bm", "Bambara"},
      {"any", "Agni"},    {"bet", "Bété"},    {"sef", "Sénoufo"}, {"ati", "Attié"},     {"gur", "Gouro"},
      {"wo", "Wolof"},    {"mos", "Mooré"},   {"ha", "Haoussa"},  {"yo", "Yoruba"},     {"ee", "Éwé"},
      {"fon", "Fon"},     {"ln", "Lingala"},  {"sw", "Kiswahili"}, {"ar", "العربية"},
  };
  return l;
}

TraductionAudio TraductionAudio::copier(const Changements& c) const {
  TraductionAudio t = *this;
  if (c.duree) t.duree = *c.duree;
  if (c.langue) t.langue = *c.langue;
  if (c.passages) t.passages = *c.passages;
  if (c.versee) t.versee = *c.versee;
  return t;
}

bool TraductionAudio::transcriptible() const { return traduction::langueTranscriptible(langue); }

bool TraductionAudio::essai() const { return languesEssai().contains(langue); }

QStringList TraductionAudio::auteurs() const {
  QStringList liste;
  for (const PassageAudio& p : passages)
    for (const Traduction& t : p.traductions)
      if (!t.auteur.isEmpty() && !liste.contains(t.auteur)) liste << t.auteur;
  return liste;
}

int TraductionAudio::traduits() const {
  return int(std::count_if(passages.begin(), passages.end(), [](const PassageAudio& p) { return p.traduit(); }));
}

QString TraductionAudio::texte() const {
  QStringList morceaux;
  for (const PassageAudio& p : passages) {
    if (p.traductions.isEmpty()) continue;
    const Traduction& premiere = p.traductions.first();
    const QString francais = premiere.francais.trimmed();
    const QString texte = premiere.texte.trimmed();
    if (!francais.isEmpty())
      morceaux << francais;
    else if (!texte.isEmpty())
      morceaux << texte;
  }
  return morceaux.join(QStringLiteral("\n\n"));
}

bool TraductionAudio::relue() const {
  return !passages.isEmpty() && std::all_of(passages.begin(), passages.end(), [](const PassageAudio& p) {
    return !p.traductions.isEmpty() && p.traductions.first().relue;
  });
}

QString TraductionAudio::langueTexte() const {
  if (transcriptible() && !passages.isEmpty() && !passages.first().traductions.isEmpty() &&
      blanc(passages.first().traductions.first().francais))
    return langue;
  return QStringLiteral("fr");
}

int TraductionAudio::ecarts() const {
  return int(std::count_if(passages.begin(), passages.end(), [](const PassageAudio& p) { return p.ecart(); }));
}

namespace traduction {

// --- slices, languages and states -------------------------------------------------------

QList<PassageAudio> decouper(qint64 dureeMs) {
  constexpr qint64 longueur = 30'000;
  if (dureeMs < 1) return {PassageAudio{}};
  QList<PassageAudio> passages;
  for (qint64 debut = 0; debut < dureeMs; debut += longueur)
    passages << PassageAudio{debut, std::min(debut + longueur, dureeMs), {}};
  return passages;
}

bool langueTranscriptible(const QString& code) {
  return code == QLatin1String("fr") || code == QLatin1String("en") || languesEssai().contains(code);
}

QString nomLangue(const QString& code) {
  for (const LangueAudio& l : languesAudio())
    if (l.code == code) return l.nom;
  return code;
}

TraductionAudio avecTranscription(const TraductionAudio& t, const QString& texte, const QString& auteur,
                                  const QList<PhraseTranscrite>& phrases) {
  QList<PassageAudio> passages = t.passages;
  if (passages.isEmpty()) passages << PassageAudio{0, t.duree, {}};
  QList<Traduction> versions{versionAutomatique(texte, auteur, phrases)};
  versions << passages.first().traductions.mid(1);
  passages.first().traductions = versions;
  return t.copier({.passages = passages});
}

std::optional<TraductionAudio> avecTexteIa(const TraductionAudio& t, const QString& texte, const QString& auteur) {
  const Traduction nouvelle = versionAutomatique(texte, auteur);
  const bool aucuneVersion = std::all_of(t.passages.begin(), t.passages.end(),
                                         [](const PassageAudio& p) { return p.traductions.isEmpty(); });
  if (aucuneVersion) return t.copier({.passages = QList<PassageAudio>{PassageAudio{0, t.duree, {nouvelle}}}});
  if (t.passages.size() != 1) return std::nullopt;
  QList<Traduction> versions = t.passages.first().traductions;
  if (versions.first().automatique && !versions.first().relue)
    versions.first() = nouvelle;
  else
    versions << nouvelle;
  return t.copier({.passages = QList<PassageAudio>{t.passages.first().avec(versions)}});
}

PlaceIa placeIa(const TraductionAudio& t) {
  const bool aucuneVersion = std::all_of(t.passages.begin(), t.passages.end(),
                                         [](const PassageAudio& p) { return p.traductions.isEmpty(); });
  if (aucuneVersion) return PlaceIa::libre;
  if (t.passages.size() != 1) return PlaceIa::aucune;
  const Traduction& premiere = t.passages.first().traductions.first();
  // A version behind the first is never shown nor poured: a text put there
  // would be lost to the user.
  if (!premiere.automatique || premiere.relue) return PlaceIa::aucune;
  return blanc(premiere.texte) && blanc(premiere.francais) ? PlaceIa::remplace : PlaceIa::aConfirmer;
}

bool attendTranscription(const TraductionAudio& t) {
  return t.transcriptible() && t.traduits() == 0 && !t.versee;
}

EtatAudio etatAudio(const TraductionAudio& t) {
  if (t.langue.isEmpty()) return EtatAudio::langueAPreciser;
  if (t.versee) return EtatAudio::verse;
  if (t.traduits() == 0) return EtatAudio::aTraiter;
  return EtatAudio::enCours;
}

// --- words -------------------------------------------------------------------------------

QString plier(const QString& texte) { return transcription::plier(texte); }

QSet<QString> mots(const QString& texte) {
  QSet<QString> ensemble;
  for (const QString& m : decouperMots(plier(texte)))
    if (m.size() >= 2) ensemble.insert(m);
  return ensemble;
}

double ressemblance(const QString& a, const QString& b) {
  const QSet<QString> ma = mots(a);
  const QSet<QString> mb = mots(b);
  if (ma.isEmpty() && mb.isEmpty()) return 1.0;
  const qsizetype communs = QSet<QString>(ma).intersect(mb).size();
  return double(communs) / double(ma.size() + mb.size() - communs);
}

bool audioCorrespond(const QString& recherche, const QStringList& textes) {
  const QStringList cherches = decouperMots(plier(recherche));
  if (cherches.isEmpty()) return true;
  QStringList trouves;
  for (const QString& t : textes) trouves << decouperMots(plier(t));
  return std::all_of(cherches.begin(), cherches.end(), [&](const QString& c) {
    return std::any_of(trouves.begin(), trouves.end(), [&](const QString& m) { return m.startsWith(c); });
  });
}

// --- stored form -----------------------------------------------------------------------

QString idElement(const QString& audioId) { return QStringLiteral("trad_") + audioId; }

namespace {

// Built member by member: the record is written at every keystroke, and
// nested initializer lists copy each value they hold.
Json phraseJson(const PhraseTranscrite& p) {
  Json j = Json::object();
  j.emplace("debut", p.debut);
  j.emplace("fin", p.fin);
  j.emplace("texte", utf8(p.texte));
  return j;
}

Json versionJson(const Traduction& t) {
  Json v = Json::object();
  v.emplace("auteur", utf8(t.auteur));
  v.emplace("date", utf8(temps::texteTempsMillisecondes(t.date)));
  v.emplace("note", t.note ? Json(utf8(*t.note)) : Json(nullptr));
  v.emplace("texte", utf8(t.texte));
  v.emplace("automatique", t.automatique);
  v.emplace("relue", t.relue);
  if (!t.phrases.isEmpty()) {
    Json phrases = Json::array();
    phrases.get_ref<Json::array_t&>().reserve(std::size_t(t.phrases.size()));
    for (const PhraseTranscrite& p : t.phrases) phrases.push_back(phraseJson(p));
    v.emplace("phrases", std::move(phrases));
  }
  if (!t.francais.isEmpty()) v.emplace("francais", utf8(t.francais));
  return v;
}

// A value of a type the form does not allow: the record does not read.
struct FormeInvalide {};

// A text that may be absent or null.
std::optional<QString> texteFacultatif(const Json& objet, const char* cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw FormeInvalide{};
  return json_souple::depuisUtf8(v->get<std::string>());
}

QString texteOuVide(const Json& objet, const char* cle) { return texteFacultatif(objet, cle).value_or(QString()); }

std::optional<qint64> entierStrict(const Json& objet, const char* cle) {
  const Json* v = json_souple::valeur(objet, cle);
  if (!v || !v->is_number_integer()) return std::nullopt;
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
    return std::nullopt;
  return v->get<qint64>();
}

qint64 dureeLue(const Json& objet) {
  const Json* v = json_souple::valeur(objet, "duree");
  if (!v || v->is_null()) return 0;
  if (v->is_number_integer()) {
    if (const auto e = entierStrict(objet, "duree")) return *e;
    throw FormeInvalide{};
  }
  if (!v->is_number()) throw FormeInvalide{};
  const double d = std::trunc(v->get<double>());
  if (!(std::abs(d) < 9.2e18)) throw FormeInvalide{};
  return static_cast<qint64>(d);
}

QList<PhraseTranscrite> phrasesLues(const Json& version) {
  QList<PhraseTranscrite> phrases;
  const Json* tableau = json_souple::valeur(version, "phrases");
  if (!tableau || !tableau->is_array()) return phrases;
  for (const Json& p : *tableau) {
    if (!p.is_object()) continue;
    const auto debut = entierStrict(p, "debut");
    const auto fin = entierStrict(p, "fin");
    const Json* texte = json_souple::valeur(p, "texte");
    if (!debut || !fin || !texte || !texte->is_string()) continue;
    phrases << PhraseTranscrite{*debut, *fin, json_souple::depuisUtf8(texte->get<std::string>())};
  }
  return phrases;
}

std::optional<Traduction> versionLue(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  const Json* auteur = json_souple::valeur(v, "auteur");
  const Json* date = json_souple::valeur(v, "date");
  if (!auteur || !auteur->is_string() || !date || !date->is_string()) return std::nullopt;
  const std::optional<qint64> moment = temps::microsecondes(json_souple::depuisUtf8(date->get<std::string>()));
  if (!moment) return std::nullopt;
  return Traduction{.auteur = json_souple::depuisUtf8(auteur->get<std::string>()),
                    .date = *moment,
                    .note = texteFacultatif(v, "note"),
                    .texte = texteOuVide(v, "texte"),
                    .automatique = json_souple::vrai(v, "automatique"),
                    .relue = json_souple::vrai(v, "relue"),
                    .phrases = phrasesLues(v),
                    .francais = texteOuVide(v, "francais")};
}

std::optional<PassageAudio> passageLu(const Json& p) {
  if (!p.is_object()) return std::nullopt;
  const auto debut = entierStrict(p, "debut");
  const auto fin = entierStrict(p, "fin");
  if (!debut || !fin) return std::nullopt;
  PassageAudio passage{*debut, *fin, {}};
  if (const Json* versions = json_souple::valeur(p, "traductions"); versions && versions->is_array())
    for (const Json& v : *versions)
      if (auto t = versionLue(v)) passage.traductions << std::move(*t);
  return passage;
}

}  // namespace

Json versJson(const TraductionAudio& t) {
  Json passages = Json::array();
  passages.get_ref<Json::array_t&>().reserve(std::size_t(t.passages.size()));
  for (const PassageAudio& p : t.passages) {
    Json versions = Json::array();
    for (const Traduction& v : p.traductions) versions.push_back(versionJson(v));
    Json passage = Json::object();
    passage.emplace("debut", p.debut);
    passage.emplace("fin", p.fin);
    passage.emplace("traductions", std::move(versions));
    passages.push_back(std::move(passage));
  }
  Json j = Json::object();
  j.emplace("audio", utf8(t.audio));
  j.emplace("langue", utf8(t.langue));
  j.emplace("duree", t.duree);
  j.emplace("passages", std::move(passages));
  j.emplace("versee", t.versee ? Json(utf8(*t.versee)) : Json(nullptr));
  return j;
}

std::optional<TraductionAudio> depuisJson(const Json& json) {
  const Json* audio = json_souple::valeur(json, "audio");
  if (!audio || !audio->is_string()) return std::nullopt;
  try {
    TraductionAudio t{.audio = json_souple::depuisUtf8(audio->get<std::string>()),
                      .langue = texteOuVide(json, "langue"),
                      .duree = dureeLue(json),
                      .versee = texteFacultatif(json, "versee")};
    if (const Json* passages = json_souple::valeur(json, "passages"); passages && passages->is_array())
      for (const Json& p : *passages)
        if (auto passage = passageLu(p)) t.passages << std::move(*passage);
    return t;
  } catch (const FormeInvalide&) {
    return std::nullopt;
  }
}

}  // namespace traduction

}  // namespace tessamuro
