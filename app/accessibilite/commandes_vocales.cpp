/*
 * Turns a phrase into a command with regular expressions built from one table of pattern strings.
 * comprendre folds and cleans the phrase, then tries whole-phrase tests, the dictation test on the
 * raw phrase, the verb-plus-rest tests and last the bare name, so a rule placed earlier hides
 * those after it. Many table entries are bare alternatives: _est and _apres add the anchors, and
 * expression compiles the result and caches it per thread. formeSimple is public, so that labels
 * can be folded the same way before they are compared with a spoken name.
 */
#include "accessibilite/commandes_vocales.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace tessamuro {

namespace {

QString nomGenre(GenreCommande genre) {
  switch (genre) {
    case GenreCommande::aide: return QStringLiteral("aide");
    case GenreCommande::arreter: return QStringLiteral("arreter");
    case GenreCommande::lireEcran: return QStringLiteral("lireEcran");
    case GenreCommande::projets: return QStringLiteral("projets");
    case GenreCommande::retour: return QStringLiteral("retour");
    case GenreCommande::aller: return QStringLiteral("aller");
    case GenreCommande::ouvrir: return QStringLiteral("ouvrir");
    case GenreCommande::choisir: return QStringLiteral("choisir");
    case GenreCommande::ecrire: return QStringLiteral("ecrire");
    case GenreCommande::inconnue: break;
  }
  // The switch has no default, so a compiler that checks enum switches can report a kind added
  // without a name. Values outside the enumeration end here too.
  return QStringLiteral("inconnue");
}

}  // namespace

QString CommandeVocale::texte() const {
  return QStringLiteral("CommandeVocale(GenreCommande.") + nomGenre(genre) + QStringLiteral(", \"") + argument +
         QStringLiteral("\")");
}

size_t qHash(const CommandeVocale& commande, size_t graine) {
  // Hashes the same two fields that the defaulted equality compares, so equal commands hash alike.
  return qHashMulti(graine, static_cast<int>(commande.genre), commande.argument);
}

