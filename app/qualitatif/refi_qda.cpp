#include "qualitatif/refi_qda.h"

#include "projet/fichier_projet.h"
#include "systeme/decodage.h"
#include "systeme/ecriture_zip.h"
#include "systeme/lecteur_xml.h"
#include "systeme/limites_import.h"
#include "systeme/textes.h"
#include "systeme/xml.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

namespace tessamuro {

ErreurFormatQda::ErreurFormatQda() : std::runtime_error("Ce fichier n'est pas un projet REFI-QDA.") {}

namespace refi_qda {

namespace {

// --- Reading ---------------------------------------------------------------------

// The most text one source, note or description may bring: what a text file
// read on its own may hold (104857600 bytes, or as many characters written
// inside the project document). A small archive that inflates into more is
// refused as too large while it is decoded, never stored.
constexpr qint64 texteSourceMax = limites_import::limiteFichierZip;

// The attributes the reader looks at; the others are never kept.
constexpr std::array<std::string_view, 7> attributsLus{"guid",          "name",          "origin",      "targetGUID",
                                                        "startPosition", "endPosition", "plainTextPath"};

// The project document as a small tree of elements, matched by local name.
// Only the elements whose whole text is read keep their text.
struct Noeud {
  QString nom;
  std::array<std::optional<QString>, attributsLus.size()> attributs;
  QString texte;
  std::vector<int> enfants;
};

class Arbre {
 public:
  explicit Arbre(const QByteArray& utf8) : Arbre([piece = std::optional<QByteArrayView>(utf8)]() mutable {
    const QByteArrayView p = piece.value_or(QByteArrayView());
    piece.reset();
    return p;
  }) {}

  // The document read piece by piece from `source` (an empty piece at its end).
  explicit Arbre(const LecteurXml::Source& source) {
    LecteurXml lecteur(source);
    std::vector<int> ouverts;
    std::vector<int> textuels;  // open elements whose whole text is kept
    QHash<QByteArray, QString> noms;  // one QString per element name
    for (auto jeton = lecteur.suivant(); jeton != LecteurXml::Jeton::finDocument; jeton = lecteur.suivant()) {
      switch (jeton) {
        case LecteurXml::Jeton::debut: {
          const QByteArray brut(lecteur.nom().data(), static_cast<qsizetype>(lecteur.nom().size()));
          auto nom = noms.constFind(brut);
          if (nom == noms.cend()) nom = noms.insert(brut, QString::fromUtf8(brut));
          Noeud n;
          n.nom = *nom;
          for (std::size_t k = 0; k < attributsLus.size(); ++k) n.attributs[k] = lecteur.attribut(attributsLus[k]);
          const int index = static_cast<int>(noeuds_.size());
          if (!ouverts.empty()) noeuds_[ouverts.back()].enfants.push_back(index);
          noeuds_.push_back(std::move(n));
          ouverts.push_back(index);
          if (*nom == u"PlainTextContent" || *nom == u"Description") textuels.push_back(index);
          break;
        }
        case LecteurXml::Jeton::fin:
          if (!textuels.empty() && textuels.back() == ouverts.back()) textuels.pop_back();
          ouverts.pop_back();
          break;
        case LecteurXml::Jeton::texte:
          if (textuels.empty()) break;
          for (const int t : textuels) {
            // Refused before it grows past the bound, not after.
            const QString morceau = lecteur.texte();
            if (noeuds_[t].texte.size() + morceau.size() > texteSourceMax) throw ErreurTailleImport(true);
            noeuds_[t].texte += morceau;
          }
          break;
        case LecteurXml::Jeton::finDocument:
          break;
      }
    }
  }

  bool vide() const { return noeuds_.empty(); }
  const Noeud& racine() const { return noeuds_.front(); }
  const Noeud& noeud(int index) const { return noeuds_[index]; }

  // The first child element of that local name.
  const Noeud* premier(const Noeud& parent, QStringView nom) const {
    for (const int e : parent.enfants)
      if (noeuds_[e].nom == nom) return &noeuds_[e];
    return nullptr;
  }

