// The sample projects that let a newcomer visit every screen: four project
// files with made-up interviews, each with an identifier of its own that
// never changes, so that adding them twice adds nothing the second time.
// They are built here from the ready-made templates with a seeded draw,
// the same bytes' content at every call, rather than shipped as files, and
// each holds what its name announces: the GPS sample interviews spread over
// the regions of the gazetteer, the fieldwork sample paper sheets, a
// recording with its transcript and coded documents; every sample answers
// its open questions.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tessamuro::essais {

struct Echantillon {
  QString fichier;  // the name the sample is known by ("essai-menages.tessamuro")
  QString nom;      // its name in the folder of projects
  QString genre;    // its study kind
  QString id;       // its fixed project identifier
  QString modele;   // the template its questionnaire comes from
};

// The four samples, in their order.
const QList<Echantillon>& echantillons();
// The standalone questionnaire added with them, built by the template "entretien".
QString nomQuestionnaire();

// The bytes of a complete project file for the sample. Throws ErreurProjet or
// a file-system error when the temporary folder cannot be used.
QByteArray octets(const Echantillon& echantillon);

}  // namespace tessamuro::essais
