// The drawn application icons: each PNG has its size in 256 colours, and the scalable
// SVG, rendered as a desktop renders it (librsvg), looks like the PNG of the same size.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace {

const std::string kIconDir = QUILLMERE_ICON_DIR;

QImage Load(const std::string& path) { return QImage(QString::fromStdString(path)); }

std::string Png(int size) { return kIconDir + "/" + std::to_string(size) + "/quillmere.png"; }

// The mean difference of two images of one size, per channel of premultiplied ARGB, 0-255.
double MeanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int column = 0; column < x.width(); ++column) {
      const QRgb p = x.pixel(column, row);
      const QRgb q = y.pixel(column, row);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
             std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
    }
  }
  return sum / (4.0 * x.width() * x.height());
}

TEST(Icon, EachPngHasItsSizeIn256Colours) {
  for (int size : {16, 32, 48}) {
    SCOPED_TRACE(Png(size));
    const QImage image = Load(Png(size));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(size, size));
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    EXPECT_LE(image.colorCount(), 256);
  }
}

TEST(Icon, ScalableSvgLooksLikeTheDrawnIcon) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "rsvg-convert (Debian package librsvg2-bin) is not installed";
  }
  test::TempDir dir;
  for (int size : {32, 48}) {
    SCOPED_TRACE(size);
    const std::string rendered_path = dir / (std::to_string(size) + ".png");
    const std::string command = "rsvg-convert -w " + std::to_string(size) + " -h " +
                                std::to_string(size) + " '" + kIconDir +
                                "/scalable/quillmere.svg' -o '" + rendered_path + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const QImage rendered = Load(rendered_path);
    const QImage drawn = Load(Png(size));
    ASSERT_EQ(rendered.size(), drawn.size());
    // The PNG has 256 colours and another renderer's edges: a few levels apart on the
    // mean. The same icon mirrored is over 20 levels apart, so the measure tells.
    EXPECT_LT(MeanDifference(rendered, drawn), 10.0);
    EXPECT_GT(MeanDifference(rendered.mirrored(true, false), drawn), 20.0);
  }
}

}  // namespace