 private:
  std::vector<Noeud> noeuds_;
};

std::optional<QString> attribut(const Noeud& n, std::string_view nom) {
  for (std::size_t k = 0; k < attributsLus.size(); ++k)
    if (attributsLus[k] == nom) return n.attributs[k];
  return std::nullopt;
}

QString texteUtf8(const QByteArray& octets) { return QString::fromUtf8(octets); }

void compter(ProjetQda& projet, const QString& mot, qint64 n) {
  for (auto& [m, total] : projet.nonRepris)
    if (m == mot) {
      total += n;
      return;
    }
  projet.nonRepris.append({mot, n});
}

// The text with LF line ends, and the UTF-16 index in it of every code point
// of the text as written. The index of code point k is k, plus one for each
// code point before it above U+FFFF (two units), minus one for each CR before
// it that a LF follows (dropped): only those code points are listed, so that
// a long text costs no table of its own length.
struct TexteNormalise {
  QString texte;
  qint64 codePoints = 0;
  std::vector<qint64> doubles;  // code points written as two units
  std::vector<qint64> retires;  // CRs of CR LF pairs, which write nothing

  // The index for k in 0..codePoints.
  qint64 position(qint64 k) const {
    const auto avant = [k](const std::vector<qint64>& v) {
      return static_cast<qint64>(std::lower_bound(v.begin(), v.end(), k) - v.begin());
    };
    return k + avant(doubles) - avant(retires);
  }
};

TexteNormalise normaliser(QString brut) {
  TexteNormalise n;
  // A text without CR is kept as it is, never written to: sources that cite
  // one entry share its text. Otherwise it is written over itself, the
  // output never being longer than what is read.
  const bool retours = brut.contains(u'\r');
  QChar* ecrit = retours ? brut.data() : nullptr;  // detached first, when written
  const QChar* lu = brut.constData();
  qsizetype ecrits = 0;
  for (qsizetype i = 0; i < brut.size(); ++i, ++n.codePoints) {
    const QChar c = lu[i];
    if (c.isHighSurrogate() && i + 1 < brut.size() && lu[i + 1].isLowSurrogate()) {
      n.doubles.push_back(n.codePoints);
      if (ecrit) {
        ecrit[ecrits++] = c;
        ecrit[ecrits++] = lu[i + 1];
      }
      ++i;
    } else if (c == u'\r') {
      if (i + 1 < brut.size() && lu[i + 1] == u'\n') n.retires.push_back(n.codePoints);
      else ecrit[ecrits++] = u'\n';
    } else if (ecrit) {
      ecrit[ecrits++] = c;
    }
  }
  if (retours) brut.truncate(ecrits);
  n.texte = std::move(brut);
  return n;
}

class Lecture {
 public:
  Lecture(limites_import::ArchiveZip& archive, const Arbre& arbre) : archive_(archive), arbre_(arbre) {}

  ProjetQda lire() {
    const Noeud& racine = arbre_.racine();
    lireNotes(racine);
    lireCodes(racine);
    lireSources(racine);
    const std::pair<const char16_t*, const char*> nonLus[] = {
        {u"Variables", "variable"}, {u"Cases", "cas"}, {u"Sets", "ensemble"}, {u"Links", "lien"}};
    for (const auto& [element, mot] : nonLus)
      if (const Noeud* n = arbre_.premier(racine, QStringView(element)); n && !n->enfants.empty())
        compter(projet_, QString::fromLatin1(mot), static_cast<qint64>(n->enfants.size()));
    compterDescription(racine);
    // The project's own notes, and those of items left out, find no place.
    qint64 laissees = 0;
    for (auto it = notes_.cbegin(); it != notes_.cend(); ++it)
      if (!notesPrises_.contains(it.key())) ++laissees;
    if (laissees > 0) compter(projet_, QStringLiteral("note"), laissees);
    projet_.nom = attribut(racine, "name").value_or(QString());
    projet_.origine = attribut(racine, "origin").value_or(QString());
    return std::move(projet_);
  }

