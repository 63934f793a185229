// Draws the application icon (a page of text with a blue arrow) and writes it as a
// 256-colour PNG of the size asked for:  draw_icon SIZE OUTPUT.png
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: draw_icon SIZE OUTPUT.png\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const int size = std::atoi(argv[1]);
  const qreal s = size / 32.0;

  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(s, s);

  // The page, with its corner folded.
  QPainterPath page;
  page.moveTo(5, 2);
  page.lineTo(21, 2);
  page.lineTo(27, 8);
  page.lineTo(27, 30);
  page.lineTo(5, 30);
  page.closeSubpath();
  painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
  painter.setBrush(QColor(0xFD, 0xFB, 0xF2));
  painter.drawPath(page);
  painter.setBrush(QColor(0xD8, 0xD4, 0xC4));
  painter.drawPolygon(QPolygonF({QPointF(21, 2), QPointF(21, 8), QPointF(27, 8)}));

  // Lines of text in red, as the legacy file holds them.
  painter.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2.0));
  for (int y : {8, 12}) painter.drawLine(QPointF(8, y), QPointF(18, y));
  for (int y : {16, 20}) painter.drawLine(QPointF(8, y), QPointF(24, y));

  // The arrow of the conversion.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x20, 0x60, 0xC0));
  painter.drawPolygon(
      QPolygonF({QPointF(8, 23), QPointF(17, 23), QPointF(17, 20), QPointF(24, 25.5),
                 QPointF(17, 31), QPointF(17, 28), QPointF(8, 28)}));
  painter.end();

  const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  if (!indexed.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "draw_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
