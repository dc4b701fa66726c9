#include "ToolbarIcons.h"

#include <QImage>
#include <QPixmap>

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 15;
using Art = const char* const[kHeight];

// One letter per pixel; '.' is transparent.
QRgb Colour(char letter) {
  switch (letter) {
    case 'k': return qRgb(0x00, 0x00, 0x00);
    case 'w': return qRgb(0xff, 0xff, 0xff);
    case 'g': return qRgb(0xc0, 0xc0, 0xc0);
    case 'd': return qRgb(0x80, 0x80, 0x80);
    case 'b': return qRgb(0x00, 0x00, 0x80);
    case 'B': return qRgb(0x00, 0x00, 0xff);
    case 'G': return qRgb(0x00, 0xff, 0x00);
    case 'y': return qRgb(0xff, 0xff, 0x00);
    default: return qRgba(0, 0, 0, 0);
  }
}

// A sheet of paper with its corner folded and a few lines of text.
Art kNew = {
    "..kkkkkkkk......",
    "..kwwwwwwkk.....",
    "..kwwwwwwkwk....",
    "..kwddddwkwwk...",
    "..kwwwwwwkkkkk..",
    "..kwddddddddwk..",
    "..kwwwwwwwwwwk..",
    "..kwddddddddwk..",
    "..kwwwwwwwwwwk..",
    "..kwddddddddwk..",
    "..kwwwwwwwwwwk..",
    "..kwddddddwwwk..",
    "..kwwwwwwwwwwk..",
    "..kwwwwwwwwwwk..",
    "..kkkkkkkkkkkk..",
};

// A diskette: label on top, metal shutter below.
Art kSave = {
    "kkkkkkkkkkkkkkk.",
    "kbkwwwwwwwwwkbk.",
    "kbkwwwwwwwwwkbk.",
    "kbkwddddddwwkbk.",
    "kbkwwwwwwwwwkbk.",
    "kbkwddddddwwkbk.",
    "kbkwwwwwwwwwkbk.",
    "kbbkkkkkkkkkbbk.",
    "kbbbbbbbbbbbbbk.",
    "kbbkkkkkkkkkbbk.",
    "kbbkggkbbkgkbbk.",
    "kbbkggkbbkgkbbk.",
    "kbbkggkbbkgkbbk.",
    ".bbkgggggggkbbk.",
    "kkkkkkkkkkkkkkk.",
};

// A printer with a sheet going in and one coming out.
Art kPrint = {
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwddddwk....",
    "....kwwwwwwk....",
    "..kkkkkkkkkkkk..",
    ".kggggggggggggk.",
    ".kwwwwwwwwwwwwk.",
    ".kggggggggggGGk.",
    ".kggggggggggggk.",
    ".kddddddddddddk.",
    ".kkkkwwwwwwkkkk.",
    "....kwddddwk....",
    "....kwwwwwwk....",
    "....kwddddwk....",
    "....kkkkkkkk....",
};

// A blue disc with a white "i".
Art kAbout = {
    ".....kkkkkk.....",
    "...kkBBBBBBkk...",
    "..kBBBBwwBBBBk..",
    ".kBBBBBwwBBBBBk.",
    ".kBBBBBBBBBBBBk.",
    "kBBBBBwwwBBBBBBk",
    "kBBBBBBwwBBBBBBk",
    "kBBBBBBwwBBBBBBk",
    "kBBBBBBwwBBBBBBk",
    "kBBBBBBwwBBBBBBk",
    ".kBBBBBwwBBBBBk.",
    ".kBBBBwwwwBBBBk.",
    "..kBBBBBBBBBBk..",
    "...kkBBBBBBkk...",
    ".....kkkkkk.....",
};

QImage Draw(Art& art) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) image.setPixel(x, y, Colour(art[y][x]));
  return image;
}

}  // namespace

QIcon ToolbarIcon(ToolbarPicture picture) {
  Art* art = nullptr;
  switch (picture) {
    case ToolbarPicture::New: art = &kNew; break;
    case ToolbarPicture::Save: art = &kSave; break;
    case ToolbarPicture::Print: art = &kPrint; break;
    case ToolbarPicture::About: art = &kAbout; break;
  }
  const QImage image = Draw(*art);
  QIcon icon(QPixmap::fromImage(image));
  // For screens of 144 and 192 dpi and above, the picture enlarged pixel for
  // pixel to the size asked for there: left to the icon, a smooth scaling of
  // the nearest size would blur the outlines.
  for (const qreal ratio : {1.5, 2.0, 3.0}) {
    QPixmap scaled = QPixmap::fromImage(image.scaled(qRound(kWidth * ratio), qRound(kHeight * ratio),
                                                     Qt::IgnoreAspectRatio, Qt::FastTransformation));
    scaled.setDevicePixelRatio(ratio);
    icon.addPixmap(scaled);
  }
  return icon;
}