 private:
  // The archive entry that an "internal://" path names, as text. Each entry
  // is inflated and decoded once, whatever the number of sources and notes
  // that cite it, and found by its name in one lookup; what the citations
  // hand on together is held to what all the entries of an archive may
  // expand to, so that a small entry cited a million times is refused as
  // too large rather than copied into as many documents.
  std::optional<QString> fichierInterne(const std::optional<QString>& chemin) {
    static const QString prefixe = QStringLiteral("internal://");
    if (!chemin || !chemin->startsWith(prefixe)) return std::nullopt;
    if (!indexe_) {
      for (const auto& e : archive_.entrees())
        if (const QString nom = e.nom.toCaseFolded(); !e.dossier && !parNom_.contains(nom)) parNom_.insert(nom, &e);
      indexe_ = true;
    }
    const EntreeZip* e = parNom_.value((QStringLiteral("sources/") + chemin->mid(prefixe.size())).toCaseFolded());
    if (!e) return std::nullopt;
    auto lu = lus_.constFind(e->index);
    if (lu == lus_.cend()) {
      std::optional<Interne> interne;
      try {
        const QByteArray octets = limites_import::contenuBorne(archive_, *e, texteSourceMax);
        QString texte = texteUtf8(octets);
        if (texte.startsWith(QChar(0xFEFF))) texte.remove(0, 1);
        interne = Interne{std::move(texte), octets.size()};
      } catch (const ErreurArchive&) {
      }
      lu = lus_.insert(e->index, interne);
    }
    if (!*lu) return std::nullopt;
    cites_ += (*lu)->octets;
    if (cites_ > limites_import::budgetArchive) throw ErreurTailleImport(true);
    return (*lu)->texte;
  }

  void lireNotes(const Noeud& racine) {
    const Noeud* notes = arbre_.premier(racine, u"Notes");
    if (!notes) return;
    for (const int e : notes->enfants) {
      const Noeud& note = arbre_.noeud(e);
      if (note.nom != u"Note") continue;
      const auto guid = attribut(note, "guid");
      QString texte;
      if (const Noeud* contenu = arbre_.premier(note, u"PlainTextContent"))
        texte = contenu->texte;
      else
        texte = fichierInterne(attribut(note, "plainTextPath")).value_or(QString());
      if (!guid || texte.trimmed().isEmpty()) continue;
      notes_.insert(*guid, texte.trimmed());
    }
  }

  // The texts of the kept notes that the NoteRef children of an element name,
  // in order, joined with a line feed; each counts as taken.
  QString notesDe(const Noeud& n) {
    QStringList textes;
    for (const int e : n.enfants) {
      const Noeud& ref = arbre_.noeud(e);
      if (ref.nom != u"NoteRef") continue;
      const auto cible = attribut(ref, "targetGUID");
      if (!cible || !notes_.contains(*cible)) continue;
      textes.append(notes_.value(*cible));
      notesPrises_.insert(*cible);
    }
    return textes.join(u'\n');
  }

  // A description the store has no place for.
  void compterDescription(const Noeud& n) {
    if (const Noeud* d = arbre_.premier(n, u"Description"); d && !d->texte.trimmed().isEmpty())
      compter(projet_, QStringLiteral("description"), 1);
  }

  void lireCodes(const Noeud& racine) {
    const Noeud* livre = arbre_.premier(racine, u"CodeBook");
    const Noeud* codes = livre ? arbre_.premier(*livre, u"Codes") : nullptr;
    if (codes) lireCodesDe(*codes, std::nullopt);
  }

  void lireCodesDe(const Noeud& parent, const std::optional<QString>& parentGuid) {
    for (const int e : parent.enfants) {
      const Noeud& code = arbre_.noeud(e);
      if (code.nom != u"Code") continue;
      const auto guid = attribut(code, "guid");
      const QString nom = attribut(code, "name").value_or(QString()).trimmed();
      // A code without a name or a GUID takes its sub-codes with it: they
      // would have no place. Each is counted, and so are the codings that
      // cite one of them, apart from those citing no code of the file.
      if (!guid || nom.isEmpty()) {
        compter(projet_, nom.isEmpty() ? QStringLiteral("code_sans_nom") : QStringLiteral("code_sans_identifiant"), 1);
        if (guid) ecartes_.insert(*guid);
        ecarterSousCodes(code);
        continue;
      }
      const Noeud* description = arbre_.premier(code, u"Description");
      projet_.codes.append(
          {*guid, nom, description ? description->texte.trimmed() : QString(), parentGuid, notesDe(code)});
      connus_.insert(*guid);
      lireCodesDe(code, *guid);
    }
  }

  void ecarterSousCodes(const Noeud& parent) {
    for (const int e : parent.enfants) {
      const Noeud& code = arbre_.noeud(e);
      if (code.nom != u"Code") continue;
      compter(projet_, QStringLiteral("sous_code"), 1);
      if (const auto guid = attribut(code, "guid")) ecartes_.insert(*guid);
      ecarterSousCodes(code);
    }
  }

