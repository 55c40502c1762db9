// Every caption of the main window and the about box is readable at their
// exact places: the ink of each text a label, button, check box or combo box
// draws (its glyph box from the metrics of the font it is drawn in, at the
// place the widget really draws it) lies inside the widget, inside the clip
// the widget paints it with, and clear of every later sibling, which is drawn
// above it. The ctest entries run this binary at device pixel ratio 1 and 2.
#include <QAbstractButton>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <cmath>
#include <sstream>

#include "app/fonts.h"
#include "app/version.h"
#include "tests/app/window_fixture.h"

namespace kivra::testing {
namespace {

struct DrawnText {
  QString text;
  QFont font;
  QPointF baseline;  // widget coordinates
  QRectF clip;       // widget coordinates; the widget's rectangle when unclipped
};

// A paint engine that keeps only where text is drawn and in which font.
class TextRecorder : public QPaintEngine {
 public:
  explicit TextRecorder(QRectF whole) : QPaintEngine(AllFeatures), whole_(whole) {}
  std::vector<DrawnText> drawn;

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return User; }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawPoints(const QPointF*, int) override {}

  void drawTextItem(const QPointF& p, const QTextItem& item) override {
    QPainter* painter = this->painter();
    const QTransform toWidget = painter->deviceTransform();
    QRectF clip = whole_;
    if (painter->hasClipping()) clip &= toWidget.mapRect(painter->clipBoundingRect());
    drawn.push_back({item.text(), item.font(), toWidget.map(p), clip});
  }

 private:
  QRectF whole_;
};

// A device of a widget's size whose painting goes to a TextRecorder.
class RecordingDevice : public QPaintDevice {
 public:
  explicit RecordingDevice(const QWidget& w) : widget_(w), engine_(QRectF(w.rect())) {}
  QPaintEngine* paintEngine() const override { return &engine_; }
  std::vector<DrawnText>& Drawn() { return engine_.drawn; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return widget_.width();
      case PdmHeight: return widget_.height();
      case PdmWidthMM: return widget_.widthMM();
      case PdmHeightMM: return widget_.heightMM();
      case PdmNumColors: return INT_MAX;
      case PdmDepth: return 32;
      case PdmDpiX: case PdmPhysicalDpiX: return widget_.logicalDpiX();
      case PdmDpiY: case PdmPhysicalDpiY: return widget_.logicalDpiY();
      // Recorded in the widget's own coordinates; the test rounds to the
      // screen's device pixels itself.
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  const QWidget& widget_;
  mutable TextRecorder engine_;
};

// Texts a widget draws itself (not its children), as recorded.
std::vector<DrawnText> TextsDrawnBy(QWidget& w) {
  RecordingDevice device(w);
  w.render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
  return device.Drawn();
}

// The glyph box of a drawn text in widget coordinates, on the device pixel
// grid the glyphs are rasterised on: the baseline is rounded to a device
// pixel, and the box grows to whole device pixels.
QRectF InkBox(const DrawnText& d, qreal dpr) {
  const QRectF glyphs = QFontMetricsF(d.font).tightBoundingRect(d.text);
  const qreal baseY = std::round(d.baseline.y() * dpr) / dpr;
  const QRectF placed = glyphs.translated(d.baseline.x(), baseY);
  const auto down = [dpr](qreal v) { return std::floor(v * dpr + 1e-6) / dpr; };
  const auto up = [dpr](qreal v) { return std::ceil(v * dpr - 1e-6) / dpr; };
  return QRectF(QPointF(down(placed.left()), down(placed.top())),
                QPointF(up(placed.right()), up(placed.bottom())));
}

std::string Describe(const QRectF& r) {
  std::ostringstream s;
  s << "(" << r.left() << "," << r.top() << " .. " << r.right() << "," << r.bottom() << ")";
  return s.str();
}

std::string NameOf(const QWidget* w) {
  QString name = w->objectName();
  if (name.isEmpty() && w->parentWidget() != nullptr)
    name = w->parentWidget()->objectName() + "/" + w->metaObject()->className();
  return name.toStdString();
}

// Whatever keeps a caption of `w` from being read in full: the ink outside
// the widget or its clip, or under a later sibling of the widget or of one of
// its parents up to `top`. Empty when every caption is readable.
std::vector<std::string> CaptionFaults(QWidget& w, QWidget& top, qreal dpr) {
  std::vector<std::string> faults;
  for (const DrawnText& d : TextsDrawnBy(w)) {
    if (d.text.trimmed().isEmpty()) continue;
    const QRectF ink = InkBox(d, dpr);
    const std::string what = NameOf(&w) + " \"" + d.text.toStdString() + "\" " + Describe(ink);
    if (!QRectF(w.rect()).contains(ink))
      faults.push_back(what + " is cut by its widget " + Describe(QRectF(w.rect())));
    else if (!d.clip.contains(ink))
      faults.push_back(what + " is cut by its clip " + Describe(d.clip));
    // Up the parent chain: each later sibling is painted over this one.
    QRectF inParent = ink;
    for (QWidget* level = &w; level != &top && level->parentWidget() != nullptr;
         level = level->parentWidget()) {
      inParent.translate(level->pos());
      const QObjectList& siblings = level->parentWidget()->children();
      for (qsizetype i = siblings.indexOf(level) + 1; i < siblings.size(); ++i) {
        auto* later = qobject_cast<QWidget*>(siblings[i]);
        if (later == nullptr || later->isWindow() || !later->isVisible()) continue;
        if (QRectF(later->geometry()).intersects(inParent))
          faults.push_back(what + " lies under " + NameOf(later) + " " +
                           Describe(QRectF(later->geometry())));
      }
    }
  }
  return faults;
}

qreal ExpectedPixelRatio() {
  const QByteArray factor = qgetenv("QT_SCALE_FACTOR");
  return factor.isEmpty() ? 1.0 : factor.toDouble();
}

class CaptionFit : public WindowFixture {
 protected:
  // The window's captions: labels, buttons and the check box, the combo
  // boxes and the edit field of the search box.
  std::vector<QWidget*> Captioned() {
    TfrmKivra1& w = *window;
    return {w.btnEND,    w.btnStart,  w.btnLeft,   w.btnRight,      w.btnEdazu,
            w.btnCopy,   w.btnHelp,   w.btnAbout,  w.ComboBox1,     w.ComboBox2,
            w.CheckBox1, w.StyleBox1, w.search,    w.searchBox,     w.searchBox->lineEdit(),
            w.searchboxup, w.lblLevel, w.Label1};
  }

