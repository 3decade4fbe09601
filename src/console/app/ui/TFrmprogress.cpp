/*
 * Builds a small tool dialog with a bold heading, a plain line and a 0–100 progress bar,
 * translated and centred on the primary screen. Callers then report progress through setPosition,
 * and can re-translate it later with setLanguage.
 */
#include "console/app/ui/TFrmprogress.h"
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace orv {

TFrmprogress::TFrmprogress(int language, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lenguaje_(QStringLiteral("FrmProgress"))
{
    setObjectName(QStringLiteral("Frmprogress"));
    lenguaje_.setLanguage(language);
    auto *layout = new QVBoxLayout(this);
    auto *l1 = new QLabel(QStringLiteral("Actualizando datos"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    QFont bold = l1->font();
    bold.setBold(true);
    l1->setFont(bold);
    auto *l2 = new QLabel(QStringLiteral("Espere un momento, por favor..."), this);
    l2->setObjectName(QStringLiteral("Label2"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    bar_->setRange(0, 100);
    layout->addWidget(l1);
    layout->addWidget(l2);
    layout->addWidget(bar_);
    setWindowTitle(QStringLiteral("Orvenda 2008"));
    lenguaje_.apply(this);
    // The height is taken from the laid-out contents after the translation is applied, so longer
    // translated texts still fit in the fixed 320-pixel width.
    setFixedSize(320, sizeHint().height());
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TFrmprogress::setLanguage(int language)
{
    lenguaje_.setLanguage(language);
    lenguaje_.apply(this);
}

void TFrmprogress::setPosition(int percent)
{
    // Out-of-range input is clamped: 130 shows as 100 and -5 shows as 0.
    bar_->setValue(qBound(0, percent, 100));
}

} // namespace orv