  // The known codes of the Coding children of an element, in order, each
  // with the Coding it comes from, and the count of those that cite a code
  // left out or no code of the file (a Coding without a CodeRef among them).
  struct Codages {
    std::vector<std::pair<QString, const Noeud*>> connus;
    qint64 codeEcarte = 0;
    qint64 sansCode = 0;
  };
  Codages codagesDe(const Noeud& n) const {
    Codages codages;
    for (const int e : n.enfants) {
      const Noeud& codage = arbre_.noeud(e);
      if (codage.nom != u"Coding") continue;
      bool reference = false;
      for (const int r : codage.enfants) {
        const Noeud& ref = arbre_.noeud(r);
        if (ref.nom != u"CodeRef") continue;
        reference = true;
        const auto cible = attribut(ref, "targetGUID");
        if (cible && connus_.contains(*cible)) codages.connus.emplace_back(*cible, &codage);
        else if (cible && ecartes_.contains(*cible)) ++codages.codeEcarte;
        else ++codages.sansCode;
      }
      if (!reference) ++codages.sansCode;
    }
    return codages;
  }

  // The codings of a selection that is kept for its range: those that cannot
  // be are counted.
  const std::vector<std::pair<QString, const Noeud*>>& compterCodages(const Codages& codages) {
    if (codages.codeEcarte > 0) compter(projet_, QStringLiteral("codage_code_ecarte"), codages.codeEcarte);
    if (codages.sansCode > 0) compter(projet_, QStringLiteral("codage_sans_code"), codages.sansCode);
    return codages.connus;
  }

  // The selection of a range coded by `codages`, with its notes and those of
  // its codings (an empty list of coding notes when none has any).
  SelectionQda selection(qint64 debut, qint64 fin, const std::vector<std::pair<QString, const Noeud*>>& codages,
                         QString memo) {
    SelectionQda s{debut, fin, {}, std::move(memo), {}};
    bool notes = false;
    for (const auto& [code, codage] : codages) {
      s.codes.append(code);
      s.notesCodages.append(notesDe(*codage));
      notes = notes || !s.notesCodages.back().isEmpty();
    }
    if (!notes) s.notesCodages.clear();
    return s;
  }

  void lireSources(const Noeud& racine) {
    const Noeud* sources = arbre_.premier(racine, u"Sources");
    if (!sources) return;
    const std::pair<const char16_t*, const char*> autres[] = {
        {u"PictureSource", "image"}, {u"PDFSource", "pdf"}, {u"AudioSource", "audio"}, {u"VideoSource", "video"}};
    for (const int e : sources->enfants) {
      const Noeud& source = arbre_.noeud(e);
      if (source.nom == u"TextSource") {
        lireTexte(source);
        continue;
      }
      for (const auto& [element, mot] : autres)
        if (source.nom == QStringView(element)) compter(projet_, QString::fromLatin1(mot), 1);
    }
  }

  void lireTexte(const Noeud& source) {
    std::optional<QString> brut;
    if (const Noeud* contenu = arbre_.premier(source, u"PlainTextContent"))
      brut = contenu->texte;
    else
      brut = fichierInterne(attribut(source, "plainTextPath"));
    if (!brut || brut->isEmpty()) {
      compter(projet_, QStringLiteral("externe"), 1);
      return;
    }
    const TexteNormalise n = normaliser(std::move(*brut));
    brut.reset();
    SourceQda s;
    s.nom = attribut(source, "name").value_or(QString()).trimmed();
    if (s.nom.isEmpty()) s.nom = QStringLiteral("Document %1").arg(projet_.sources.size() + 1);
    s.texte = n.texte;
    s.memo = notesDe(source);
    compterDescription(source);
    const qint64 dernier = n.codePoints;
    for (const int e : source.enfants) {
      const Noeud& sel = arbre_.noeud(e);
      if (sel.nom != u"PlainTextSelection") continue;
      const qint64 debut = position(attribut(sel, "startPosition"));
      const qint64 fin = position(attribut(sel, "endPosition"));
      // A range that cannot be placed loses the codings it carries: each
      // such selection is counted by its fault.
      if (debut < 0 || fin < 0 || debut > dernier || fin > dernier) {
        compter(projet_, QStringLiteral("selection_hors_texte"), 1);
        continue;
      }
      if (debut > fin) {
        compter(projet_, QStringLiteral("selection_inversee"), 1);
        continue;
      }
      const qint64 a = n.position(debut);
      const qint64 b = n.position(fin);
      if (a >= b) {  // also a CR alone of a CR LF, which the text no longer holds
        compter(projet_, QStringLiteral("selection_vide"), 1);
        continue;
      }
      const auto codages = codagesDe(sel);
      if (compterCodages(codages).empty()) continue;
      s.selections.append(selection(a, b, codages.connus, memoDe(sel)));
    }
    if (const auto codages = codagesDe(source); !compterCodages(codages).empty())
      s.selections.append(selection(0, s.texte.size(), codages.connus, QString()));
    projet_.sources.append(std::move(s));
  }

