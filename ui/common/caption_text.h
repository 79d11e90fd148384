#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace ui {

// Whether text in `font` is emboldened by drawCaption: asked for bold in a face
// that has no bold member of its own.
bool needsEmboldening(const QFont &font);

// How far, in whole pixels, drawCaption's ink may reach past the text's plain
// metrics in `font`: the emboldening's stroke, rounded up.
int captionInkOutset(const QFont &font);

// A caption in the painter's font and pen, laid out as QPainter::drawText lays
// it out. Where the face has no bold member the strokes are widened, as the
// platforms do for a bold face they lack, whatever the face's file format.
void drawCaption(QPainter &painter, const QRectF &rect, int flags, const QString &text);

} // namespace ui