  void ExpectEveryCaptionReadable(const char* state) {
    SCOPED_TRACE(state);
    const qreal dpr = window->devicePixelRatioF();
    for (QWidget* c : Captioned()) {
      ASSERT_TRUE(c->isVisible()) << NameOf(c);
      for (const std::string& fault : CaptionFaults(*c, *window, dpr)) ADD_FAILURE() << fault;
    }
  }
};

TEST_F(CaptionFit, RunsAtTheDevicePixelRatioOfItsEntry) {
  CreateShown();
  EXPECT_EQ(window->devicePixelRatioF(), ExpectedPixelRatio());
}

TEST_F(CaptionFit, TheRecordedTextsAreTheCaptionsInTheirWidgetsFonts) {
  TfrmKivra1& w = CreateShown();
  struct Case {
    QWidget* widget;
    QString text;
  };
  const Case cases[] = {
      {w.lblLevel, "0/0"},      {w.Label1, "000"},      {w.btnHelp, "Help"},
      {w.btnAbout, "version"},  {w.btnCopy, "Copy"},    {w.CheckBox1, "常に手前に"},
      {w.ComboBox1, "アプリケーション"}, {w.searchBox->lineEdit(), "検索文字列入力"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.widget));
    // A caption of several scripts is drawn in several runs.
    QString text;
    for (const DrawnText& d : TextsDrawnBy(*c.widget)) {
      text += d.text;
      EXPECT_EQ(d.font.pixelSize(), c.widget->font().pixelSize());
      EXPECT_EQ(d.font.bold(), c.widget->font().bold());
      EXPECT_TRUE(QRectF(c.widget->rect()).contains(d.baseline));
    }
    EXPECT_EQ(text, c.text);
  }
}

// The glyph boxes the check works with hold every pixel the labels really
// paint, rasterised at the screen's pixel ratio.
TEST_F(CaptionFit, TheGlyphBoxesHoldThePaintedPixels) {
  TfrmKivra1& w = CreateShown();
  const qreal dpr = w.devicePixelRatioF();
  struct Case {
    QLabel* label;
    const char* text;
  };
  const Case cases[] = {{w.lblLevel, "0/0"}, {w.lblLevel, "4/4"}, {w.lblLevel, "9/7"},
                        {w.Label1, "000"},   {w.Label1, "888"},   {w.Label1, "114"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.label)) + " " + c.text);
    c.label->setText(QString::fromLatin1(c.text));
    const std::vector<DrawnText> drawn = TextsDrawnBy(*c.label);
    ASSERT_EQ(drawn.size(), 1u);
    const QRectF box = InkBox(drawn[0], dpr);

    QImage image(c.label->size() * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    c.label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QRectF painted;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255))
          painted |= QRectF(x / dpr, y / dpr, 1 / dpr, 1 / dpr);
    ASSERT_FALSE(painted.isEmpty());
    EXPECT_TRUE(box.contains(painted)) << "painted " << Describe(painted) << ", box "
                                       << Describe(box);
  }
}

TEST_F(CaptionFit, EveryCaptionIsReadableAtStartUpAndWithAnOutline) {
  TfrmKivra1& w = CreateShown();
  ExpectEveryCaptionReadable("start-up");

  StartFromFile(TestData("kenpo-plain.utf8.txt"));
  ASSERT_EQ(w.lblLevel->text(), QStringLiteral("2/2"));
  ASSERT_EQ(w.Label1->text(), QStringLiteral("114"));
  ExpectEveryCaptionReadable("outline of the sample file");

  w.btnLeft->click();
  ASSERT_EQ(w.lblLevel->text(), QStringLiteral("1/2"));
  ExpectEveryCaptionReadable("level 1 shown");
}

