// Builds the picture bundle of the console from manifest.txt and the Tango icon theme, and draws
// the splash picture. Run by hand when the manifest changes; its output is committed.
//   apt-get download tango-icon-theme && dpkg-deb -x tango-icon-theme_*.deb /tmp/tango
//   g++ -std=c++20 -fPIC make-icons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/make-icons
//   QT_QPA_PLATFORM=offscreen /tmp/make-icons /tmp/tango/usr/share/icons/Tango resources/Icon
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <cstdio>

// Converting to ARGB32 first lets each scanline be read as 32-bit QRgb values. Every pixel becomes
// its grey level at half its alpha, so an opaque pixel ends with alpha 127.
static QImage faded(const QImage &src)
{
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]) / 2);
        }
    }
    return img;
}

// Draws on a transparent square. The disc is inset by 2.5 px on each side so its 1 px darker
// outline stays inside the image; at size 16 it spans 2.5 to 13.5. The gradient centre sits up and
// to the left, giving a lighter highlight there.
static QImage dot(int size, const QColor &colour)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(size * 0.38, size * 0.35), size * 0.6);
    g.setColorAt(0, colour.lighter(170));
    g.setColorAt(1, colour);
    p.setBrush(g);
    p.setPen(QPen(colour.darker(150), 1));
    p.drawEllipse(QRectF(2.5, 2.5, size - 5, size - 5));
    return img;
}

// The image is RGB32 with no alpha, so the gradient covers every pixel. Five scaled computer icons
// sit at y 150, starting at x 40 and 58 px apart. A line at y 130 separates the title and year
// from them.
static void splash(const QString &path, const QString &tangoDir)
{
    const int w = 353, h = 255;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, h);
    bg.setColorAt(0, QColor(32, 74, 135));
    bg.setColorAt(1, QColor(14, 32, 64));
    p.fillRect(img.rect(), bg);
    // A row of screens: the venue's stations.
    QImage screen(tangoDir + "/32x32/devices/computer.png");
    for (int i = 0; i < 5; ++i)
        p.drawImage(QPointF(40 + i * 58, 150), screen.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    p.setPen(QColor(255, 255, 255));
    QFont f("DejaVu Sans", 30, QFont::Bold);
    p.setFont(f);
    p.drawText(QRect(0, 40, w, 50), Qt::AlignCenter, "Orvenda");
    f.setPointSize(16);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(252, 175, 62));
    p.drawText(QRect(0, 90, w, 30), Qt::AlignCenter, "2008");
    // No words below: the picture is shown in every language.
    p.setPen(QPen(QColor(114, 159, 207), 1));
    p.drawLine(30, 130, w - 30, 130);
    // Painting is ended before the save so the image holds everything drawn. It is written as JPEG
    // at quality 92.
    p.end();
    img.save(path, "JPG", 92);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Exits with 2 on a usage error and with 1 when the manifest can't be opened or a picture is
    // missing.
    if (argc < 3) { std::fprintf(stderr, "usage: make-icons TANGO_DIR ICON_DIR\n"); return 2; }
    const QString tango = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QFile man(out.filePath("core/manifest.txt"));
    if (!man.open(QIODevice::ReadOnly)) return 1;
    QStringList qrcFiles;
    QTextStream in(&man);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        // Each manifest line holds a list name, a size, an index, a source and an optional
        // "faded"; blank lines and lines starting with # are skipped.
        const QStringList f = line.split(' ', Qt::SkipEmptyParts);
        const QString list = f[0];
        const int size = f[1].toInt();
        const int index = f[2].toInt();
        const QString source = f[3];
        QImage img;
        // A "tango:" source names a theme file by size: "tango:actions/go-next" at size 16 reads
        // <tango>/16x16/actions/go-next.png. A "dot:" source draws a disc in the named colour. Any
        // other prefix leaves the image null, which ends the run.
        if (source.startsWith("tango:"))
            img = QImage(QString("%1/%2x%2/%3.png").arg(tango).arg(size).arg(source.mid(6)));
        else if (source.startsWith("dot:"))
            img = dot(size, QColor(source.mid(4)));
        if (img.isNull()) { std::fprintf(stderr, "no picture for %s\n", qPrintable(line)); return 1; }
        // The scaling keeps the aspect ratio, so a source that isn't square stays smaller than
        // size on one side.
        if (img.size() != QSize(size, size))
            img = img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (f.size() > 4 && f[4] == "faded") img = faded(img);
        out.mkpath("core/" + list);
        // The index is padded to three digits: list "main", index 7 gives core/main/007.png.
        const QString rel = QString("core/%1/%2.png").arg(list).arg(index, 3, 10, QChar('0'));
        img.save(out.filePath(rel), "PNG");
        qrcFiles << rel;
    }
    QFile qrc(out.filePath("core.qrc"));
    qrc.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream q(&qrc);
    q << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/Icon\">\n";
    // Sorting makes the resource file's order independent of the manifest's order. Every file is
    // listed under the /Icon prefix.
    qrcFiles.sort();
    for (const QString &f : qrcFiles) q << "  <file>" << f << "</file>\n";
    q << "</qresource>\n</RCC>\n";
    // The splash is drawn last, after core.qrc has been written.
    splash(out.filePath("splash_qv_2008.jpg"), tango);
    return 0;
}
