/*
 * Builds a modal dialog of fixed size entirely in its constructor: a raised panel with a sunken
 * bevel holds the icon and the text labels, and an OK button sits below it. Each child has a Qt
 * parent and is deleted with it, so the member pointers own nothing.
 */
#include "app/version.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "app/fonts.h"
#include "app/program_icon.h"

namespace kivra {

namespace {
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x,
                  int y, const QFont& font) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  label->move(x, y);
  // Room for glyphs that reach beyond the line, as the stand-in fonts' do.
  label->setContentsMargins(InkOverhang(font, text, label->devicePixelRatioF()));
  // The size hint counts the font and the margins, so both are set before this.
  label->adjustSize();
  return label;
}
}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
  setFont(PGothicFont(12));
  setModal(true);
  setFixedSize(298, 213);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(2);
  Panel1->setGeometry(8, 8, 281, 161);
  auto* inner = new QFrame(Panel1);  // the lowered inner bevel
  inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // The bevel fits just inside the panel's 2-pixel border: 281 - 4 = 277 and 161 - 4 = 157.
  // Siblings made later stack above it.
  inner->setGeometry(2, 2, 277, 157);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 8, 65, 57);
  ProgramIcon->setPixmap(ProgramPixmap(64));
  ProgramIcon->setScaledContents(true);

  ProductName = MakeLabel(Panel1, "ProductName", QStringLiteral("Kivraジャンプ　95"),
                          88, 16, PGothicFont(19, true));
  Version = MakeLabel(Panel1, "Version",
                      QStringLiteral("1997/11/02　正式版リリース　"), 88, 40,
                      PGothicFont(12));
  Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("1998/02/21  v.1.10"), 88, 56,
                     PGothicFont(12));

  Comments = new QLabel(
      QStringLiteral("Kivraジャンプ95　略してKivra"), Panel1);
  Comments->setObjectName(QStringLiteral("Comments"));
  Comments->setFont(PGothicFont(15, true));
  Comments->setAlignment(Qt::AlignCenter);
  Comments->setWordWrap(true);
  Comments->setContentsMargins(
      InkOverhang(Comments->font(), Comments->text(), Comments->devicePixelRatioF()));
  // Word-wrapped text gets the height it needs; 249 × 15 is the least.
  Comments->setGeometry(16, 104, 249, 15);
  Comments->setMinimumHeight(15);
  const int wanted = Comments->heightForWidth(249);
  // Grows the label about its middle: a wanted height of 31 moves the top from 104 to 96, so the
  // centre stays at 111.5.
  if (wanted > 15) Comments->setGeometry(16, 104 - (wanted - 15) / 2, 249, wanted);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(111, 180, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, [this] {
    OKButtonClick();
    accept();
  });

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Works before the dialog is shown because setFixedSize() has already set the size: the corner
    // goes 149 left of and 106 above the centre.
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

}  // namespace kivra
