#include "platform/ui/Images.h"
#include "platform/Bundle.h"
#include "support/FileKinds.h"
#include "support/KeptWarnings.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {

QByteArray png(const QColor& colour)
{
    QImage image(10, 10, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImagesTest : public AppTest {};

// An image the app draws reads no other file: an SVG's links to a FIFO, to a picture and to a style sheet are left
// out, while an inline image and a part of the same document still draw. Followed, the FIFO would block for ever.
TEST_F(ImagesTest, AnSvgIsDrawnWithoutTheFilesItLinksTo)
{
    const QString fifo = tempPath(QStringLiteral("outside/fifo"));
    ASSERT_TRUE(FileKinds::makeFifo(fifo));
    const QString green = tempPath(QStringLiteral("outside/green.png"));
    QFile greenFile(green);
    ASSERT_TRUE(greenFile.open(QIODevice::WriteOnly));
    greenFile.write(png(Qt::green));
    greenFile.close();
    const QByteArray svg = QStringLiteral(R"(<?xml version="1.0"?>
<?xml-stylesheet type="text/css" href="%1"?>
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="10">
<defs><rect id="red" width="10" height="10" fill="#ff0000"/></defs>
<image x="0" y="0" width="10" height="10" xlink:href="%1"/>
<image x="10" y="0" width="10" height="10" xlink:href="file://%2"/>
<image x="10" y="0" width="10" height="10" xlink:href="%2"/>
<image x="20" y="0" width="10" height="10" xlink:href="data:image/png;base64,%3"/>
<use x="30" xlink:href="#red"/>
</svg>)")
                               .arg(fifo, green, QString::fromLatin1(png(Qt::blue).toBase64()))
                               .toUtf8();
    useBundle(makeBundle({{QStringLiteral("images/DMLinked.svg"), svg}}, false));

    KeptWarnings warnings;
    warnings.lines.clear();
    for (const QImage& drawn : {Images::pixmap(QStringLiteral("DMLinked"), QSize(40, 10)).toImage(),
                                Images::icon(QStringLiteral("DMLinked")).pixmap(QSize(40, 10)).toImage()}) {
        ASSERT_EQ(drawn.size(), QSize(40, 10));
        EXPECT_EQ(qAlpha(drawn.pixel(5, 5)), 0) << "the FIFO";
        EXPECT_EQ(qAlpha(drawn.pixel(15, 5)), 0) << "the picture";
        EXPECT_EQ(drawn.pixel(25, 5), qRgb(0, 0, 255)) << "the inline image";
        EXPECT_EQ(drawn.pixel(35, 5), qRgb(255, 0, 0)) << "the part of the same document";
    }
    // Readers that take a path would follow the links: they get none.
    EXPECT_TRUE(Images::path(QStringLiteral("DMLinked")).isEmpty());
    const QString file = QDir(Bundle::main().resourcePath()).filePath(QStringLiteral("images/DMLinked.svg"));
    EXPECT_FALSE(warnings.lines.filter(QFileInfo(file).canonicalFilePath()).isEmpty())
        << warnings.lines.join('\n').toStdString();
}

} // namespace