  static qint64 position(const std::optional<QString>& valeur) {
    bool ok = false;
    const qint64 p = valeur ? valeur->trimmed().toLongLong(&ok) : -1;
    return ok ? p : -1;
  }

  // Its notes; without any, its description, which is otherwise left out.
  QString memoDe(const Noeud& sel) {
    const QString notes = notesDe(sel);
    if (notes.isEmpty()) {
      const Noeud* description = arbre_.premier(sel, u"Description");
      return description ? description->texte.trimmed() : QString();
    }
    compterDescription(sel);
    return notes;
  }

  using EntreeZip = limites_import::EntreeZip;
  // An internal file read: its text and the bytes it inflated to.
  struct Interne {
    QString texte;
    qint64 octets = 0;
  };

  limites_import::ArchiveZip& archive_;
  const Arbre& arbre_;
  ProjetQda projet_;
  bool indexe_ = false;
  QHash<QString, const EntreeZip*> parNom_;  // case-folded name to the first file entry of that name
  QHash<qint64, std::optional<Interne>> lus_;  // by entry index; none for an entry that does not decode
  qint64 cites_ = 0;  // bytes of the internal files handed on, each citation counted
  QHash<QString, QString> notes_;
  QSet<QString> notesPrises_;  // guids of the notes that something taken refers to
  QSet<QString> connus_;
  QSet<QString> ecartes_;  // guids of the codes left out with a nameless or GUID-less code
};

// --- Writing ---------------------------------------------------------------------

// Corpus texts run to megabytes: deflated at the fastest level, they take a
// fraction of the time for a few per cent more bytes.
constexpr int niveauTextes = 1;

// A time as REFI-QDA files carry it: UTC to the second, "Z" last.
QString date(const QDateTime& quand) {
  return quand.toUTC().toString(Qt::ISODate).left(19) + u'Z';
}

// The escape of every writer, and line ends and tabs as references, so that
// an attribute's reader does not turn them into spaces nor a text's reader a
// CR into LF.
QString echapper(const QString& texte) {
  QString e = xml::echapper(texte);
  if (e.contains(u'\n') || e.contains(u'\r') || e.contains(u'\t'))
    e.replace(u'\n', QStringLiteral("&#10;")).replace(u'\r', QStringLiteral("&#13;")).replace(u'\t', QStringLiteral("&#9;"));
  return e;
}

// The code-point position of a UTF-16 index: the code points that begin
// before it (a low surrogate after a high one begins none).
class Points {
 public:
  explicit Points(const QString& texte) : cumul_(static_cast<std::size_t>(texte.size()) + 1, 0) {
    qint64 n = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
      cumul_[static_cast<std::size_t>(i)] = n;
      const bool suite = texte[i].isLowSurrogate() && i > 0 && texte[i - 1].isHighSurrogate();
      if (!suite) ++n;
    }
    cumul_.back() = n;
  }
  // Code points beginning strictly before `index`.
  qint64 avant(qint64 index) const {
    if (index <= 0) return 0;
    return cumul_[static_cast<std::size_t>(index - 1)] + (debutDePoint(index - 1) ? 1 : 0);
  }

 private:
  bool debutDePoint(qint64 i) const { return cumul_[static_cast<std::size_t>(i) + 1] > cumul_[static_cast<std::size_t>(i)]; }
  std::vector<qint64> cumul_;  // code points beginning before each index
};

// A passage is named by its first 60 UTF-16 units.
QString nomDePassage(const QString& texte) { return textes::debut(texte, 60); }

class Ecriture {
 public:
  Ecriture(const QList<CodeTheme>& codes, const MemosCorpus& memos)
      : codes_(codes), memos_(memos), utilisateur_(fichier_projet::nouvelIdentifiant()),
        maintenant_(date(QDateTime::currentDateTimeUtc())) {}

