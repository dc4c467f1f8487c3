// REFI-QDA projects: reading files of other programs, importing them into a
// project file, and writing the corpus as a file that the published schema
// and an outside reader accept.
#include "qualitatif/refi_qda.h"

#include "projet/fichier_projet.h"
#include "systeme/limites_import.h"

#include "qt/outils_documents.h"
#include "qt/zip_fabrique.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <QTemporaryDir>

namespace tessamuro {
namespace {

using essais::EntreeFabriquee;

QByteArray qdpx(const QByteArray& nomQde, const QByteArray& qde, std::vector<EntreeFabriquee> autres = {}) {
  autres.push_back({.nom = nomQde, .donnees = qde});
  return essais::fabriquerZip(autres);
}

QByteArray projet(const QByteArray& contenu) {
  return R"(<?xml version="1.0" encoding="utf-8"?><Project xmlns="urn:QDA-XML:project:1.0" name="P">)" + contenu +
         "</Project>";
}

// --- Reading -----------------------------------------------------------------------

const QByteArray documentComplet = R"(<?xml version="1.0" encoding="utf-8"?>
<qda:Project xmlns:qda="urn:QDA-XML:project:1.0" name="Étude" origin="Autre 1.0">
 <qda:CodeBook><qda:Codes>
  <qda:Code guid="c1" name=" Emotions " isCodable="true"><qda:Description> joie </qda:Description>
   <qda:Code guid="c2" name="Peur" isCodable="true"/></qda:Code>
  <qda:Code guid="c3" name="  " isCodable="true"><qda:Code guid="c4" name="Sous1"/><qda:Code guid="c5" name="Sous2"/></qda:Code>
  <qda:Code name="SansGuid"/>
 </qda:Codes></qda:CodeBook>
 <qda:Variables><qda:Variable/><qda:Variable/><qda:Variable/><qda:Variable/><qda:Variable/></qda:Variables>
 <qda:Cases/>
 <qda:Sources>
  <qda:PictureSource/><qda:PictureSource/><qda:PictureSource/>
  <qda:TextSource guid="s1" name=" Emoji " plainTextPath="internal://S1.TXT">
   <qda:PlainTextSelection startPosition="0" endPosition="5"><qda:Coding><qda:CodeRef targetGUID="c1"/></qda:Coding>
    <qda:NoteRef targetGUID="n1"/><qda:NoteRef targetGUID="n2"/><qda:NoteRef targetGUID="vide"/></qda:PlainTextSelection>
   <qda:PlainTextSelection startPosition="2" endPosition="2"><qda:Coding><qda:CodeRef targetGUID="c1"/></qda:Coding></qda:PlainTextSelection>
   <qda:PlainTextSelection startPosition="0" endPosition="8"><qda:Coding><qda:CodeRef targetGUID="c1"/></qda:Coding></qda:PlainTextSelection>
   <qda:PlainTextSelection startPosition="1" endPosition="3"><qda:Coding><qda:CodeRef targetGUID="c4"/></qda:Coding></qda:PlainTextSelection>
   <qda:PlainTextSelection startPosition="x" endPosition="3"><qda:Coding><qda:CodeRef targetGUID="c1"/></qda:Coding></qda:PlainTextSelection>
   <qda:PlainTextSelection startPosition="2" endPosition="4"><qda:Description> décrit </qda:Description>
    <qda:Coding><qda:CodeRef targetGUID="c2"/><qda:CodeRef targetGUID="inconnu"/></qda:Coding><qda:Coding><qda:CodeRef targetGUID="c2"/></qda:Coding></qda:PlainTextSelection>
  </qda:TextSource>
  <qda:TextSource guid="s2" name="CRLF" plainTextPath="internal://s2.txt">
   <qda:PlainTextSelection startPosition="4" endPosition="6"><qda:Coding><qda:CodeRef targetGUID="c2"/></qda:Coding></qda:PlainTextSelection>
   <qda:PlainTextSelection startPosition="8" endPosition="13"><qda:Coding><qda:CodeRef targetGUID="c1"/></qda:Coding></qda:PlainTextSelection>
  </qda:TextSource>
  <qda:TextSource guid="s3" name="vide"><qda:PlainTextContent></qda:PlainTextContent></qda:TextSource>
  <qda:TextSource guid="s4" name="absent" plainTextPath="internal://absent.txt"/>
  <qda:TextSource guid="s5" name="dehors" plainTextPath="file:///etc/passwd"/>
  <qda:AudioSource/>
  <qda:TextSource guid="s6" name=""><qda:PlainTextContent>Texte &amp; <b>gras</b> </qda:PlainTextContent>
   <qda:Coding><qda:CodeRef targetGUID="c1"/></qda:Coding></qda:TextSource>
 </qda:Sources>
 <qda:Notes>
  <qda:Note guid="n1"><qda:PlainTextContent>  Premier </qda:PlainTextContent></qda:Note>
  <qda:Note guid="n2" plainTextPath="internal://note2.txt"/>
  <qda:Note guid="vide"><qda:PlainTextContent>   </qda:PlainTextContent></qda:Note>
  <qda:Note><qda:PlainTextContent>sans guid</qda:PlainTextContent></qda:Note>
 </qda:Notes>
 <qda:Sets><qda:Set/></qda:Sets>
</qda:Project>)";

TEST(RefiQda, LireUnProjetComplet) {
  const QByteArray octets = qdpx("Projet.QDE", documentComplet,
                                 {{.nom = "sources/s1.txt", .donnees = "\xEF\xBB\xBF" + QStringLiteral("😀 abcdé").toUtf8()},
                                  {.nom = "sources/s2.txt", .donnees = "ab\r\ncd\r\nef\rgh"},
                                  {.nom = "sources/note2.txt", .donnees = "Second"}});
  const ProjetQda p = refi_qda::lireQdpx(octets);
  EXPECT_EQ(p.nom, "Étude");
  EXPECT_EQ(p.origine, "Autre 1.0");
  // The nameless code goes with its sub-codes; so does one without a GUID.
  ASSERT_EQ(p.codes.size(), 2);
  EXPECT_EQ(p.codes[0].guid, "c1");
  EXPECT_EQ(p.codes[0].nom, "Emotions");
  EXPECT_EQ(p.codes[0].description, "joie");
  EXPECT_EQ(p.codes[0].parentGuid, std::nullopt);
  EXPECT_EQ(p.codes[1].nom, "Peur");
  EXPECT_EQ(p.codes[1].parentGuid, "c1");

  ASSERT_EQ(p.sources.size(), 3);
  // One emoji is one code point and two UTF-16 units: 0..5 becomes 0..6.
  const SourceQda& emoji = p.sources[0];
  EXPECT_EQ(emoji.nom, "Emoji");
  EXPECT_EQ(emoji.texte, QStringLiteral("😀 abcdé"));
  ASSERT_EQ(emoji.selections.size(), 2);
  EXPECT_EQ((std::pair{emoji.selections[0].debut, emoji.selections[0].fin}), (std::pair<qint64, qint64>{0, 6}));
  EXPECT_EQ(emoji.selections[0].codes, QStringList{"c1"});
  EXPECT_EQ(emoji.selections[0].memo, "Premier\nSecond");
  EXPECT_EQ((std::pair{emoji.selections[1].debut, emoji.selections[1].fin}), (std::pair<qint64, qint64>{3, 5}));
  EXPECT_EQ(emoji.selections[1].codes, (QStringList{"c2", "c2"}));
  EXPECT_EQ(emoji.selections[1].memo, "décrit");

  // CR LF becomes LF: positions after a line break land one index earlier.
  const SourceQda& crlf = p.sources[1];
  EXPECT_EQ(crlf.texte, "ab\ncd\nef\ngh");
  ASSERT_EQ(crlf.selections.size(), 2);
  EXPECT_EQ(crlf.texte.mid(crlf.selections[0].debut, crlf.selections[0].fin - crlf.selections[0].debut), "cd");
  EXPECT_EQ((std::pair{crlf.selections[1].debut, crlf.selections[1].fin}), (std::pair<qint64, qint64>{6, 11}));

  // A nameless source takes its number; its own coding covers its whole text.
  const SourceQda& entier = p.sources[2];
  EXPECT_EQ(entier.nom, "Document 3");
  EXPECT_EQ(entier.texte, "Texte & gras ");
  ASSERT_EQ(entier.selections.size(), 1);
  EXPECT_EQ(entier.selections[0].debut, 0);
  EXPECT_EQ(entier.selections[0].fin, entier.texte.size());

  // In the order each kind was first met, not in alphabetical order; broken
  // items too: the nameless code and its two sub-codes, the code without a
  // GUID, the empty selection, the one past the text and the one whose start
  // is no number, the coding of a sub-code left out and the one of no code.
  const QList<std::pair<QString, qint64>> nonRepris = {
      {"code_sans_nom", 1},        {"sous_code", 2},      {"code_sans_identifiant", 1},
      {"image", 3},                {"selection_vide", 1}, {"selection_hors_texte", 2},
      {"codage_code_ecarte", 1},   {"codage_sans_code", 1}, {"externe", 3},
      {"audio", 1},                {"variable", 5},       {"ensemble", 1}};
  EXPECT_EQ(p.nonRepris, nonRepris);
}

// What a file holds broken is counted, kind by kind, rather than dropped
// without a word; a selection dropped for its range counts once, not once
// per coding it carries.
TEST(RefiQda, CeQuiEstEcarteEstCompte) {
  const QByteArray document = projet(R"(<CodeBook><Codes>
    <Code guid="a" name="A"/>
    <Code guid="x" name=""><Code guid="x1" name="X1"><Code guid="x11" name="X11"/></Code></Code>
    <Code name="Sans GUID"><Code guid="y1" name="Y1"/></Code>
    </Codes></CodeBook><Sources>
    <TextSource guid="s" name="T"><PlainTextContent>ábcdef</PlainTextContent>
     <PlainTextSelection startPosition="0" endPosition="2"><Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
     <PlainTextSelection startPosition="0" endPosition="3"><Coding><CodeRef targetGUID="x"/></Coding>
      <Coding><CodeRef targetGUID="x11"/></Coding><Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
     <PlainTextSelection startPosition="1" endPosition="4"><Coding><CodeRef targetGUID="y1"/></Coding></PlainTextSelection>
     <PlainTextSelection startPosition="2" endPosition="3"><Coding><CodeRef targetGUID="perdu"/></Coding>
      <Coding/><Coding><CodeRef/></Coding></PlainTextSelection>
     <PlainTextSelection startPosition="3" endPosition="3"><Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
     <PlainTextSelection startPosition="5" endPosition="2"><Coding><CodeRef targetGUID="a"/></Coding>
      <Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
     <PlainTextSelection startPosition="4" endPosition="8"><Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
     <PlainTextSelection startPosition="-1" endPosition="2"><Coding><CodeRef targetGUID="a"/></Coding></PlainTextSelection>
     <Coding><CodeRef targetGUID="x1"/></Coding>
    </TextSource></Sources>)");
  const ProjetQda p = refi_qda::lireQdpx(qdpx("project.qde", document));
  ASSERT_EQ(p.codes.size(), 1);
  ASSERT_EQ(p.sources.size(), 1);
  // 0 to 2, and 0 to 3 by A alone; the text's own coding cites a sub-code left out.
  ASSERT_EQ(p.sources[0].selections.size(), 2);
  EXPECT_EQ(p.sources[0].selections[1].codes, QStringList{"a"});
  const QList<std::pair<QString, qint64>> attendu = {
      {"code_sans_nom", 1},        {"sous_code", 3},          {"code_sans_identifiant", 1},
      {"codage_code_ecarte", 4},   {"codage_sans_code", 3},   {"selection_vide", 1},
      {"selection_inversee", 1},   {"selection_hors_texte", 2}};
  EXPECT_EQ(p.nonRepris, attendu);
}

TEST(RefiQda, CeQuiNEstPasUnProjet) {
  const QByteArray bon = projet("");
  const struct { const char* cas; QByteArray octets; } cas[] = {
      {"pas une archive", "PK\x03\x04 tronquée"},
      {"aucun .qde", essais::fabriquerZip({{.nom = "project.xml", .donnees = bon}})},
      {"un dossier .qde", essais::fabriquerZip({{.nom = "x.qde/", .donnees = ""}})},
      {"pas du XML", qdpx("project.qde", "<Project name=\"P\">")},
      {"une autre racine", qdpx("project.qde", "<Projet xmlns=\"urn:QDA-XML:project:1.0\"/>")},
      {"une entité", qdpx("project.qde", "<!DOCTYPE Project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Project name=\"&x;\"/>")},
      {"vide", qdpx("project.qde", "")},
      {"trop imbriqué", qdpx("project.qde", "<Project name=\"P\">" + QByteArray("<a>").repeated(300) +
                                                 QByteArray("</a>").repeated(300) + "</Project>")},
  };
  for (const auto& c : cas) {
    try {
      refi_qda::lireQdpx(c.octets);
      ADD_FAILURE() << c.cas;
    } catch (const ErreurFormatQda& e) {
      EXPECT_STREQ(e.what(), "Ce fichier n'est pas un projet REFI-QDA.") << c.cas;
    }
  }
  // The first .qde in archive order, whatever its case and folder.
  const QByteArray deux = essais::fabriquerZip({{.nom = "a/Second.QdE", .donnees = projet("")},
                                                {.nom = "project.qde", .donnees = "pas lu"}});
  EXPECT_NO_THROW(refi_qda::lireQdpx(deux));
}

TEST(RefiQda, TailleEtEncodage) {
  // A project document that claims more than the ceiling is refused before it is inflated.
  const QByteArray enorme = essais::fabriquerZip(
      {{.nom = "project.qde", .donnees = projet(""), .tailleDeclaree = limites_import::limiteDecompresse + 1}});
  EXPECT_THROW(refi_qda::lireQdpx(enorme), ErreurTailleImport);
  // One that understates its size is stopped while it inflates.
  const QByteArray bombe = essais::fabriquerZip(
      {{.nom = "project.qde", .zeros = limites_import::limiteDecompresse + 1, .tailleDeclaree = 100}});
  EXPECT_THROW(refi_qda::lireQdpx(bombe), ErreurTailleImport);
  // Malformed UTF-8 is replaced, not refused.
  const ProjetQda p = refi_qda::lireQdpx(qdpx("project.qde", "<Project name=\"\xE9t\xE9\"/>"));
  EXPECT_EQ(p.nom, QStringLiteral("\uFFFDt\uFFFD"));
}

// A small archive whose source inflates into more text than a text file may
// hold (104857600 bytes) is refused as too large while it is decoded, from an
// internal file or written inside the project document, whatever the header
// declares; nothing of it is returned.
TEST(RefiQda, UneSourceQuiGonfleAuDelaDUnFichierTexteEstRefusee) {
  const QByteArray source = R"(<Sources><TextSource guid="s" name="S" plainTextPath="internal://s.txt"/></Sources>)";
  for (const bool mensonge : {false, true}) {
    const QByteArray fichier = qdpx("project.qde", projet(source),
                                    {{.nom = "sources/s.txt",
                                      .tailleDeclaree = mensonge ? std::optional<std::uint32_t>(1000) : std::nullopt,
                                      .motif = "texte ", .repetitions = 104857602 / 6, .niveau = 9}});
    EXPECT_LT(fichier.size(), 1000 * 1000);
    EXPECT_THROW(refi_qda::lireQdpx(fichier), ErreurTailleImport) << mensonge;
  }
  const QByteArray dedans = essais::fabriquerZip(
      {{.nom = "project.qde",
        .donnees = R"(<Project name="P"><Sources><TextSource guid="s" name="S"><PlainTextContent>)",
        .motif = "texte ",
        .repetitions = 104857602 / 6,
        .suite = "</PlainTextContent></TextSource></Sources></Project>",
        .niveau = 9}});
  EXPECT_THROW(refi_qda::lireQdpx(dedans), ErreurTailleImport);
}

// An entry cited by many sources is inflated once and its text shared by
// them, found whatever the case of the path; what the citations hand on
// together stays within what an archive's entries may expand to.
TEST(RefiQda, UneEntreeCiteeEstLueUneFois) {
  const auto citant = [](int fois, const QByteArray& chemin) {
    QByteArray sources = "<Sources>";
    for (int k = 0; k < fois; ++k)
      sources += "<TextSource guid=\"s" + QByteArray::number(k) + "\" name=\"Copie\" plainTextPath=\"" + chemin + "\"/>";
    return projet(sources + "</Sources>");
  };
  const ProjetQda p = refi_qda::lireQdpx(qdpx("project.qde", citant(3, "internal://Commun.TXT"),
                                              {{.nom = "sources/commun.txt", .donnees = "Texte partagé\n"}}));
  ASSERT_EQ(p.sources.size(), 3);
  for (const SourceQda& s : p.sources) {
    EXPECT_EQ(s.texte, QStringLiteral("Texte partagé\n"));
    EXPECT_EQ(s.texte.constData(), p.sources[0].texte.constData());  // one text, not three copies
  }
  // A text with CR LF is normalised for each source; its entry is still read once.
  const ProjetQda crlf = refi_qda::lireQdpx(
      qdpx("project.qde", citant(2, "internal://c.txt"), {{.nom = "sources/c.txt", .donnees = "a\r\nb"}}));
  ASSERT_EQ(crlf.sources.size(), 2);
  EXPECT_EQ(crlf.sources[1].texte, "a\nb");

  // 5,000,000 bytes cited 80 times stay under the 400 MiB all entries may
  // expand to; cited 90 times they pass it.
  const EntreeFabriquee grande{.nom = "sources/g.txt", .motif = "texte", .repetitions = 1000000, .niveau = 9};
  const ProjetQda lue = refi_qda::lireQdpx(qdpx("project.qde", citant(80, "internal://g.txt"), {grande}));
  ASSERT_EQ(lue.sources.size(), 80);
  EXPECT_EQ(lue.sources[79].texte.size(), 5000000);
  EXPECT_THROW(refi_qda::lireQdpx(qdpx("project.qde", citant(90, "internal://g.txt"), {grande})), ErreurTailleImport);
}

// --- Import ------------------------------------------------------------------------

class ImportQda : public ::testing::Test {
 protected:
  void SetUp() override { f_.emplace(FichierProjet::creer(dossier_.filePath("p.tessamuro"), QStringLiteral("P"))); }
  FichierProjet& f() { return *f_; }
  QTemporaryDir dossier_;
  std::optional<FichierProjet> f_;
};

TEST_F(ImportQda, CodesFusionnesSansEgardALaCasseMaisAuxAccents) {
  const struct { const char* existant; int nouveaux; } cas[] = {{"émotions", 1}, {"EMOTIONS", 0}};
  for (const auto& c : cas) {
    FichierProjet f = FichierProjet::creer(dossier_.filePath(QString::fromUtf8(c.existant) + ".tessamuro"), "P");
    f.ajouterCode(QString::fromUtf8(c.existant), std::nullopt);
    ProjetQda qda;
    qda.codes = {{"g", "Emotions", "", std::nullopt}};
    EXPECT_EQ(f.importerQda(qda).codes, c.nouveaux) << c.existant;
    EXPECT_EQ(f.codes().size(), 1 + c.nouveaux) << c.existant;
  }
}

// Two sub-codes of one name under different themes stay two codes, and a
// coding made with the second is filed under it; a code is the same one only
// under the same parent, so importing the file again creates no code.
TEST_F(ImportQda, SousCodesHomonymesEtDoubleImport) {
  const QByteArray octets = qdpx("project.qde", projet(R"(<CodeBook><Codes>
    <Code guid="a" name="A" isCodable="true"><Code guid="ax" name="x" isCodable="true"/></Code>
    <Code guid="b" name="B" isCodable="true"><Code guid="bx" name="X" isCodable="true"/></Code>
    </Codes></CodeBook><Sources><TextSource guid="s" name="T"><PlainTextContent>abcdef</PlainTextContent>
    <PlainTextSelection startPosition="0" endPosition="3"><Coding><CodeRef targetGUID="bx"/></Coding></PlainTextSelection>
    </TextSource></Sources>)"));
  const ProjetQda qda = refi_qda::lireQdpx(octets);
  const ResultatImportQda premier = f().importerQda(qda);
  EXPECT_EQ(premier.codes, 4);
  const auto codes = f().codes();
  ASSERT_EQ(codes.size(), 4);
  EXPECT_EQ((QStringList{codes[0].nom, codes[1].nom, codes[2].nom, codes[3].nom}), (QStringList{"A", "x", "B", "X"}));
  EXPECT_EQ(codes[1].parentId, codes[0].id);
  EXPECT_EQ(codes[3].parentId, codes[2].id);
  EXPECT_TRUE(f().passages(std::nullopt, codes[1].id).isEmpty());
  EXPECT_EQ(f().passages(std::nullopt, codes[3].id).size(), 1);  // under B, where the file put it

  const ResultatImportQda second = f().importerQda(qda);
  EXPECT_EQ(second.codes, 0);
  EXPECT_EQ(second.documents, 1);
  EXPECT_EQ(second.passages, 1);
  EXPECT_EQ(f().codes().size(), 4);
  EXPECT_EQ(f().documents().size(), 2);
  EXPECT_EQ(f().passages().size(), 2);
  EXPECT_EQ(f().passages(std::nullopt, codes[3].id).size(), 2);

  // A code the user creates still takes a name no code has.
  EXPECT_THROW(f().ajouterCode(QStringLiteral("X"), codes[0].id), ErreurProjet);
  EXPECT_THROW(f().ajouterCode(QStringLiteral("x"), std::nullopt), ErreurProjet);
}

TEST_F(ImportQda, UnPassageCompteUneFoisEtSesMemosSAjoutent) {
  ProjetQda qda;
  qda.codes = {{"g", "Peur", "", std::nullopt}};
  qda.sources = {{"T", "abcdef", {{0, 3, {"g", "g"}, " un "}, {0, 3, {"g"}, "deux"}, {3, 5, {"g"}, ""}}}};
  const ResultatImportQda r = f().importerQda(qda);
  EXPECT_EQ(r.passages, 2);
  EXPECT_EQ(f().passages().size(), 2);
  const auto memos = f().memos(QStringLiteral("codage"));
  ASSERT_EQ(memos.size(), 1);
  EXPECT_EQ(memos.first(), "un\ndeux");
}

// --- Import, export and import again -------------------------------------------------

// What a project holds of its corpus, in the form the fixtures' JSON gives
// it: codes as paths of names, memos and descriptions by path, documents,
// and coded passages by their text, in document then text order.
Json instantane(FichierProjet& f) {
  const QList<CodeTheme> codes = f.codes();
  QHash<QString, QString> chemins;
  for (const CodeTheme& c : codes)  // tree order: a parent comes before its children
    chemins.insert(c.id, (c.parentId ? chemins.value(*c.parentId) + u'/' : QString()) + c.nom);
  const QMap<QString, QString> memosCodes = f.memos(QStringLiteral("code"));
  const QMap<QString, QString> memosDocuments = f.memos(QStringLiteral("document"));
  const QMap<QString, QString> memosPassages = f.memos(QStringLiteral("codage"));
  Json j = Json::object();
  j["codes"] = Json::array();
  j["descriptions_codes"] = Json::object();
  j["memos_codes"] = Json::object();
  for (const CodeTheme& c : codes) {
    const std::string chemin = chemins.value(c.id).toStdString();
    j["codes"].push_back(chemin);
    if (!c.description.isEmpty()) j["descriptions_codes"][chemin] = c.description.toStdString();
    if (memosCodes.contains(c.id)) j["memos_codes"][chemin] = memosCodes.value(c.id).toStdString();
  }
  j["documents"] = Json::array();
  QHash<QString, int> rangs;
  QHash<QString, DocumentCorpus> documents;
  for (const DocumentCorpus& d : f.documents()) {
    rangs.insert(d.id, int(rangs.size()));
    documents.insert(d.id, d);
    j["documents"].push_back(
        {{"titre", d.titre.toStdString()}, {"texte", d.texte.toStdString()}, {"memo", memosDocuments.value(d.id).toStdString()}});
  }
  QList<Passage> passages = f.passages();
  std::sort(passages.begin(), passages.end(), [&](const Passage& a, const Passage& b) {
    return std::tuple(rangs.value(a.documentId), a.debut, a.fin, chemins.value(a.codeId)) <
           std::tuple(rangs.value(b.documentId), b.debut, b.fin, chemins.value(b.codeId));
  });
  j["passages"] = Json::array();
  for (const Passage& p : passages) {
    const DocumentCorpus& d = documents[p.documentId];
    j["passages"].push_back({{"document", d.titre.toStdString()},
                             {"code", chemins.value(p.codeId).toStdString()},
                             {"texte", d.texte.mid(p.debut, p.fin - p.debut).toStdString()},
                             {"memo", memosPassages.value(p.id).toStdString()}});
  }
  return j;
}

Json nonReprisDe(const ProjetQda& p) {
  Json j = Json::array();
  for (const auto& [genre, n] : p.nonRepris) j.push_back({genre.toStdString(), n});
  return j;
}

// Files of another writer (scripts/references/qdpx_essais.py, which also
// states what each must give): imported, exported, the export checked by
// the published schema and an outside reader, then imported into a new
// project, which then holds the same corpus, notes included.
TEST(RefiQdaAllerRetour, RienNeSePerd) {
  const char* const fixtures[] = {"homonymes", "notes_codes", "notes_sources", "notes_selections"};
  for (const char* nom : fixtures) {
    SCOPED_TRACE(nom);
    const QString base = QStringLiteral(TM_SOURCES "/tests/app/qualitatif/references/") + QString::fromLatin1(nom);
    const Json attendu = Json::parse(essais::lireFichier(base + QStringLiteral(".json")).toStdString());
    Json corpus = attendu;
    corpus.erase("compte");
    corpus.erase("non_repris");
    QTemporaryDir dossier;

    const ProjetQda lu = refi_qda::lireQdpx(essais::lireFichier(base + QStringLiteral(".qdpx")));
    EXPECT_EQ(nonReprisDe(lu), attendu["non_repris"]);
    FichierProjet premier = FichierProjet::creer(dossier.filePath(QStringLiteral("premier.tessamuro")), QStringLiteral("Premier"));
    const ResultatImportQda compte = premier.importerQda(lu);
    EXPECT_EQ((Json{{"codes", compte.codes}, {"documents", compte.documents}, {"passages", compte.passages}}),
              attendu["compte"]);
    EXPECT_EQ(instantane(premier), corpus);

    const QByteArray exporte = refi_qda::ecrireQdpx(premier);
    const QString fichier = essais::ecrireSortie(QStringLiteral("refi_qda"), QString::fromLatin1(nom) + QStringLiteral("-export.qdpx"), exporte);
    const QString qde = essais::ecrireSortie(QStringLiteral("refi_qda"), QString::fromLatin1(nom) + QStringLiteral("-export.qde"),
                                             essais::ouvrirPaquet(exporte).parties.at(QStringLiteral("project.qde")));
    int code = 0;
    const QString refus = essais::executer(QStringLiteral("xmllint"),
                                           {QStringLiteral("--noout"), QStringLiteral("--schema"),
                                            QStringLiteral(TM_CORPUS "/refi-qda/Project-mrt2019.xsd"), qde},
                                           &code);
    EXPECT_EQ(code, 0) << refus.toStdString();
    const QString fautes = essais::executer(
        QStringLiteral("python3"), {QStringLiteral(TM_SOURCES "/tests/app/qualitatif/verifier_qdpx.py"), fichier}, &code);
    EXPECT_EQ(code, 0) << fautes.toStdString();

    const ProjetQda relu = refi_qda::lireQdpx(exporte);
    EXPECT_TRUE(relu.nonRepris.isEmpty()) << nonReprisDe(relu).dump();
    FichierProjet second = FichierProjet::creer(dossier.filePath(QStringLiteral("second.tessamuro")), QStringLiteral("Second"));
    second.importerQda(relu);
    EXPECT_EQ(instantane(second), corpus);
    // Into the first project again: the same codes, their memos not doubled.
    premier.importerQda(relu);
    const Json deux = instantane(premier);
    EXPECT_EQ(deux["codes"], corpus["codes"]);
    EXPECT_EQ(deux["memos_codes"], corpus["memos_codes"]);
    EXPECT_EQ(deux["passages"].size(), 2 * corpus["passages"].size());
  }
}

// --- Writing -----------------------------------------------------------------------

QString id(int n) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

DocumentCorpus document(int n, const QString& texte) {
  DocumentCorpus d;
  d.id = id(n);
  d.titre = QStringLiteral("Doc \"%1\" <&>").arg(n);
  d.texte = texte;
  return d;
}

CodeTheme code(int n, const QString& nom, std::optional<QString> parent = std::nullopt, const QString& description = {}) {
  CodeTheme c;
  c.id = id(n);
  c.nom = nom;
  c.parentId = std::move(parent);
  c.description = description;
  return c;
}

Passage passage(int n, int codeN, int docN, qint64 debut, qint64 fin) {
  return {id(n), id(codeN), id(docN), debut, fin, QDateTime(QDate(2025, 3, 1), QTime(14, 5, 9, 123), QTimeZone::utc())};
}

struct Corpus {
  QList<CodeTheme> codes;
  QList<DocumentCorpus> documents;
  QMap<QString, QString> memos;
  QList<Passage> passages;
};

// The file written, checked by xmllint against the published schema and by
// an outside reader for what the schema cannot say; its project document.
QByteArray ecrireEtVerifier(const QString& nom, const Corpus& c) {
  const QByteArray octets = refi_qda::ecrireQdpx(c.codes, c.documents, {.passages = c.memos},
                                                 QStringLiteral("Projet « test »"), c.passages);
  const QString fichier = essais::ecrireSortie(QStringLiteral("refi_qda"), nom + QStringLiteral(".qdpx"), octets);
  const essais::Paquet paquet = essais::ouvrirPaquet(octets);
  EXPECT_EQ(paquet.noms.last(), "project.qde") << nom.toStdString();
  const QByteArray qde = paquet.parties.at(QStringLiteral("project.qde"));
  const QString cheminQde = essais::ecrireSortie(QStringLiteral("refi_qda"), nom + QStringLiteral(".qde"), qde);
  int code = 0;
  essais::executer(QStringLiteral("xmllint"),
                   {QStringLiteral("--noout"), QStringLiteral("--schema"),
                    QStringLiteral(TM_CORPUS "/refi-qda/Project-mrt2019.xsd"), cheminQde},
                   &code);
  EXPECT_EQ(code, 0) << nom.toStdString() << ": the schema refuses " << cheminQde.toStdString();
  const QString fautes = essais::executer(
      QStringLiteral("python3"), {QStringLiteral(TM_SOURCES "/tests/app/qualitatif/verifier_qdpx.py"), fichier}, &code);
  EXPECT_EQ(code, 0) << nom.toStdString() << ": " << fautes.toStdString();
  return qde;
}

TEST(RefiQdaEcriture, FichiersValidesEtComplets) {
  const QString emoji = QStringLiteral("😀");
  Corpus sansCode{{}, {document(1, "Un texte."), document(2, "")}, {}, {}};

  Corpus imbriques{{code(10, "A"), code(11, "B", id(10), "x < y & \"z\""), code(12, "C", id(11)),
                    code(13, "Orphelin", id(99)), code(14, "D")},
                   {document(1, "abcdef\nghij"), document(2, "")},
                   {},
                   {passage(20, 10, 1, 0, 3), passage(21, 12, 1, 2, 8), passage(22, 13, 1, 0, 11),
                    passage(23, 98, 1, 0, 2),    // a code not in the list: left out
                    passage(24, 10, 1, 5, 40),   // beyond the text: left out
                    passage(25, 10, 2, 0, 1)}};  // of an empty document: left out

  Corpus memos{{code(10, "Peur")},
               {document(1, "Je crains \"l'avenir\" & <demain>.")},
               {{id(20), "Une note\tsur\r\ndeux lignes"}, {id(21), QStringLiteral("contrôle \x01 ici")}},
               {passage(20, 10, 1, 0, 9), passage(21, 10, 1, 10, 20), passage(22, 10, 1, 3, 5)}};

  Corpus textes{{code(10, "Émotion 😀")},
                {document(1, emoji + QStringLiteral(" début\r\nsuite ") + emoji + emoji + QStringLiteral(" fin"))},
                {},
                {passage(20, 10, 1, 0, 2), passage(21, 10, 1, 3, 8), passage(22, 10, 1, 10, 16)}};

  // A name cut at 60 units would fall inside the emoji at 59 and 60.
  const QString long_ = QString(59, u'a') + emoji + QStringLiteral("bcd");
  Corpus coupe{{code(10, "C")},
               {document(1, emoji + QStringLiteral("ab")), document(2, long_)},
               {},
               {passage(20, 10, 1, 1, 4),    // from inside the emoji: from the next character
                passage(21, 10, 1, 1, 2),    // inside it alone: nothing to carry
                passage(22, 10, 2, 0, 64)}};

  Corpus idsLibres{{{QStringLiteral("code-1"), std::nullopt, QStringLiteral("Libre"), {}, 1, 0}},
                   {[] {
                     DocumentCorpus d;
                     d.id = QStringLiteral("doc 1");
                     d.titre = QStringLiteral("Libre");
                     d.texte = QStringLiteral("texte");
                     return d;
                   }()},
                   {{QStringLiteral("p/1"), QStringLiteral("mémo")}},
                   {{QStringLiteral("p/1"), QStringLiteral("code-1"), QStringLiteral("doc 1"), 0, 5, {}}}};

  const std::pair<const char*, const Corpus*> fixtures[] = {{"sans_code", &sansCode}, {"codes_imbriques", &imbriques},
                                                            {"memos", &memos},         {"emoji_crlf", &textes},
                                                            {"coupe_emoji", &coupe},   {"identifiants_libres", &idsLibres}};
  for (const auto& [nom, c] : fixtures) ecrireEtVerifier(QString::fromLatin1(nom), *c);

  const QString qdeSansCode = QString::fromUtf8(ecrireEtVerifier(QStringLiteral("sans_code"), sansCode));
  EXPECT_FALSE(qdeSansCode.contains(QStringLiteral("CodeBook")));
  EXPECT_FALSE(qdeSansCode.contains(QStringLiteral("<Notes")));
  EXPECT_TRUE(qdeSansCode.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><Project xmlns=\"urn:QDA-XML:project:1.0\" name=\"Projet « test »\" origin=\"Tessamuro 0.2.0\" creatingUserGUID=\"")));
  EXPECT_EQ(qdeSansCode.count(QStringLiteral("<TextSource ")), 1);

