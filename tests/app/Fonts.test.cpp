// The face of the form's entry fields on a desktop whose fontconfig gives
// Arial, the engine's face for fields, to a taller face: the test's own
// fontconfig file hands Arial to DejaVu Sans, as a stock desktop without
// Liberation Sans, or another package's alias, does.
#include "ProgramTest.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The ink that `accented` has beyond `plain`, in full dark pixels: with the
// same letters in the same places, that is the accents and the tilde as far as
// they are drawn.
double MarkInk(const QImage& accented, const QImage& plain) {
  double ink = 0;
  for (int y = 0; y < qMin(accented.height(), plain.height()); ++y)
    for (int x = 0; x < qMin(accented.width(), plain.width()); ++x)
      ink += qMax(0, qGray(plain.pixel(x, y)) - qGray(accented.pixel(x, y))) / 255.0;
  return ink;
}
}  // namespace

class FontsTest : public ProgramTest {
  Q_OBJECT

  // Part of the view, given in CSS pixels as [left, top, width, height].
  QImage Shown(const QVariantList& box) {
    if (box.size() != 4) return QImage();
    // The page has drawn the new text once two animation frames have passed:
    // the first paints it, the second starts after that paint went out.
    if (!Js(QStringLiteral("window.zeqDrawn = false; requestAnimationFrame(function () {"
                           " requestAnimationFrame(function () { window.zeqDrawn = true; }); }); 1"))
             .isValid() ||
        !QTest::qWaitFor([&] { return Js(QStringLiteral("window.zeqDrawn")).toBool(); }, 10000))
      return QImage();
    const QImage shown = View()->grab().toImage();
    const qreal ratio = shown.devicePixelRatio();
    return shown.copy(qRound(box[0].toDouble() * ratio), qRound(box[1].toDouble() * ratio),
                      qRound(box[2].toDouble() * ratio), qRound(box[3].toDouble() * ratio));
  }

  // The field's box, inside its border, with `text` in it.
  QImage FieldWith(const QString& field, const QString& text) {
    return Shown(
        Js(QStringLiteral("(function () { var f = document.C.%1; f.blur(); f.value = '%2';"
                          " f.scrollIntoView({block: 'center'});"
                          " var r = f.getBoundingClientRect(), s = getComputedStyle(f);"
                          " return [r.left + parseFloat(s.borderLeftWidth),"
                          "  r.top + parseFloat(s.borderTopWidth), f.clientWidth, f.clientHeight];"
                          "})()")
               .arg(field, text))
            .toList());
  }

  // `text` in the field's font, in a box tall enough for anything.
  QImage FreeWith(const QString& field, const QString& text) {
    return Shown(
        Js(QStringLiteral("(function () { var d = document.getElementById('zeqLibre');"
                          " if (!d) { d = document.createElement('div'); d.id = 'zeqLibre';"
                          "  document.body.appendChild(d); }"
                          " d.style = 'position: fixed; left: 0; top: 0; padding: 1em;"
                          "  line-height: 3; background: #fff; color: #000; z-index: 9';"
                          " d.style.font = getComputedStyle(document.C.%1).font;"
                          " d.style.lineHeight = '3';"
                          " d.textContent = '%2';"
                          " var r = d.getBoundingClientRect();"
                          " return [r.left, r.top, r.width, r.height]; })()")
               .arg(field, text))
            .toList());
  }

  // A field in each weight the form uses.
  static void Fields() {
    QTest::addColumn<QString>("field");
    QTest::newRow("taxpayer, regular") << "c2";
    QTest::newRow("accountant, bold") << "c4";
  }

private slots:
  void initTestCase() { QVERIFY(StartProgram()); }

  // Arial in the fields is Liberation Sans, whatever fontconfig says: the
  // text measures as in that face, and so the fields keep Arial's sizes.
  void fieldsSetArialInLiberationSans_data() { Fields(); }
  void fieldsSetArialInLiberationSans() {
    QFETCH(QString, field);
    const QVariantList widths =
        Js(QStringLiteral(
               "(function (field) {"
               "  var style = getComputedStyle(field);"
               "  function width(family) {"
               "    var s = document.createElement('span');"
               "    s.textContent = 'NIT \\u00d1\\u00c1\\u00c9\\u00cd 0123456789 Contribuyente';"
               "    s.style.whiteSpace = 'nowrap';"
               "    s.style.font = style.font;"
               "    if (family) s.style.fontFamily = family;"
               "    document.body.appendChild(s);"
               "    var w = s.getBoundingClientRect().width;"
               "    s.remove();"
               "    return w;"
               "  }"
               "  return [style.fontFamily, width(''), width(\"'Liberation Sans'\"),"
               "          width(\"'DejaVu Sans'\")];"
               "})(document.C.%1)")
               .arg(field))
            .toList();
    QCOMPARE(widths.size(), 4);
    const double shown = widths[1].toDouble(), liberation = widths[2].toDouble(),
                 dejaVu = widths[3].toDouble();
    const QString said = QStringLiteral("%1: %2 %3, Liberation Sans %4, DejaVu Sans %5")
                             .arg(field, widths[0].toString())
                             .arg(shown)
                             .arg(liberation)
                             .arg(dejaVu);
    QCOMPARE(widths[0].toString(), QStringLiteral("Arial"));
    QVERIFY2(qAbs(shown - liberation) < 0.5 && qAbs(liberation - dejaVu) > 2, qPrintable(said));
  }

  // "ÑÁÉÍ" differs from "NAEI" in the field by the ink of its accents and
  // tilde drawn whole: about as much as where no box cuts them.
  void capitalsAccentsAreDrawnWhole_data() { Fields(); }
  void capitalsAccentsAreDrawnWhole() {
    QFETCH(QString, field);
    const QString accented = QStringLiteral("\\u00d1\\u00c1\\u00c9\\u00cd"),
                  plain = QStringLiteral("NAEI");
    const double inField = MarkInk(FieldWith(field, accented), FieldWith(field, plain));
    const double free = MarkInk(FreeWith(field, accented), FreeWith(field, plain));
    Js(QStringLiteral("document.getElementById('zeqLibre').remove(); document.C.%1.value = ''; 1")
           .arg(field));
    const QString said = QStringLiteral("ink of the marks: %1 in the field, %2 free").arg(inField).arg(free);
    QVERIFY2(free > 5, qPrintable(said));
    QVERIFY2(inField > free * 0.8, qPrintable(said));
  }

  void cleanupTestCase() { m_app.reset(); }
};

int main(int argc, char** argv) {
  // Arial to DejaVu Sans, before anything of the program reads fontconfig;
  // the engine's processes inherit it.
  QTemporaryDir folder;
  QFile config(folder.filePath(QStringLiteral("fonts.conf")));
  if (!config.open(QIODevice::WriteOnly)) return 2;
  config.write(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n"
      "  <include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n"
      "  <match target=\"pattern\">\n"
      "    <test name=\"family\"><string>Arial</string></test>\n"
      "    <edit name=\"family\" mode=\"prepend\" binding=\"strong\">"
      "<string>DejaVu Sans</string></edit>\n"
      "  </match>\n"
      "</fontconfig>\n");
  config.close();
  qputenv("FONTCONFIG_FILE", QFile::encodeName(config.fileName()));
  return RunProgramTest<FontsTest>(argc, argv);
}

#include "Fonts.test.moc"
