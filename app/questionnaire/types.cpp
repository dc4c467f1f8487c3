#include "questionnaire/types.h"

namespace tessamuro::types {

namespace {

// Code, name, icon, carries proposed answers, is a choice.
constexpr TypeQuestion typesConnus[] = {
    {"choix_unique", &AppLocalizations::nomTypeChoixUnique, "radio_button_checked", true, true},
    {"choix_multiple", &AppLocalizations::nomTypeChoixMultiple, "check_box", true, true},
    {"echelle", &AppLocalizations::nomTypeEchelle, "linear_scale", false, false},
    {"classement", &AppLocalizations::nomTypeClassement, "format_list_numbered", true, false},
    {"tableau", &AppLocalizations::nomTypeTableau, "table_chart", true, false},
    {"nombre", &AppLocalizations::nomTypeNombre, "pin", false, false},
    {"texte_court", &AppLocalizations::nomTypeTexteCourt, "short_text", false, false},
    {"texte_long", &AppLocalizations::nomTypeTexteLong, "notes", false, false},
    {"date", &AppLocalizations::nomTypeDate, "event", false, false},
    {"heure", &AppLocalizations::nomTypeHeure, "schedule", false, false},
    {"gps", &AppLocalizations::nomTypeGps, "location_on", false, false},
    {"photo", &AppLocalizations::nomTypePhoto, "photo_camera", false, false},
    {"audio", &AppLocalizations::nomTypeAudio, "mic", false, false},
    {"signature", &AppLocalizations::nomTypeSignature, "draw", false, false},
};

}  // namespace

std::span<const TypeQuestion> typesQuestion() { return typesConnus; }

const TypeQuestion* typeQuestion(const QString& code) {
  for (const TypeQuestion& t : typesConnus)
    if (code == QLatin1String(t.code)) return &t;
  return nullptr;
}

QString nomType(const AppLocalizations& messages, const QString& code) {
  const TypeQuestion* t = typeQuestion(code);
  return t ? (messages.*(t->nom))() : code;
}

QString iconeType(const QString& code) {
  const TypeQuestion* t = typeQuestion(code);
  return QLatin1String(t ? t->icone : "help_outline");
}

bool aDesReponses(const QString& code) {
  const TypeQuestion* t = typeQuestion(code);
  return t && t->aDesReponses;
}

bool estChoix(const QString& code) {
  const TypeQuestion* t = typeQuestion(code);
  return t && t->estChoix;
}

QString nomGenre(const AppLocalizations& m, const QString& genre) {
  if (genre == QLatin1String("quantitatif")) return m.nomGenreQuantitatif();
  if (genre == QLatin1String("qualitatif")) return m.nomGenreQualitatif();
  if (genre == QLatin1String("mixte")) return m.nomGenreMixte();
  if (genre == QLatin1String("marche")) return m.nomGenreMarche();
  if (genre == QLatin1String("opinion")) return m.nomGenreOpinion();
  return m.nomGenreNonPrecise();
}

const std::vector<LangueQuestionnaire>& languesQuestionnaire() {
  static const std::vector<LangueQuestionnaire> langues = {
      {QStringLiteral("fr"), QStringLiteral("Français")},   {QStringLiteral("en"), QStringLiteral("English")},
      {QStringLiteral("dyu"), QStringLiteral("Dioula")},    {QStringLiteral("bci"), QStringLiteral("Baoulé")},
      {QStringLiteral("bm"), QStringLiteral("Bamanankan")}, {QStringLiteral("sef"), QStringLiteral("Sénoufo")},
      {QStringLiteral("bev"), QStringLiteral("Bété")},      {QStringLiteral("mos"), QStringLiteral("Mooré")},
      {QStringLiteral("wo"), QStringLiteral("Wolof")},      {QStringLiteral("ff"), QStringLiteral("Fulfulde")},
      {QStringLiteral("ha"), QStringLiteral("Hausa")},      {QStringLiteral("yo"), QStringLiteral("Yorùbá")},
      {QStringLiteral("ee"), QStringLiteral("Eʋegbe")},     {QStringLiteral("ln"), QStringLiteral("Lingála")},
      {QStringLiteral("sw"), QStringLiteral("Kiswahili")},  {QStringLiteral("ar"), QStringLiteral("العربية")},
      {QStringLiteral("pt"), QStringLiteral("Português")},
  };
  return langues;
}

QString nomLangue(const QString& code) {
  for (const LangueQuestionnaire& langue : languesQuestionnaire())
    if (langue.code == code) return langue.nom;
  return code;
}

LibellesSortie libellesSortie(const AppLocalizations& messages) {
  // The builders keep a pointer: the message objects live for the whole run.
  const AppLocalizations* m = &messages;
  LibellesSortie l{
      .oui = m->sortieOui(),
      .non = m->sortieNon(),
      .realiseAvec = m->sortieRealiseAvec(),
      .consigne = m->sortieConsigne(),
      .precisez = m->sortiePrecisez(),
      .rang = m->sortieRang(),
      .obligatoire = m->sortieObligatoire(),
      .aRelever = m->sortieARelever(),
      .signature = m->sortieSignature(),
      .pied = [m](const QString& code, qint64 version) { return m->sortiePied(code, QString::number(version)); },
      .page = [m](qint64 n, qint64 total) { return m->sortiePage(n, total); },
      .exemplaire =
          [m](qint64 numero) {
            const QString chiffres = QString::number(std::abs(numero));
            return m->sortieExemplaire((numero < 0 ? QStringLiteral("-") : QString()) +
                                       chiffres.rightJustified(3, QLatin1Char('0')));
          },
      .filtre =
          [m](const QString& question, const QString& reponse, bool egal) {
            return egal ? m->sortieFiltreEgal(question, reponse) : m->sortieFiltreDifferent(question, reponse);
          },
      .nomsTypes = {},
  };
  for (const char* code : {"gps", "photo", "audio"})
    l.nomsTypes.insert(QLatin1String(code), nomType(messages, QLatin1String(code)));
  return l;
}

std::pair<QString, QString> textesDuPoint(const AppLocalizations& m, const PointQualite& p) {
  const qint64 n = p.numero;
  switch (p.genre) {
    case GenrePoint::texteVide: return {m.pointTexteVideTitre(n), m.pointTexteVideConseil()};
    case GenrePoint::questionDouble: return {m.pointQuestionDoubleTitre(n), m.pointQuestionDoubleConseil()};
    case GenrePoint::tropPeuDeReponses:
      return {m.pointTropPeuDeReponsesTitre(n), m.pointTropPeuDeReponsesConseil()};
    case GenrePoint::codeEnDouble:
      return {m.pointCodeEnDoubleTitre(n, p.detail1), m.pointCodeEnDoubleConseil()};
    case GenrePoint::tranchesChevauchent:
      return {m.pointTranchesChevauchentTitre(n), m.pointTranchesChevauchentConseil(p.detail1, p.detail2)};
    case GenrePoint::echelleDesequilibree:
      return {m.pointEchelleDesequilibreeTitre(n), m.pointEchelleDesequilibreeConseil(p.detail1, p.detail2)};
    case GenrePoint::filtreIncoherent:
      return {m.pointFiltreIncoherentTitre(n), m.pointFiltreIncoherentConseil()};
  }
  return {};
}

}  // namespace tessamuro::types