  const QString qdeCoupe = QString::fromUtf8(ecrireEtVerifier(QStringLiteral("coupe_emoji"), coupe));
  EXPECT_TRUE(qdeCoupe.contains(QStringLiteral("name=\"ab\" startPosition=\"1\" endPosition=\"3\"")));
  EXPECT_EQ(qdeCoupe.count(QStringLiteral("<PlainTextSelection ")), 2);
  EXPECT_TRUE(qdeCoupe.contains(QStringLiteral("name=\"%1\" startPosition=\"0\" endPosition=\"63\"").arg(QString(59, u'a'))));
  EXPECT_TRUE(qdeCoupe.contains(QStringLiteral("creationDateTime=\"2025-03-01T14:05:09Z\"")));

  const QString qdeMemos = QString::fromUtf8(ecrireEtVerifier(QStringLiteral("memos"), memos));
  EXPECT_EQ(qdeMemos.count(QStringLiteral("<Note ")), 2);
  EXPECT_TRUE(qdeMemos.contains(QStringLiteral("name=\"Mémo\"")));
  EXPECT_TRUE(qdeMemos.contains(QStringLiteral("<PlainTextContent>contrôle  ici</PlainTextContent>")));
  static const QRegularExpression noteApresCodage(QStringLiteral("</Coding><NoteRef targetGUID=\"[0-9a-f-]{36}\"/></PlainTextSelection>"));
  EXPECT_EQ(qdeMemos.count(noteApresCodage), 2);
}

