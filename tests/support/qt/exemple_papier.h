// The printed fixture questionnaire of the paper-form tests: the example
// questionnaire in numbered copies, its pages as pictures, and the tick
// boxes its printer drew (recorded by a paint engine), in points.
#pragma once

#include "papier/code_page.h"
#include "papier/image_gris.h"
#include "questionnaire/sortie_pdf.h"

#include <QImage>
#include <QRectF>

#include <vector>

#include <ostream>

namespace tessamuro {

inline void PrintTo(const CodePage& c, std::ostream* os) { *os << c.texteDiagnostic().toStdString(); }
inline void PrintTo(const Cadre& c, std::ostream* os) { *os << "Cadre(" << c.x << ", " << c.y << ", " << c.l << ", " << c.h << ")"; }

}  // namespace tessamuro

namespace tessamuro::essais {

inline constexpr const char* projetExemple = "3f2a9c1e-77b0-4d2e-9a51-0c6d2e8f1b33";

// The example questionnaire printed in `exemplaires` numbered copies.
sortie_pdf::QuestionnaireImprime questionnaireImprime(int exemplaires = 2);
// The tick boxes drawn on page `index`, in drawing order.
std::vector<QRectF> casesDessinees(const sortie_pdf::QuestionnaireImprime& doc, int index);
// A picture as a grey image (the program's grey formula).
ImageGris gris(const QImage& image);
// A scan out of focus: `passes` passes of a 3 × 3 box blur (the borders kept).
ImageGris flou(const ImageGris& image, int passes);
// A committed picture of tests/app/papier/references.
QString reference(const QString& nom);

}  // namespace tessamuro::essais
