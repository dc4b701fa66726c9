#include "PrintFit.h"

#include "PageScript.h"

#include <QPageLayout>
#include <QRectF>

namespace {
// The width the form is laid out at for printing, in CSS pixels: a common
// screen width, where every row keeps its boxes on one line.
constexpr int kFormWidth = 1024;
// A little room for rounding between the printer's and the engine's units.
constexpr double kSlack = 0.98;
}  // namespace

QString PrintFitScript(const QPageLayout& layout) {
  // CSS pixels are 1/96 inch, points 1/72 inch.
  const QRectF area = layout.paintRect(QPageLayout::Point);
  const double width = area.width() * 96 / 72 * kSlack;
  const double height = area.height() * 96 / 72 * kSlack;
  return PageScript(QStringLiteral("print-fit")) + QStringLiteral("(%1, %2, %3)")
      .arg(kFormWidth)
      .arg(width, 0, 'f', 1)
      .arg(height, 0, 'f', 1);
}
