// A fixed interface text written in French and English at the place that shows
// it, chosen by the French test of the messages in force.
#pragma once

#include <QString>

namespace tessamuro {

QString texteIu(const char* francais, const char* anglais);

}  // namespace tessamuro
