// A fixed interface text written in French and English at the place that shows
// it, chosen by the French test of the messages in force.
#pragma once

#include <QString>

namespace tessamuro {

QString texteIu(const char* francais, const char* anglais);

// A counted text: the singular form for 1 ("1 ligne"), else the count followed
// by the plural's rest (n + " lignes").
QString texteCompteIu(qint64 n, const char* unFr, const char* autresFr, const char* unEn, const char* autresEn);

}  // namespace tessamuro