// The outside checker is only worth something if it refuses broken files.
TEST(RefiQdaEcriture, LeVerificateurRefuseUnFichierFaux) {
  const QByteArray qde = projet(R"(<CodeBook><Codes><Code guid="00000000-0000-4000-8000-000000000001" name="A" isCodable="true"/></Codes></CodeBook>
    <Sources><TextSource guid="00000000-0000-4000-8000-000000000001" name="T" plainTextPath="internal://t.txt">
    <PlainTextSelection guid="00000000-0000-4000-8000-000000000002" startPosition="1" endPosition="4">
    <Coding guid="00000000-0000-4000-8000-000000000003"><CodeRef targetGUID="00000000-0000-4000-8000-000000000009"/></Coding>
    <NoteRef targetGUID="00000000-0000-4000-8000-000000000008"/></PlainTextSelection></TextSource>
    <TextSource guid="00000000-0000-4000-8000-000000000004" name="U" plainTextPath="internal://absent.txt"/></Sources>)");
  const QString fichier = essais::ecrireSortie(QStringLiteral("refi_qda"), QStringLiteral("faux.qdpx"),
                                               qdpx("project.qde", qde, {{.nom = "sources/t.txt", .donnees = "😀ab"}}));
  int code = 0;
  const QString fautes = essais::executer(
      QStringLiteral("python3"), {QStringLiteral(TM_SOURCES "/tests/app/qualitatif/verifier_qdpx.py"), fichier}, &code);
  EXPECT_EQ(code, 1);
  // A GUID twice, a code and a note that are not there, a selection past the
  // three code points, an entry missing.
  EXPECT_EQ(fautes.count(u'\n'), 5) << fautes.toStdString();
}

