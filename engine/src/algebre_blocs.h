// Householder triangle of a tall design by blocks of rows (a tree of QR
// factorisations): each block of consecutive rows is reduced on its own while
// it sits in one processor's cache, the triangles of the blocks are stacked
// and reduced again, until one triangle is left. The blocks are cut by the
// number of rows and columns only, never by the number of threads, so the
// bits do not depend on how many threads share them. For the least squares
// of algebre.cpp; the short designs keep its one pass of reflections.
#pragma once

#include <cstddef>
#include <span>

#include "algebre.h"

namespace zezo::algebre::blocs {

// Whether a design of n rows and p columns (and its response, if any) is
// reduced by blocks.
bool par_blocs(std::size_t n, std::size_t p);

// The p rows of [R | Qᵀz] (row-major, p + 1 entries a row when z is given,
// p otherwise) of the design x (n rows of p entries, read in place) scaled
// column by column by 1 / echelles, beside the response z (empty when there
// is none). Zeros below the diagonal. The sign of a row of R may differ from
// that of the one pass; the row of Qᵀz goes with it.
Cases triangle(const double* x, std::size_t n, std::size_t p, std::span<const double> echelles,
               std::span<const double> z);

}  // namespace zezo::algebre::blocs