namespace commandes_vocales {

const Motifs& motifs() {
  // These patterns expect folded text, where accents are gone and an apostrophe has become a
  // blank: "s'il te plaît" arrives as "s il te plait". A pattern added with an accent or
  // punctuation would not match. The exception is ecrire, which reads the raw phrase and therefore
  // spells its verbs with [ée].
  static const Motifs m{
      .politesse = QStringLiteral(
          "\\b(s il (te|vous) plait|svp|stp|please|merci|thank you|thanks|(ok |hey |dis |eh )?tessamuro|peux tu|"
          "pouvez vous|est ce que tu peux|je (veux|voudrais|souhaite)|i want to|i would like to|can you|could you)\\b"),
      .articles = QStringLiteral("^(?:(?:le|la|les|l|un|une|du|de|des|mon|ma|mes|the|a|an|my)\\s+)+"),
      .aide = QStringLiteral(
          "aide|help|au secours|commandes?|quelles? commandes?|que (puis je|peux je|je peux) dire|"
          "qu est ce que je peux dire|(liste|lister|donne|dis) (moi )?(les |des )?(fonctions|commandes)|fonctions|"
          "what can i say|list (the )?(functions|commands)|commands"),
      .arreter = QStringLiteral(
          "(stop|arrete|arreter|arretez|silence|tais toi|taisez vous|chut|be quiet|stop talking|quiet)"
          "( de parler| la lecture)?"),
      .lireEcran = QStringLiteral(
          "(lis|lire|lisez|relis|relire) (l |moi l |moi )?(ecran|page)|lis|lire|lis moi|relis|"
          "qu est ce qu il y a( a l ecran)?|ou suis je|read( the)? (screen|page)|read|read it|where am i"),
      .projets = QStringLiteral(
          "(mes|les|liste des|lister les|liste de mes|quels sont mes|dis moi mes) projets|projets|my projects|"
          "list( the| my)? projects|projects"),
      .retour = QStringLiteral(
          "retour|reviens|revenir|revenir en arriere|precedent|ecran precedent|back|go back|previous"),
      .nouveauProjet = QStringLiteral(
          "(creer|cree|creez|faire|fais|nouveau) (un )?(nouveau )?projet|nouveau projet|new project|"
          "create (a )?(new )?project"),
      .ecrire = QStringLiteral(
          "^\\s*(?:[ée]cris|[ée]crire|[ée]crivez|tape|tapez|saisis|saisir|write|type)\\s+(.+)$"),
      .allerVerbe = QStringLiteral(
          "(va|vas|aller|allez|allons|retourne|retourner) (a|au|aux|sur|dans|vers)( la| le| l)?|go to( the)?|"
          "show( me)?( the)?|montre( moi)?|affiche"),
      .ouvrirVerbe = QStringLiteral("ouvre|ouvrir|ouvrez|open|lance|lancer|launch"),
      .choisirVerbe = QStringLiteral(
          "choisis|choisir|choisissez|selectionne|selectionner|appuie sur|appuyer sur|appuyez sur|clique sur|"
          "cliquer sur|cliquez sur|touche|toucher|touchez|valide|valider|coche|cocher|choose|select|press|tap|"
          "click( on)?|pick|check"),
      .motProjet = QStringLiteral("^(?:projet|project)\\s+"),
      .motControle = QStringLiteral("^(?:bouton|button|case|onglet|tab|lien|link|option)\\s+"),
      .apres = QStringLiteral("\\s+(?P<reste>.+)$"),
      .destinations = {
          {QStringLiteral("accueil|ecran principal|page principale|home|main screen"), QStringLiteral("accueil")},
          {QStringLiteral("modeles?|templates?|modeles? de questionnaires?"), QStringLiteral("modeles")},
          {QStringLiteral("guide|documentation|mode d emploi|user guide"), QStringLiteral("guide")},
          {QStringLiteral("parametres?|reglages?|settings|options"), QStringLiteral("parametres")},
          {QStringLiteral("assistance( avec ia)?|assistant( ia)?|ia|intelligence artificielle|ai|ai assistance|"
                          "assistant"),
           QStringLiteral("assistance")},
          {QStringLiteral("nouveau projet|new project"), QStringLiteral("nouveau-projet")},
      }};
  return m;
}

namespace {

// Each expression compiled once, at its first use.
const QRegularExpression& expression(const QString& motif,
                                     QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption) {
  // One cache per thread needs no lock. Use the returned reference before calling this function
  // again: an insertion can make the hash grow and move its values.
  thread_local QHash<QString, QRegularExpression> cache;
  // The options are part of the key, so one pattern compiled with and without case sensitivity
  // gives two entries.
  auto it = cache.find(motif + QChar(u'\x1f') + QString::number(int(options)));
  if (it == cache.end())
    it = cache.insert(motif + QChar(u'\x1f') + QString::number(int(options)),
                      QRegularExpression(motif, options | QRegularExpression::UseUnicodePropertiesOption));
  return *it;
}

QString _nettoyer(const QString& phrase) {
  // Folding comes first because the politeness pattern is written in folded form. "Ok Tessamuro,
  // ouvre le guide s'il te plaît" folds to "ok tessamuro ouvre le guide s il te plait" and leaves
  // "ouvre le guide".
  QString t = formeSimple(phrase);
  t.replace(expression(motifs().politesse), QStringLiteral(" "));
  return t.simplified();
}

bool _est(const QString& texte, const QString& motif) {
  // The group makes both anchors hold for every alternative. Without it, "^" would bind only to
  // the first and "$" only to the last, and a word inside a longer phrase would match.
  return expression(QStringLiteral("^(?:") + motif + QStringLiteral(")$")).match(texte).hasMatch();
}

std::optional<QString> _apres(const QString& texte, const QString& motif) {
  // At least one character must follow the verb, so "ouvre" alone gives none. Optional words of
  // the verb pattern are taken greedily: "va a l accueil" leaves "accueil", not "l accueil".
  const QRegularExpressionMatch m =
      expression(QStringLiteral("^(?:") + motif + QStringLiteral(")") + motifs().apres).match(texte);
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(QStringLiteral("reste")).trimmed();
}

QString sansDebut(const QString& texte, const QString& motif) {
  QString t = texte;
  // The patterns passed here start with "^", so only the beginning is removed. They also require a
  // blank after the word: "de la page" becomes "page", but "la" alone stays.
  return t.remove(expression(motif)).trimmed();
}

QString _sansArticle(const QString& texte) { return sansDebut(texte, motifs().articles); }

std::optional<QString> _destination(const QString& texte) {
  const QString t = _sansArticle(texte);
  // A destination must match the whole text once its articles are gone, and the first match wins.
  // "un nouveau projet" loses "un" and gives "nouveau-projet".
  for (const auto& [motif, nom] : motifs().destinations)
    if (_est(t, motif)) return nom;
  return std::nullopt;
}

}  // namespace

QString formeSimple(const QString& texte) {
  // Lowering first lets the table below list lower-case letters only.
  const QString bas = texte.toLower();
  QString plie;
  plie.reserve(bas.size());
  // Reading UCS-4 code points keeps a character outside the basic plane in one piece instead of
  // two surrogates.
  for (const uint code : bas.toUcs4()) {
    const char32_t c = code;
    switch (c) {
      case U'à': case U'â': case U'ä': case U'á': plie += u'a'; break;
      case U'ç': plie += u'c'; break;
      case U'é': case U'è': case U'ê': case U'ë': plie += u'e'; break;
      case U'î': case U'ï': case U'í': plie += u'i'; break;
      case U'ô': case U'ö': case U'ó': plie += u'o'; break;
      case U'ù': case U'û': case U'ü': case U'ú': plie += u'u'; break;
      case U'ÿ': plie += u'y'; break;
      case U'œ': plie += QStringLiteral("oe"); break;
      case U'æ': plie += QStringLiteral("ae"); break;
      case U'ñ': plie += u'n'; break;
      default: plie += QString::fromUcs4(&c, 1);
    }
  }
  // Whatever the table did not fold to a-z or 0-9 becomes a blank, so "mode d'emploi" gives "mode
  // d emploi". Text without such letters or digits gives an empty string, which callers must
  // expect.
  static const QRegularExpression autres(QStringLiteral("[^a-z0-9]+"));
  plie.replace(autres, QStringLiteral(" "));
  return plie.simplified();
}

CommandeVocale comprendre(const QString& phrase) {
  const Motifs& m = motifs();
  const QString t = _nettoyer(phrase);
  // A phrase made only of politeness is empty by now. This is the one path that returns inconnue.
  if (t.isEmpty()) return {GenreCommande::inconnue, {}};
  // These tests take the whole phrase: "retour" goes back, while "touche retour" passes through
  // them and becomes choisir with "retour".
  if (_est(t, m.aide)) return {GenreCommande::aide, {}};
  if (_est(t, m.arreter)) return {GenreCommande::arreter, {}};
  if (_est(t, m.lireEcran)) return {GenreCommande::lireEcran, {}};
  if (_est(t, m.projets)) return {GenreCommande::projets, {}};
  if (_est(t, m.retour)) return {GenreCommande::retour, {}};
  if (_est(t, m.nouveauProjet)) return {GenreCommande::aller, QStringLiteral("nouveau-projet")};
  // The text to write is taken as spoken: its case and punctuation matter.
  const QRegularExpressionMatch ecrit =
      expression(m.ecrire, QRegularExpression::CaseInsensitiveOption).match(phrase.trimmed());
  // Taking the capture from the raw phrase also keeps words that cleaning removes: "Écris Merci !"
  // yields "Merci !".
  if (ecrit.hasMatch()) return {GenreCommande::ecrire, ecrit.captured(1).trimmed()};
  if (const auto reste = _apres(t, m.allerVerbe)) {
    if (const auto destination = _destination(*reste)) return {GenreCommande::aller, *destination};
    // What is not a known destination is opened by name: "va sur Enquête 2024" gives ouvrir with
    // "enquete 2024", in folded form.
    return {GenreCommande::ouvrir, _sansArticle(*reste)};
  }
  if (const auto reste = _apres(t, m.ouvrirVerbe)) {
    if (const auto destination = _destination(*reste)) return {GenreCommande::aller, *destination};
    // The article goes first because the word pattern is anchored at the start: "le projet eau
    // potable" becomes "projet eau potable", then "eau potable".
    return {GenreCommande::ouvrir, sansDebut(_sansArticle(*reste), m.motProjet)};
  }
  // "appuie sur le bouton Valider" leaves "le bouton valider", then "bouton valider", then
  // "valider".
  if (const auto reste = _apres(t, m.choisirVerbe))
    return {GenreCommande::choisir, sansDebut(_sansArticle(*reste), m.motControle)};
  if (const auto destination = _destination(t)) return {GenreCommande::aller, *destination};
  // A phrase that is only a name chooses the control of that name.
  return {GenreCommande::choisir, _sansArticle(t)};
}

}  // namespace commandes_vocales

}  // namespace tessamuro