TEST(RefiQdaEcriture, EcrirepuisLire) {
  const QString emoji = QStringLiteral("😀");
  const QList<CodeTheme> codes = {code(10, "A", std::nullopt, "Thème A"), code(11, "B", id(10)), code(12, "C")};
  const QList<DocumentCorpus> documents = {document(1, emoji + QStringLiteral(" un\ndeux ") + emoji + QStringLiteral(" trois")),
                                           document(2, QStringLiteral("Awa : rien à dire\n\ttab"))};
  const QMap<QString, QString> memos = {{id(20), QStringLiteral("Première\nnote")}, {id(22), QStringLiteral("tab\there")}};
  const QList<Passage> passages = {passage(20, 10, 1, 0, 5), passage(21, 11, 1, 9, 11), passage(22, 12, 2, 0, 3),
                                   passage(23, 10, 2, 4, 21)};
  const ProjetQda lu = refi_qda::lireQdpx(refi_qda::ecrireQdpx(codes, documents, {.passages = memos}, QStringLiteral("Nom"), passages));
  EXPECT_EQ(lu.nom, "Nom");
  EXPECT_EQ(lu.origine, "Tessamuro 0.2.0");
  ASSERT_EQ(lu.codes.size(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lu.codes[k].guid, codes[k].id);
    EXPECT_EQ(lu.codes[k].nom, codes[k].nom);
    EXPECT_EQ(lu.codes[k].description, codes[k].description);
    EXPECT_EQ(lu.codes[k].parentGuid, codes[k].parentId);
  }
  ASSERT_EQ(lu.sources.size(), 2);
  int n = 0;
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(lu.sources[k].nom, documents[k].titre);
    EXPECT_EQ(lu.sources[k].texte, documents[k].texte);
    for (const SelectionQda& s : lu.sources[k].selections) {
      const Passage& p = passages[n++];
      EXPECT_EQ(s.debut, p.debut);
      EXPECT_EQ(s.fin, p.fin);
      EXPECT_EQ(s.codes, QStringList{p.codeId});
      EXPECT_EQ(s.memo, memos.value(p.id));
    }
  }
  EXPECT_EQ(n, passages.size());
  EXPECT_TRUE(lu.nonRepris.isEmpty());
}

}  // namespace
}  // namespace tessamuro
