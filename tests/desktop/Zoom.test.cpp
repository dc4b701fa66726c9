// Zooming the page with real keys and the wheel (xdotool, through the X
// server): the steps, the way back to 100 %, the zoom kept across New and a
// reopened declaration, and a printout that still fits one page.
#include "AppDriver.h"
#include "PageZoom.h"
#include "PrintFit.h"
#include "XInput.h"

#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>

#include <memory>

class ZoomTest : public QObject {
  Q_OBJECT

  AppDriver m_driver;
  QTemporaryDir m_out;
  ProgramMarker m_marker;

  CMainFrame* Frame() { return m_driver.Frame(); }
  CZadevadizi57View* View() { return m_driver.View(); }

  // The page's width in CSS pixels: smaller as the page is zoomed in.
  double CssWidth() { return m_driver.Js(QStringLiteral("window.innerWidth")).toDouble(); }

  // Presses keys in the program's window and waits for the zoom to become
  // `percent`. A press at either end changes nothing, so a marker sent after
  // the keys shows that they have arrived: they must not land in the next
  // test.
  bool PressFor(const QString& keys, int percent) {
    if (!Xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}) || !m_marker.SendAndWait())
      return false;
    return QTest::qWaitFor([&] { return View()->Zoom().Percent() == percent; }, 5000);
  }

  // The width the page has at `percent`, from its width at 100 %, allowing
  // for the engine's rounding to whole device pixels.
  bool WidthIs(double normal, int percent) {
    const double expected = normal * 100 / percent;
    return QTest::qWaitFor([&] { return std::abs(CssWidth() - expected) <= 2; }, 5000);
  }

  int PrintedPages() {
    const QString pdf = m_out.filePath(QStringLiteral("zoom-%1.pdf").arg(View()->Zoom().Percent()));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setPageSize(QPageSize(QPageSize::A4));
    QSignalSpy done(View(), &CZadevadizi57View::printDone);
    if (!View()->PrintTo(std::move(printer))) return -1;
    if (!QTest::qWaitFor([&] { return !done.isEmpty(); }, 30000) || !done.first().first().toBool())
      return -1;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(30000)) return -1;
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
  }