  QByteArray ecrire(const QList<DocumentCorpus>& documents, const QString& nom, const QList<Passage>& passages) {
    QString codeBook;
    ecrireCodes(codeBook);
    QHash<QString, QList<const Passage*>> parDocument;
    for (const Passage& p : passages) parDocument[p.documentId].append(&p);
    std::vector<ecriture_zip::EntreeAEcrire> entrees;
    QString sources;
    for (const DocumentCorpus& d : documents) {
      if (d.texte.isEmpty()) continue;
      const QString id = guid(d.id);
      entrees.push_back({QStringLiteral("sources/") + id + QStringLiteral(".txt"), d.texte.toUtf8(), niveauTextes});
      sources += QStringLiteral("<TextSource guid=\"%1\" name=\"%2\" plainTextPath=\"internal://%1.txt\" creatingUser=\"%3\" creationDateTime=\"%4\">")
                     .arg(id, echapper(d.titre), utilisateur_, maintenant_);
      ecrireSelections(sources, d, parDocument.value(d.id));
      sources += referenceDeNote(memos_.documents.value(d.id));
      sources += QStringLiteral("</TextSource>");
    }
    QString qde = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    qde += QStringLiteral("<Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"%1\" origin=\"Tessamuro %2\" creatingUserGUID=\"%3\" creationDateTime=\"%4\">")
               .arg(echapper(nom), QString::fromLatin1(fichier_projet::versionLogiciel), utilisateur_, maintenant_);
    qde += QStringLiteral("<Users><User guid=\"%1\" name=\"Tessamuro\"/></Users>").arg(utilisateur_);
    // The schema wants at least one Code in a code book: without codes, none.
    if (!codeBook.isEmpty()) qde += QStringLiteral("<CodeBook><Codes>") + codeBook + QStringLiteral("</Codes></CodeBook>");
    if (!sources.isEmpty()) qde += QStringLiteral("<Sources>") + sources + QStringLiteral("</Sources>");
    if (!notes_.isEmpty()) qde += QStringLiteral("<Notes>") + notes_ + QStringLiteral("</Notes>");
    qde += QStringLiteral("</Project>");
    entrees.push_back({QStringLiteral("project.qde"), qde.toUtf8(), niveauTextes});
    return ecriture_zip::ecrireZip(entrees);
  }

 private:
  // The id itself when it is a GUID (every id the store makes is one), else
  // one new GUID per id, so that the document stays valid and its references hold.
  QString guid(const QString& id) {
    static const QRegularExpression forme(QStringLiteral(
        "^(\\{)?[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}(?(1)\\})$"));
    if (forme.match(id).hasMatch()) return id;
    auto it = remplaces_.constFind(id);
    if (it == remplaces_.cend()) it = remplaces_.insert(id, fichier_projet::nouvelIdentifiant());
    return *it;
  }

  void ecrireCodes(QString& sortie) {
    QSet<QString> ids;
    for (const CodeTheme& c : codes_) ids.insert(c.id);
    QHash<QString, QList<const CodeTheme*>> enfants;
    for (const CodeTheme& c : codes_)
      if (c.parentId && ids.contains(*c.parentId)) enfants[*c.parentId].append(&c);
    for (const CodeTheme& c : codes_)
      if (!c.parentId || !ids.contains(*c.parentId)) ecrireCode(sortie, c, enfants);
  }

  void ecrireCode(QString& sortie, const CodeTheme& c, const QHash<QString, QList<const CodeTheme*>>& enfants) {
    if (ecrits_.contains(c.id)) return;  // a parent loop: each code once
    ecrits_.insert(c.id);
    sortie += QStringLiteral("<Code guid=\"%1\" name=\"%2\" isCodable=\"true\">").arg(guid(c.id), echapper(c.nom));
    if (!c.description.isEmpty())
      sortie += QStringLiteral("<Description>") + echapper(c.description) + QStringLiteral("</Description>");
    sortie += referenceDeNote(memos_.codes.value(c.id));
    for (const CodeTheme* e : enfants.value(c.id)) ecrireCode(sortie, *e, enfants);
    sortie += QStringLiteral("</Code>");
  }

