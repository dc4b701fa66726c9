#include "PrintFit.h"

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
  return QStringLiteral(
             "(function (formWidth, pageWidth, pageHeight) {"
             // The form's height at that width, measured without a paint in
             // between; the root's style is left as it was.
             // The page's rules for a narrow screen are off meanwhile: the
             // paper gets the form's own layout.
             "  var narrow = [];"
             "  Array.prototype.forEach.call(document.styleSheets, function (sheet) {"
             "    var rules;"
             "    try { rules = sheet.cssRules; } catch (e) { return; }"
             "    Array.prototype.forEach.call(rules, function (rule) {"
             "      if (rule instanceof CSSMediaRule && /width/.test(rule.media.mediaText)) {"
             "        narrow.push([rule, rule.media.mediaText]);"
             "        rule.media.mediaText = 'not all';"
             "      }"
             "    });"
             "  });"
             "  var root = document.documentElement;"
             "  var styled = root.hasAttribute('style');"
             "  var width = root.style.width;"
             "  root.style.width = formWidth + 'px';"
             "  var formHeight = Math.max(root.scrollHeight, 1);"
             "  root.style.width = width;"
             "  if (!styled) root.removeAttribute('style');"
             "  narrow.forEach(function (kept) { kept[0].media.mediaText = kept[1]; });"
             "  var zoom = Math.min(1, pageWidth / formWidth, pageHeight / formHeight);"
             "  var rules = '@media print {' +"
             "      ' html { zoom: ' + zoom + '; }' +"
             "      ' :focus, :focus-visible { outline: none !important;' +"
             "      ' caret-color: transparent !important; } }';"
             "  var sheets = document.adoptedStyleSheets;"
             "  var sheet = sheets.filter(function (s) { return s.zeqPrint; })[0];"
             "  if (!sheet) {"
             "    sheet = new CSSStyleSheet();"
             "    sheet.zeqPrint = true;"
             "    document.adoptedStyleSheets = sheets.concat([sheet]);"
             "  }"
             "  sheet.replaceSync(rules);"
             "  return zoom;"
             "})(%1, %2, %3)")
      .arg(kFormWidth)
      .arg(width, 0, 'f', 1)
      .arg(height, 0, 'f', 1);
}