private slots:
  void initTestCase() {
    QVERIFY(m_out.isValid());
    QVERIFY(m_driver.Start());
    QVERIFY(QTest::qWaitForWindowActive(Frame(), 30000));
  }

  void init() {
    View()->Zoom().Reset();
    QVERIFY(m_driver.NewForm());
    QVERIFY(QTest::qWaitForWindowActive(Frame(), 30000));
    View()->setFocus(Qt::OtherFocusReason);
  }

  // Each key from 100 %, then Ctrl+0 (or the keypad's 0) back to 100 %.
  void keysZoomOneStepAndCtrl0Resets_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("reset");
    QTest::newRow("Ctrl and +") << "ctrl+plus" << 110 << "ctrl+0";
    QTest::newRow("Ctrl and =") << "ctrl+equal" << 110 << "ctrl+0";
    QTest::newRow("Ctrl and keypad +") << "ctrl+KP_Add" << 110 << "ctrl+KP_0";
    QTest::newRow("Ctrl and -") << "ctrl+minus" << 90 << "ctrl+0";
    QTest::newRow("Ctrl and keypad -") << "ctrl+KP_Subtract" << 90 << "ctrl+KP_Insert";
  }
  void keysZoomOneStepAndCtrl0Resets() {
    QFETCH(QString, keys);
    QFETCH(int, percent);
    QFETCH(QString, reset);
    const double normal = CssWidth();
    QVERIFY(normal > 0);
    QVERIFY(PressFor(keys, percent));
    QVERIFY2(WidthIs(normal, percent), qPrintable(QString::number(CssWidth())));
    QVERIFY(PressFor(reset, 100));
    QVERIFY2(WidthIs(normal, 100), qPrintable(QString::number(CssWidth())));
  }

  // The steps stop at 300 % and 50 %; each press is one step.
  void stepsRunFrom50To300() {
    const int up[] = {110, 125, 150, 175, 200, 250, 300, 300};
    for (int percent : up) QVERIFY2(PressFor(QStringLiteral("ctrl+plus"), percent), qPrintable(QString::number(percent)));
    const int down[] = {250, 200, 175, 150, 125, 110, 100, 90, 80, 75, 67, 50, 50};
    for (int percent : down) QVERIFY2(PressFor(QStringLiteral("ctrl+minus"), percent), qPrintable(QString::number(percent)));
  }

  // Turns the wheel one notch (button 4 up, 5 down) with Ctrl held and waits
  // for the zoom to become `percent`.
  bool CtrlWheel(const QString& button, int percent) {
    if (!Xdo({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("click"), button,
              QStringLiteral("keyup"), QStringLiteral("ctrl")}))
      return false;
    // A second step for the notch would have come before the marker.
    if (!m_marker.SendAndWait()) return false;
    return QTest::qWaitFor([&] { return View()->Zoom().Percent() == percent; }, 5000);
  }

  // Ctrl with the wheel takes the same steps, a notch a step.
  void ctrlWheelTakesTheSameSteps() {
    const QPoint centre = View()->mapToGlobal(View()->rect().center());
    QVERIFY(Xdo({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())}));
    const double normal = CssWidth();
    QVERIFY2(CtrlWheel(QStringLiteral("4"), 110), qPrintable(QString::number(View()->Zoom().Percent())));
    QVERIFY(CtrlWheel(QStringLiteral("4"), 125));
    QVERIFY(WidthIs(normal, 125));
    QVERIFY(CtrlWheel(QStringLiteral("5"), 110));
    QVERIFY(PressFor(QStringLiteral("ctrl+0"), 100));
    QVERIFY(WidthIs(normal, 100));
    // Without Ctrl the wheel scrolls the page and leaves the zoom alone.
    QVERIFY(Xdo({QStringLiteral("click"), QStringLiteral("5")}));
    QVERIFY(m_marker.SendAndWait());
    QCOMPARE(View()->Zoom().Percent(), 100);
  }

  // New and a reopened declaration load the page anew; the zoom stays.
  void zoomHoldsAcrossNewAndReopening() {
    const double normal = CssWidth();
    QVERIFY(PressFor(QStringLiteral("ctrl+plus"), 110));
    QVERIFY(PressFor(QStringLiteral("ctrl+plus"), 125));
    QVERIFY(PressFor(QStringLiteral("ctrl+plus"), 150));
    QVERIFY(m_driver.NewForm());
    QVERIFY2(WidthIs(normal, 150), qPrintable(QString::number(CssWidth())));
    View()->LoadFilled({{QStringLiteral("c3"), QStringLiteral("Ana")}});
    QVERIFY(QTest::qWaitFor(
        [&] { return m_driver.Js(QStringLiteral("document.C.c3.value")).toString() == QLatin1String("Ana"); },
        15000));
    QVERIFY2(WidthIs(normal, 150), qPrintable(QString::number(CssWidth())));
  }

  // Printing fits the form to the paper whatever the zoom on the screen.
  void printAfterZoomingIsOnePage() {
    for (int i = 0; i < 7; ++i) QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("ctrl+plus")}));
    QVERIFY(m_marker.SendAndWait());
    QVERIFY(QTest::qWaitFor([&] { return View()->Zoom().Percent() == 300; }, 5000));
    QCOMPARE(PrintedPages(), 1);
    for (int i = 0; i < 12; ++i) QVERIFY(Xdo({QStringLiteral("key"), QStringLiteral("ctrl+minus")}));
    QVERIFY(m_marker.SendAndWait());
    QVERIFY(QTest::qWaitFor([&] { return View()->Zoom().Percent() == 50; }, 5000));
    QCOMPARE(PrintedPages(), 1);
  }

  // At 200 % on a window 1280 pixels wide the form reflows: no sideways
  // scrolling, and each date's day, month and year on one line.
  void formReflowsAt200Percent() {
    const QSize size = Frame()->size();
    Frame()->resize(1280, 900);
    QVERIFY(QTest::qWaitFor([&] { return Frame()->width() == 1280; }, 5000));
    for (int percent : {110, 125, 150, 175, 200})
      QVERIFY2(PressFor(QStringLiteral("ctrl+plus"), percent), qPrintable(QString::number(percent)));
    QVERIFY2(QTest::qWaitFor([&] { return CssWidth() < 660; }, 5000),
             qPrintable(QString::number(CssWidth())));
    const QString layout = m_driver.Js(QStringLiteral(
        "(function () {"
        "  var root = document.scrollingElement, dates = [];"
        "  [5, 7, 9].forEach(function (row) {"
        "    var tops = ['dia', 'mes', 'anio'].map(function (part) {"
        "      return document.C[part + row].getBoundingClientRect().top; });"
        "    dates.push(tops[0] == tops[1] && tops[1] == tops[2] ? 'one line' : 'split ' + tops);"
        "  });"
        "  return 'overflow ' + Math.max(0, root.scrollWidth - root.clientWidth) + '; ' + dates.join(', ');"
        "})()")).toString();
    Frame()->resize(size);
    QCOMPARE(layout, QStringLiteral("overflow 0; one line, one line, one line"));
  }

  // The printout's scale comes from the form's own layout, not from the one
  // the page takes on a narrow screen: on a small window at 300 %, where the
  // boxes' cells stand one under the other, the form prints as large as at
  // 100 % on a wide one. Landscape paper, where the form's height decides.
  void printScaleIgnoresTheNarrowScreenLayout() {
    const QSize size = Frame()->size();
    const QPageLayout landscape(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);
    // Both windows are lower than the form, whose height is then its own.
    const bool maximized = Frame()->isMaximized();
    Frame()->showNormal();
    Frame()->resize(1100, 500);
    QVERIFY(QTest::qWaitFor([&] { return Frame()->width() == 1100; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return std::abs(CssWidth() - View()->width()) <= 2; }, 5000));
    const double wide = m_driver.Js(PrintFitScript(landscape)).toDouble();
    Frame()->resize(900, 900);
    QVERIFY(QTest::qWaitFor([&] { return Frame()->width() == 900; }, 5000));
    for (int percent : {110, 125, 150, 175, 200, 250, 300})
      QVERIFY2(PressFor(QStringLiteral("ctrl+plus"), percent), qPrintable(QString::number(percent)));
    QVERIFY2(QTest::qWaitFor([&] { return CssWidth() < 320; }, 5000),
             qPrintable(QString::number(CssWidth())));
    const QString shape = m_driver.Js(QStringLiteral("getComputedStyle(document.C.c2.parentNode).display")).toString();
    const double narrow = m_driver.Js(PrintFitScript(landscape)).toDouble();
    const QString after = m_driver.Js(QStringLiteral("getComputedStyle(document.C.c2.parentNode).display")).toString();
    if (maximized)
      Frame()->showMaximized();
    else
      Frame()->resize(size);
    QCOMPARE(shape, QStringLiteral("block"));  // the narrow layout was on
    QCOMPARE(after, shape);                      // and is on again
    // Text laid out at 300 % rounds a little differently; the narrow layout
    // would make the form a quarter smaller.
    QVERIFY2(wide > 0 && std::abs(narrow - wide) < wide * 0.03,
             qPrintable(QStringLiteral("%1 against %2").arg(narrow).arg(wide)));
  }

  void cleanupTestCase() {
    View()->Zoom().Reset();
    m_driver.Stop();
  }
};

int main(int argc, char** argv) { return RunProgramTest<ZoomTest>(argc, argv); }

#include "Zoom.test.moc"