  void ecrireSelections(QString& sortie, const DocumentCorpus& d, const QList<const Passage*>& passages) {
    const Points points(d.texte);
    for (const Passage* p : passages) {
      // Out of the text, or of a code the code book does not hold.
      if (p->debut < 0 || p->fin > d.texte.size() || p->debut >= p->fin || !ecrits_.contains(p->codeId)) continue;
      const qint64 debut = points.avant(p->debut);
      const qint64 fin = points.avant(p->fin);
      if (debut >= fin) continue;  // inside one character: nothing to carry
      const QString cree = p->creeLe.isValid() ? date(p->creeLe) : maintenant_;
      // One arg() call: a second one would read a "%3" typed in the text.
      sortie += QStringLiteral("<PlainTextSelection guid=\"%1\" name=\"%2\" startPosition=\"%3\" endPosition=\"%4\" creatingUser=\"%5\" creationDateTime=\"%6\">")
                    .arg(guid(p->id), echapper(nomDePassage(d.texte.mid(p->debut, p->fin - p->debut))),
                         QString::number(debut), QString::number(fin), utilisateur_, cree);
      sortie += QStringLiteral("<Coding guid=\"%1\" creatingUser=\"%2\" creationDateTime=\"%3\"><CodeRef targetGUID=\"%4\"/></Coding>")
                    .arg(fichier_projet::nouvelIdentifiant(), utilisateur_, cree, guid(p->codeId));
      sortie += referenceDeNote(memos_.passages.value(p->id));
      sortie += QStringLiteral("</PlainTextSelection>");
    }
  }

  // The NoteRef to a new note holding the memo, queued in the Notes; nothing
  // for an empty memo.
  QString referenceDeNote(const QString& memo) {
    if (memo.isEmpty()) return {};
    const QString note = fichier_projet::nouvelIdentifiant();
    notes_ += QStringLiteral("<Note guid=\"%1\" name=\"Mémo\" creatingUser=\"%2\" creationDateTime=\"%3\"><PlainTextContent>")
                  .arg(note, utilisateur_, maintenant_) +
              echapper(memo) + QStringLiteral("</PlainTextContent></Note>");
    return QStringLiteral("<NoteRef targetGUID=\"%1\"/>").arg(note);
  }

  const QList<CodeTheme>& codes_;
  const MemosCorpus& memos_;
  const QString utilisateur_;
  const QString maintenant_;
  QHash<QString, QString> remplaces_;
  QSet<QString> ecrits_;  // ids of the codes written
  QString notes_;
};

}  // namespace

ProjetQda lireQdpx(const QByteArray& octets) {
  try {
    limites_import::ArchiveZip archive = limites_import::lireZipBorne(octets);
    const limites_import::EntreeZip* projet = nullptr;
    for (const auto& e : archive.entrees())
      if (!e.dossier && e.nom.toLower().endsWith(QStringLiteral(".qde"))) {
        projet = &e;
        break;
      }
    if (!projet) throw ErreurFormatQda();
    // A sound document, the usual case, is read as it inflates, never held
    // whole; malformed UTF-8 (which the XML reader refuses) becomes U+FFFD
    // rather than refusing the file, on a second reading held whole.
    std::optional<Arbre> arbre;
    try {
      limites_import::FluxEntree flux(archive, *projet);
      arbre.emplace(LecteurXml::Source([&flux] { return flux.suivant(); }));
    } catch (const ErreurXml&) {
      QByteArray document = limites_import::contenuBorne(archive, *projet);
      if (decodage::estUtf8(document)) throw;
      document = texteUtf8(document).toUtf8();
      arbre.emplace(document);
    }
    if (arbre->vide() || arbre->racine().nom != u"Project") throw ErreurFormatQda();
    return Lecture(archive, *arbre).lire();
  } catch (const ErreurArchive&) {
    throw ErreurFormatQda();
  } catch (const ErreurXml&) {
    throw ErreurFormatQda();
  }
}

QByteArray ecrireQdpx(const QList<CodeTheme>& codes, const QList<DocumentCorpus>& documents,
                      const MemosCorpus& memos, const QString& nom, const QList<Passage>& passages) {
  return Ecriture(codes, memos).ecrire(documents, nom, passages);
}

QByteArray ecrireQdpx(FichierProjet& f) {
  const MemosCorpus memos{.passages = f.memos(QStringLiteral("codage")),
                          .codes = f.memos(QStringLiteral("code")),
                          .documents = f.memos(QStringLiteral("document"))};
  return ecrireQdpx(f.codes(), f.documents(), memos, f.nom(), f.passages());
}

}  // namespace refi_qda

}  // namespace tessamuro
