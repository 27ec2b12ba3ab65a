#pragma once
// The rows of a PNG stored so that they cost a reader least. Qt's writer lets libpng filter every
// row (mostly Paeth and average) for a slightly smaller file, and every start of the program then
// pays for undoing those filters. Here the file Qt wrote is kept chunk for chunk (its colour type
// and bit depth, pHYs, any text or colour space) and only its pixel data is stored again: each row
// unfiltered, deflated at the highest level.
#include <QByteArray>

namespace quelvar::pictures {

// The rows of `png` unfiltered and deflated at level 9 in one IDAT chunk, every other chunk kept
// as it stands, in its place. Empty when `png` is no PNG this can store again (a broken or
// interlaced one), so that the caller reports a failed write rather than ships a damaged file.
QByteArray with_unfiltered_rows(const QByteArray& png);

}  // namespace quelvar::pictures