TEST_F(CaptionFit, LongCountsAndEveryLevelCaptionStayReadable) {
  TfrmKivra1& w = CreateShown();
  // More headings than the count's start-up width holds.
  const fs::path doc = dir / "many.txt";
  {
    std::ofstream out(doc, std::ios::binary);
    out << Utf8ToCp932("表題\r\n");
    for (int i = 0; i < 1234; ++i) out << Utf8ToCp932("第八章\r\n第八条\r\n");
  }
  StartFromFile(doc.string());
  ASSERT_EQ(w.Label1->text(), QStringLiteral("2468"));
  ExpectEveryCaptionReadable("a four-digit count");

  // The widest level captions the level label shows (up to nine levels).
  for (const char* caption : {"9/9", "8/8", "1/9", "4/4"}) {
    w.lblLevel->setText(QString::fromLatin1(caption));
    ExpectEveryCaptionReadable(caption);
  }
}

TEST_F(CaptionFit, TheAboutBoxCaptionsAreReadable) {
  TfrmKivra1& w = CreateShown();
  TAboutBox& box = *w.AboutBox();
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const qreal dpr = box.devicePixelRatioF();
  for (QWidget* c : std::initializer_list<QWidget*>{box.ProductName, box.Version, box.Label1,
                                                    box.Comments, box.OKButton}) {
    ASSERT_FALSE(TextsDrawnBy(*c).empty()) << NameOf(c);
    for (const std::string& fault : CaptionFaults(*c, box, dpr)) ADD_FAILURE() << fault;
  }
  box.hide();
}

// Fonts shrink only where their glyphs do not fit, and then to the largest
// size that does.
TEST(FitInk, KeepsTheSizeWhereItFitsAndOtherwiseTakesTheLargestThatFits) {
  const QStringList texts = {"0/0", "4/4", "9/9"};
  struct Case {
    QSize box;
    int atMost;
  };
  const Case cases[] = {{{200, 60}, 19}, {{34, 19}, 19}, {{30, 16}, 19}, {{12, 6}, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box.width()) + "x" + std::to_string(c.box.height()));
    const QFont fitted = FitInk(PGothicFont(c.atMost, true), texts, c.box, 1);
    ASSERT_LE(fitted.pixelSize(), c.atMost);
    const auto fits = [&](const QFont& f) {
      const InkExtent ink = InkOf(f, texts, 1);
      return ink.left >= 0 && ink.right <= c.box.width() &&
             ink.above + ink.below <= c.box.height();
    };
    EXPECT_TRUE(fits(fitted) || fitted.pixelSize() == 1);
    if (fitted.pixelSize() < c.atMost) {
      QFont larger = fitted;
      larger.setPixelSize(fitted.pixelSize() + 1);
      EXPECT_FALSE(fits(larger));
    }
  }
  EXPECT_EQ(FitInk(PGothicFont(19, true), texts, {200, 60}, 1).pixelSize(), 19);
}

// The check itself finds a caption cut by its own edge, by a later sibling
// or by its clip, and passes one that fits.
TEST(CaptionFaultsCheck, FindsCutAndCoveredCaptions) {
  QWidget top;
  top.resize(200, 100);
  top.setFont(QFont(QStringLiteral("IPAPGothic")));
  auto* fits = new QLabel(QStringLiteral("0/0"), &top);
  fits->setGeometry(0, 0, 120, 40);
  auto* narrow = new QLabel(QStringLiteral("000000"), &top);
  narrow->setGeometry(0, 50, 10, 40);
  auto* coverer = new QLabel(QString(), &top);
  coverer->setGeometry(5, 10, 20, 20);  // over `fits`' text, later than it
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));

  const std::vector<std::string> covered = CaptionFaults(*fits, top, 1);
  ASSERT_EQ(covered.size(), 1u);
  EXPECT_NE(covered[0].find("lies under"), std::string::npos) << covered[0];
  const std::vector<std::string> cut = CaptionFaults(*narrow, top, 1);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_NE(cut[0].find("cut by its widget"), std::string::npos) << cut[0];

  auto* combo = new QComboBox(&top);
  combo->addItem(QStringLiteral("アプリケーション"));
  combo->setGeometry(100, 0, 90, 20);  // the arrow takes the text's end
  combo->show();
  const std::vector<std::string> clipped = CaptionFaults(*combo, top, 1);
  ASSERT_EQ(clipped.size(), 1u);
  EXPECT_NE(clipped[0].find("cut by its clip"), std::string::npos) << clipped[0];

  coverer->hide();
  EXPECT_TRUE(CaptionFaults(*fits, top, 1).empty());
  coverer->show();
  coverer->lower();  // now below: it no longer covers
  EXPECT_TRUE(CaptionFaults(*fits, top, 1).empty());
}

}  // namespace
}  // namespace kivra::testing
