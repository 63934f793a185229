// Draws the application icon (a page of text with a blue arrow), from one description
// of its shapes on a 32 x 32 grid, either as a 256-colour PNG of the size asked for or
// as a scalable SVG:
//   draw_icon SIZE OUTPUT.png
//   draw_icon svg OUTPUT.svg
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Point {
  double x, y;
};

// A filled polygon (no fill when fill is 0) and/or an outline or line (none when
// stroke_width is 0). Outlines and lines have Qt's default square caps and bevel joins.
struct Shape {
  std::vector<Point> points;
  bool closed;
  unsigned fill;  // 0xRRGGBB, or 0 for none
  unsigned stroke;
  double stroke_width;
};

constexpr unsigned kOutline = 0x404040;
constexpr unsigned kPaper = 0xFDFBF2;
constexpr unsigned kFold = 0xD8D4C4;
constexpr unsigned kLegacyText = 0xC02020;  // lines of text in red, as the legacy file holds them
constexpr unsigned kArrow = 0x2060C0;       // the arrow of the conversion

std::vector<Shape> IconShapes() {
  std::vector<Shape> shapes = {
      // The page, with its corner folded.
      {{{5, 2}, {21, 2}, {27, 8}, {27, 30}, {5, 30}}, true, kPaper, kOutline, 1.5},
      {{{21, 2}, {21, 8}, {27, 8}}, true, kFold, kOutline, 1.5},
  };
  for (double y : {8, 12}) shapes.push_back({{{8, y}, {18, y}}, false, 0, kLegacyText, 2.0});
  for (double y : {16, 20}) shapes.push_back({{{8, y}, {24, y}}, false, 0, kLegacyText, 2.0});
  shapes.push_back(
      {{{8, 23}, {17, 23}, {17, 20}, {24, 25.5}, {17, 31}, {17, 28}, {8, 28}}, true, kArrow, 0, 0});
  return shapes;
}

QColor Colour(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

int WritePng(int size, const char* output) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 32.0, size / 32.0);
  for (const Shape& shape : IconShapes()) {
    QPolygonF polygon;
    for (const Point& p : shape.points) polygon << QPointF(p.x, p.y);
    painter.setPen(shape.stroke_width > 0 ? QPen(Colour(shape.stroke), shape.stroke_width)
                                          : QPen(Qt::NoPen));
    painter.setBrush(shape.fill ? QBrush(Colour(shape.fill)) : QBrush(Qt::NoBrush));
    if (shape.closed) {
      painter.drawPolygon(polygon);
    } else {
      painter.drawPolyline(polygon);
    }
  }
  painter.end();

  const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  if (!indexed.save(QString::fromLocal8Bit(output), "PNG")) {
    std::fprintf(stderr, "draw_icon: cannot write %s\n", output);
    return 1;
  }
  return 0;
}

std::string Hex(unsigned rgb) {
  char text[16];
  std::snprintf(text, sizeof text, "#%06X", rgb);
  return text;
}

int WriteSvg(const char* output) {
  std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
      "viewBox=\"0 0 32 32\">\n";
  for (const Shape& shape : IconShapes()) {
    std::string points;
    for (const Point& p : shape.points) {
      char pair[32];
      std::snprintf(pair, sizeof pair, "%s%g,%g", points.empty() ? "" : " ", p.x, p.y);
      points += pair;
    }
    svg += shape.closed ? "  <polygon" : "  <polyline";
    svg += " points=\"" + points + "\" fill=\"" + (shape.fill ? Hex(shape.fill) : "none") + "\"";
    if (shape.stroke_width > 0) {
      char width[16];
      std::snprintf(width, sizeof width, "%g", shape.stroke_width);
      svg += " stroke=\"" + Hex(shape.stroke) + "\" stroke-width=\"" + width +
             "\" stroke-linecap=\"square\" stroke-linejoin=\"bevel\"";
    }
    svg += "/>\n";
  }
  svg += "</svg>\n";

  std::FILE* file = std::fopen(output, "wb");
  const bool written = file && std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
  if (!file || std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "draw_icon: cannot write %s\n", output);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: draw_icon SIZE OUTPUT.png | draw_icon svg OUTPUT.svg\n");
    return 2;
  }
  if (std::strcmp(argv[1], "svg") == 0) return WriteSvg(argv[2]);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  return WritePng(std::atoi(argv[1]), argv[2]);
}
