#include "shared/report/ui/ReportDesigner.h"

#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramPaths.h"
#include "shared/report/Report.h"
#include "shared/report/ui/TFrmNameObject.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QGuiApplication>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

namespace orv::report {

namespace {

constexpr int CaptionPx = 16;
constexpr int HandlePx = 7;
constexpr size_t UndoLevels = 50;

double snap(double mm) { return std::round(mm * 2) / 2; }

QString kindCaption(ItemKind k)
{
    switch (k) {
    case ItemKind::Label: return QStringLiteral("Etiqueta");
    case ItemKind::Memo: return QStringLiteral("Memo");
    case ItemKind::DataText: return QStringLiteral("Texto de datos");
    case ItemKind::DataMemo: return QStringLiteral("Memo de datos");
    case ItemKind::Calc: return QStringLiteral("Cálculo");
    case ItemKind::SysVar: return QStringLiteral("Variable de sistema");
    case ItemKind::Image: return QStringLiteral("Imagen");
    case ItemKind::Shape: return QStringLiteral("Figura");
    case ItemKind::Line: return QStringLiteral("Línea");
    case ItemKind::Barcode: return QStringLiteral("Código de barras");
    }
    return {};
}

QString actionName(ItemKind k)
{
    QString tag = kindTag(k);
    tag[0] = tag[0].toUpper();
    return QStringLiteral("Act") + tag;
}

QSizeF defaultSize(ItemKind k)
{
    switch (k) {
    case ItemKind::Memo: case ItemKind::DataMemo: return {50, 12};
    case ItemKind::Image: return {20, 20};
    case ItemKind::Shape: return {30, 15};
    case ItemKind::Line: return {40, 2};
    case ItemKind::Barcode: return {50, 20};
    default: return {40, 6};
    }
}

// The template as the designer shows it: field names instead of data.
Item designView(const Item &it)
{
    Item v = it;
    switch (it.kind) {
    case ItemKind::DataText:
        v.kind = ItemKind::Label;
        v.text = u'[' + (it.field.isEmpty() ? it.name : it.field) + u']';
        break;
    case ItemKind::DataMemo:
        v.kind = ItemKind::Memo;
        v.text = u'[' + (it.field.isEmpty() ? it.name : it.field) + u']';
        break;
    case ItemKind::Calc:
        v.kind = ItemKind::Label;
        v.text = QStringLiteral("[%1(%2)]").arg(it.function, it.field);
        break;
    case ItemKind::SysVar:
        v.kind = ItemKind::Label;
        v.text = u'[' + it.var + u']';
        break;
    case ItemKind::Barcode:
        if (v.text.isEmpty())
            v.text = v.symbology == Symbology::Ean8 ? QStringLiteral("9638507")
                : v.symbology == Symbology::UpcA ? QStringLiteral("03600029145")
                : v.symbology == Symbology::Ean13 || v.symbology == Symbology::Auto ? QStringLiteral("5901234123457")
                : QStringLiteral("CODE-128");
        v.field.clear();
        break;
    case ItemKind::Image:
        v.field.clear();
        break;
    default:
        break;
    }
    return v;
}

} // namespace

// The page in the designer: bands stacked under their captions, items drawn by the report painter.
class DesignCanvas : public QWidget {
public:
    explicit DesignCanvas(ReportDesigner *d) : QWidget(d), d_(d)
    {
        setObjectName(QStringLiteral("Canvas"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
        setPalette(pal);
    }

    double k = 3.78;   // px per mm at 100 %

    void refresh()
    {
        const Template &t = d_->model();
        docs_.clear();
        tops_.clear();
        double y = 8;
        for (const Band &b : t.bands) {
            tops_.push_back(y + CaptionPx);
            Template one;
            one.page = t.page;
            one.page.top = one.page.bottom = 0;
            one.page.height = std::max(10.0, b.height + 1);
            Band view;
            view.kind = BandKind::Detail;
            view.height = b.height;
            for (const Item &it : b.items)
                view.items.push_back(designView(it));
            one.bands.push_back(std::move(view));
            Report rep(std::move(one));
            docs_.push_back(rep.render());
            y += CaptionPx + b.height * k + 2;
        }
        setMinimumSize(int(t.page.width * k) + 20, int(y) + 20);
        update();
    }

    QPointF toMm(QPointF px, int band) const
    {
        return QPointF(px.x() / k - 10 / k - d_->model().page.left, (px.y() - tops_[size_t(band)]) / k);
    }
    QRectF itemRect(int band, const Item &it) const
    {
        const double x0 = 10 + d_->model().page.left * k;
        return QRectF(x0 + it.box.x() * k, tops_[size_t(band)] + it.box.y() * k, it.box.width() * k, std::max(1.0, it.box.height() * k));
    }
    int bandAt(QPointF p, bool *onCaption = nullptr, bool *onBottom = nullptr) const
    {
        const Template &t = d_->model();
        for (size_t b = 0; b < t.bands.size(); ++b) {
            const double top = tops_[b], bottom = top + t.bands[b].height * k;
            if (onCaption)
                *onCaption = p.y() >= top - CaptionPx && p.y() < top;
            if (onBottom)
                *onBottom = std::abs(p.y() - bottom) <= 3;
            if (p.y() >= top - CaptionPx && p.y() <= bottom + 3)
                return int(b);
        }
        return -1;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const Template &t = d_->model();
        const double w = t.page.width * k;
        for (size_t b = 0; b < t.bands.size(); ++b) {
            const Band &band = t.bands[b];
            const double top = tops_[b];
            const QRectF cap(10, top - CaptionPx, w, CaptionPx);
            const bool bandSelected = int(b) == d_->selectedBand() && d_->selectedItem() < 0;
            p.fillRect(cap, bandSelected ? QColor(0xa8, 0xc8, 0xf0) : QColor(0xe8, 0xe8, 0xe8));
            p.setPen(QColor(0x40, 0x40, 0x40));
            const QString caption = d_->bandCaption(band);
            p.drawText(cap.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
            const QRectF body(10, top, w, band.height * k);
            p.fillRect(body, Qt::white);
            p.save();
            p.setClipRect(body);
            p.translate(10, top);
            paintPage(p, docs_[b].pages.front(), k);
            p.restore();
            // Margins and label width as faint guides.
            p.setPen(QPen(QColor(0xc0, 0xc0, 0xff), 0, Qt::DotLine));
            p.drawLine(QPointF(10 + t.page.left * k, top), QPointF(10 + t.page.left * k, top + band.height * k));
            const double right = band.columns > 1 && band.columnWidth > 0 ? t.page.left + band.columnWidth : t.page.width - t.page.right;
            p.drawLine(QPointF(10 + right * k, top), QPointF(10 + right * k, top + band.height * k));
            p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0, Qt::DashLine));
            p.drawLine(QPointF(10, top + band.height * k), QPointF(10 + w, top + band.height * k));
            for (size_t i = 0; i < band.items.size(); ++i) {
                const QRectF r = itemRect(int(b), band.items[i]);
                const bool sel = int(b) == d_->selectedBand() && int(i) == d_->selectedItem();
                p.setPen(QPen(sel ? QColor(0x20, 0x60, 0xe0) : QColor(0xb0, 0xb0, 0xb0), 0, sel ? Qt::SolidLine : Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                if (sel)
                    p.fillRect(QRectF(r.right() - HandlePx / 2.0, r.bottom() - HandlePx / 2.0, HandlePx, HandlePx), QColor(0x20, 0x60, 0xe0));
            }
        }
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        setFocus();
        if (e->button() != Qt::LeftButton)
            return;
        const QPointF pos = e->position();
        bool onCaption = false, onBottom = false;
        const int b = bandAt(pos, &onCaption, &onBottom);
        drag_ = Drag::None;
        dragged_ = false;
        start_ = pos;
        if (b < 0) {
            d_->select(-1, -1);
            return;
        }
        const Band &band = d_->model().bands[size_t(b)];
        if (auto kind = d_->armedKind(); kind && !onCaption) {
            d_->addItem(*kind, b, toMm(pos, b));
            return;
        }
        // The selected item's resize handle first, then the topmost item under the pointer.
        if (d_->selectedBand() == b && d_->selectedItem() >= 0) {
            const QRectF r = itemRect(b, band.items[size_t(d_->selectedItem())]);
            if (QRectF(r.right() - HandlePx, r.bottom() - HandlePx, 2 * HandlePx, 2 * HandlePx).contains(pos)) {
                drag_ = Drag::Resize;
                orig_ = band.items[size_t(d_->selectedItem())].box;
                return;
            }
        }
        if (!onCaption)
            for (int i = int(band.items.size()) - 1; i >= 0; --i)
                if (itemRect(b, band.items[size_t(i)]).adjusted(-2, -2, 2, 2).contains(pos)) {
                    d_->select(b, i);
                    drag_ = Drag::Move;
                    orig_ = band.items[size_t(i)].box;
                    return;
                }
        d_->select(b, -1);
        if (onBottom) {
            drag_ = Drag::BandHeight;
            origHeight_ = band.height;
            dragBand_ = b;
        }
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPointF pos = e->position();
        if (drag_ == Drag::None) {
            bool onBottom = false;
            bandAt(pos, nullptr, &onBottom);
            setCursor(onBottom ? Qt::SizeVerCursor : d_->armedKind() ? Qt::CrossCursor : Qt::ArrowCursor);
            return;
        }
        const double dx = (pos.x() - start_.x()) / k, dy = (pos.y() - start_.y()) / k;
        if (!dragged_ && std::abs(pos.x() - start_.x()) + std::abs(pos.y() - start_.y()) < 3)
            return;
        if (!dragged_)
            d_->snapshot();
        dragged_ = true;
        if (drag_ == Drag::BandHeight) {
            const int b = dragBand_;
            d_->changeModel([&](Template &t) { t.bands[size_t(b)].height = std::max(0.0, snap(origHeight_ + dy)); }, false);
            return;
        }
        const QRectF o = orig_;
        const bool move = drag_ == Drag::Move;
        d_->changeItem([&](Item &it) {
            if (move) {
                it.box.moveTo(snap(o.x() + dx), std::max(0.0, snap(o.y() + dy)));
            } else {
                it.box.setWidth(std::max(0.5, snap(o.width() + dx)));
                it.box.setHeight(std::max(0.5, snap(o.height() + dy)));
            }
        }, false);
    }

    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (drag_ != Drag::None && dragged_)
            d_->select(d_->selectedBand(), d_->selectedItem());   // the panel shows the new box
        drag_ = Drag::None;
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        if (d_->selectedItem() < 0) {
            QWidget::keyPressEvent(e);
            return;
        }
        const double step = (e->modifiers() & Qt::ShiftModifier) ? 5 : 0.5;
        double dx = 0, dy = 0;
        switch (e->key()) {
        case Qt::Key_Left: dx = -step; break;
        case Qt::Key_Right: dx = step; break;
        case Qt::Key_Up: dy = -step; break;
        case Qt::Key_Down: dy = step; break;
        case Qt::Key_Delete: {
            const int b = d_->selectedBand(), i = d_->selectedItem();
            d_->changeModel([&](Template &t) { t.bands[size_t(b)].items.erase(t.bands[size_t(b)].items.begin() + i); });
            d_->select(b, -1);
            return;
        }
        default:
            QWidget::keyPressEvent(e);
            return;
        }
        d_->changeItem([&](Item &it) { it.box.moveTo(it.box.x() + dx, std::max(0.0, it.box.y() + dy)); });
        d_->select(d_->selectedBand(), d_->selectedItem());
    }

private:
    enum class Drag { None, Move, Resize, BandHeight };
    ReportDesigner *d_;
    std::vector<Document> docs_;
    std::vector<double> tops_;
    Drag drag_ = Drag::None;
    bool dragged_ = false;
    QPointF start_;
    QRectF orig_;
    double origHeight_ = 0;
    int dragBand_ = -1;
};

ReportDesigner::ReportDesigner(QString pathToSave, Template initial, DesignerOptions options, QWidget *parent)
    : QDialog(parent), path_(std::move(pathToSave)), t_(std::move(initial)), opt_(std::move(options)),
      lenguaje_(QStringLiteral("FrmDesigner"))
{
    setObjectName(QStringLiteral("FrmDesigner"));
    setModal(true);
    setWindowTitle(opt_.caption);
    setSizeGripEnabled(true);
    if (!opt_.onItemCreated)
        opt_.onItemCreated = [this](Item &it, const Template &t, QWidget *parent) {
            auto names = opt_.namesOffered.find(it.kind);
            if (names != opt_.namesOffered.end())
                TFrmNameObject::pick(it, names->second, t, parent, opt_.language);
        };

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    lay->addWidget(bar);
    // The kinds to place stand in a column beside the page, so a long palette never hides behind
    // the tool bar's overflow on a narrow screen.
    auto *paleta = new QToolBar(this);
    paleta->setObjectName(QStringLiteral("Palette"));
    paleta->setOrientation(Qt::Vertical);
    paleta->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [&](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        auto *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action("ActSave", QStringLiteral("&Guardar"), QKeySequence::Save, [this] { save(); });
    action("ActUndo", QStringLiteral("&Deshacer"), QKeySequence::Undo, [this] { undo(); });
    action("ActRedo", QStringLiteral("&Rehacer"), QKeySequence::Redo, [this] { redo(); });
    kinds_ = new QActionGroup(this);
    kinds_->setExclusive(true);
    pointer_ = paleta->addAction(QStringLiteral("Seleccionar"));
    pointer_->setObjectName(QStringLiteral("ActPointer"));
    pointer_->setCheckable(true);
    pointer_->setChecked(true);
    kinds_->addAction(pointer_);
    paleta->addSeparator();
    for (ItemKind k : opt_.palette) {
        auto *a = paleta->addAction(kindCaption(k));
        a->setObjectName(actionName(k));
        a->setCheckable(true);
        kinds_->addAction(a);
        kindActions_[k] = a;
    }
    bar->addSeparator();
    auto *zoom = new QComboBox(bar);
    zoom->setObjectName(QStringLiteral("CmbZoom"));
    for (int z : {50, 75, 100, 150, 200, 300, 400})
        zoom->addItem(QStringLiteral("%1 %").arg(z), z);
    zoom->setCurrentIndex(2);
    bar->addWidget(zoom);

    auto *centro = new QHBoxLayout;
    centro->setSpacing(2);
    centro->addWidget(paleta);
    auto *split = new QSplitter(this);
    centro->addWidget(split, 1);
    lay->addLayout(centro, 1);
    scroll_ = new QScrollArea(split);
    canvas_ = new DesignCanvas(this);
    scroll_->setWidget(canvas_);
    scroll_->setWidgetResizable(false);
    panel_ = new QWidget(split);
    panel_->setObjectName(QStringLiteral("Properties"));
    new QFormLayout(panel_);
    auto *panelScroll = new QScrollArea(split);
    panelScroll->setWidgetResizable(true);
    panelScroll->setWidget(panel_);
    // The properties fit the panel's width: its fields narrow rather than run off to the right.
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroll->setMinimumWidth(320);
    split->addWidget(scroll_);
    split->addWidget(panelScroll);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setCollapsible(0, false);
    split->setCollapsible(1, false);

    // Below the canvas: what the template binds that does not exist (hidden while nothing).
    problemsBox_ = new QWidget(this);
    problemsBox_->setObjectName(QStringLiteral("ProblemsBox"));
    auto *pl = new QVBoxLayout(problemsBox_);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(1);
    auto *heading = new QLabel(problemsHeading(&lenguaje_), problemsBox_);
    heading->setObjectName(QStringLiteral("LblTemplateProblems"));
    heading->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    pl->addWidget(heading);
    problems_ = new QListWidget(problemsBox_);
    problems_->setObjectName(QStringLiteral("TemplateProblems"));
    problems_->setMaximumHeight(90);
    pl->addWidget(problems_);
    lay->addWidget(problemsBox_);
    connect(problems_, &QListWidget::itemClicked, this, [this](QListWidgetItem *entry) {
        const QString name = entry->data(Qt::UserRole).toString();
        for (int b = 0; b < int(t_.bands.size()); ++b)
            for (int i = 0; i < int(t_.bands[size_t(b)].items.size()); ++i)
                if (t_.bands[size_t(b)].items[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0) {
                    select(b, i);
                    return;
                }
    });
    connect(zoom, &QComboBox::currentIndexChanged, this, [this, zoom] {
        canvas_->k = 3.78 * zoom->currentData().toInt() / 100.0;
        canvas_->refresh();
    });

    lenguaje_.setLanguage(opt_.language);
    lenguaje_.apply(this);
    heading->setText(problemsHeading(&lenguaje_));
    setWindowTitle(opt_.caption);
    canvas_->refresh();
    canvas_->resize(canvas_->minimumSize());
    rebuildPanel();
    refreshProblems();
    // The designer's own settings of the last run: zoom and place.
    const IniFile ajustes(ProgramPaths::resolve(QStringLiteral("database/RBuilder.ini")));
    const int zoomGuardado = zoom->findData(ajustes.readInt(QStringLiteral("Designer"), QStringLiteral("Zoom"), 100));
    if (zoomGuardado >= 0)
        zoom->setCurrentIndex(zoomGuardado);
    const QRect guardada(ajustes.readInt(QStringLiteral("Designer"), QStringLiteral("Left"), 0),
                         ajustes.readInt(QStringLiteral("Designer"), QStringLiteral("Top"), 0),
                         ajustes.readInt(QStringLiteral("Designer"), QStringLiteral("Width"), 0),
                         ajustes.readInt(QStringLiteral("Designer"), QStringLiteral("Height"), 0));
    QScreen *pantalla = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (opt_.geometry.isValid()) {
        setGeometry(opt_.geometry);
    } else if (guardada.width() >= 300 && guardada.height() >= 200 && pantalla
               && pantalla->availableVirtualGeometry().intersects(guardada)) {
        setGeometry(guardada);
    } else {
        // The whole tool bar and the page's width beside the properties, within the screen.
        const int ancho = std::max(bar->sizeHint().width() + 16,
                                   paleta->sizeHint().width() + canvas_->minimumWidth() + panelScroll->minimumWidth() + 52);
        const int alto = std::max({560, paleta->sizeHint().height() + bar->sizeHint().height() + 48,
                                   bar->sizeHint().height() + canvas_->minimumHeight() + 48});
        QSize t(ancho, alto);
        QRect zona(0, 0, 1280, 800);
        if (pantalla)
            zona = pantalla->availableGeometry();
        t = t.boundedTo(zona.size() * 0.94);
        resize(t);
        move(zona.center() - QPoint(t.width() / 2, t.height() / 2));
    }
    // The page gets the room the properties do not need.
    split->setSizes({std::max(1, width() - paleta->sizeHint().width() - panelScroll->minimumWidth()), panelScroll->minimumWidth()});
    for (const TemplateProblem &p : problems())
        qWarning("template %s: %s", qUtf8Printable(path_), qUtf8Printable(problemLogText(p)));
}

QList<TemplateProblem> ReportDesigner::problems() const
{
    // Designers that offer no formats of their own still know the built-in ones.
    const QStringList formats = opt_.formats.isEmpty() ? Formatters::builtins().names() : opt_.formats;
    return checkTemplate(t_, opt_.fields.isEmpty() ? nullptr : &opt_.fields, formats);
}

void ReportDesigner::refreshProblems()
{
    const QList<TemplateProblem> found = problems();
    problems_->clear();
    for (const TemplateProblem &p : found) {
        auto *entry = new QListWidgetItem(problemText(p, &lenguaje_), problems_);
        entry->setData(Qt::UserRole, p.item);
    }
    problemsBox_->setVisible(!found.isEmpty());
}

ReportDesigner::~ReportDesigner() = default;

QString ReportDesigner::tr_(const char *key, const QString &fallback) const
{
    return lenguaje_.str(QLatin1String(key), fallback);
}

QString ReportDesigner::bandCaption(const Band &band) const
{
    QString kind;
    switch (band.kind) {
    case BandKind::Title: kind = tr_("BandaTitulo", QStringLiteral("Título")); break;
    case BandKind::PageHeader: kind = tr_("BandaCabecera", QStringLiteral("Cabecera de página")); break;
    case BandKind::GroupHeader: kind = tr_("BandaCabGrupo", QStringLiteral("Cabecera de grupo")); break;
    case BandKind::Detail: kind = tr_("BandaDetalle", QStringLiteral("Detalle")); break;
    case BandKind::GroupFooter: kind = tr_("BandaPieGrupo", QStringLiteral("Pie de grupo")); break;
    case BandKind::Summary: kind = tr_("BandaResumen", QStringLiteral("Resumen")); break;
    case BandKind::PageFooter: kind = tr_("BandaPie", QStringLiteral("Pie de página")); break;
    }
    QString caption = kind + (band.group.isEmpty() ? QString() : u' ' + band.group);
    if (band.columns > 1)
        caption += QStringLiteral("  (%1 x %2 mm)").arg(band.columns).arg(band.columnWidth);
    return caption;
}

QAction *ReportDesigner::paletteAction(ItemKind k) const
{
    auto f = kindActions_.find(k);
    return f == kindActions_.end() ? nullptr : f->second;
}

std::optional<ItemKind> ReportDesigner::armedKind() const
{
    for (const auto &[k, a] : kindActions_)
        if (a->isChecked())
            return k;
    return std::nullopt;
}

void ReportDesigner::disarm() { pointer_->setChecked(true); }

QString ReportDesigner::selectedName() const
{
    if (selBand_ < 0 || selItem_ < 0)
        return {};
    return t_.bands[size_t(selBand_)].items[size_t(selItem_)].name;
}

void ReportDesigner::snapshot()
{
    undo_.push_back(t_);
    if (undo_.size() > UndoLevels)
        undo_.erase(undo_.begin());
    redo_.clear();
}

void ReportDesigner::modelChanged()
{
    modified_ = true;
    canvas_->refresh();
    canvas_->resize(canvas_->minimumSize());
    refreshProblems();
}

void ReportDesigner::changeModel(const std::function<void(Template &)> &fn, bool withSnapshot)
{
    if (withSnapshot)
        snapshot();
    fn(t_);
    modelChanged();
}

void ReportDesigner::changeItem(const std::function<void(Item &)> &fn, bool withSnapshot)
{
    if (selBand_ < 0 || selItem_ < 0)
        return;
    changeModel([&](Template &t) { fn(t.bands[size_t(selBand_)].items[size_t(selItem_)]); }, withSnapshot);
}

void ReportDesigner::select(int band, int item)
{
    selBand_ = band;
    selItem_ = item;
    canvas_->update();
    // The panel may be the sender of this change: rebuild it once control returns to the loop.
    QTimer::singleShot(0, this, &ReportDesigner::rebuildPanel);
}

void ReportDesigner::addItem(ItemKind kind, int band, QPointF mm)
{
    snapshot();
    Item it;
    it.kind = kind;
    it.name = t_.freeName(kind);
    const QSizeF s = defaultSize(kind);
    it.box = QRectF(snap(std::max(0.0, mm.x())), snap(std::max(0.0, mm.y())), s.width(), s.height());
    if (kind == ItemKind::Label || kind == ItemKind::Memo)
        it.text = it.name;
    if (kind == ItemKind::SysVar)
        it.var = QStringLiteral("page");
    Band &b = t_.bands[size_t(band)];
    b.items.push_back(it);
    disarm();
    // The picker sees the template with the new item in it, so its own name never counts as taken.
    Item &placed = b.items.back();
    const QString before = placed.name;
    opt_.onItemCreated(placed, t_, this);
    if (!t_.nameIsFree(placed.name, &placed))
        placed.name = before;
    if ((kind == ItemKind::Label || kind == ItemKind::Memo) && placed.text == before)
        placed.text = placed.name;   // a new label shows its name until its text is set
    modelChanged();
    select(band, int(b.items.size()) - 1);
}

bool ReportDesigner::save()
{
    // Pictures still linked by path go inside the file, so the template works wherever it is copied.
    Template out = t_;
    out.embedLinkedPictures();
    try {
        out.save(path_);
    } catch (const Error &e) {
        MessageBox::error(this, e.text(), tr_("Atencion", QStringLiteral("Atención")));
        return false;
    }
    if (!(out.bands == t_.bands)) {
        t_ = std::move(out);
        canvas_->refresh();
        select(selBand_, selItem_);
    }
    modified_ = false;
    return true;
}

void ReportDesigner::choosePicture()
{
    if (selBand_ < 0 || selItem_ < 0)
        return;
    QString path;
    if (chooser_) {
        path = chooser_(this);
    } else {
        // The pictures folder, its files by name: the columns of the detailed view (sizes, kinds,
        // dates) tell nothing here and crowd a small window.
        QString start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = QDir::homePath();
        QFileDialog dlg(this, tr_("Imagen", QStringLiteral("Imagen")), start, QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif"));
        dlg.setObjectName(QStringLiteral("PictureChooser"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setViewMode(QFileDialog::List);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            path = dlg.selectedFiles().constFirst();
    }
    if (path.isEmpty())
        return;
    QString why;
    const QByteArray bytes = pictureBytes(path, &why);
    if (bytes.isEmpty()) {
        MessageBox::error(this, tr_("ImagenIlegible", QStringLiteral("No se puede leer la imagen")) + u'\n' + path
                                    + (why.isEmpty() ? QString() : u'\n' + why),
                          tr_("Atencion", QStringLiteral("Atención")));
        return;
    }
    changeItem([&](Item &i) { i.data = bytes; i.file.clear(); });
    select(selBand_, selItem_);
}

QString ReportDesigner::addGroup(const QString &field)
{
    const QString f = field.trimmed();
    if (f.isEmpty()) {
        MessageBox::show(this, tr_("GrupoSinCampo", QStringLiteral("Elija el campo del grupo.")),
                         tr_("Atencion", QStringLiteral("Atención")), MessageBox::Icon::Error);
        return {};
    }
    QString name;
    changeModel([&](Template &t) {
        name = t.addGroup(f);
        // The header shows the value the group breaks on, when this designer may place data texts.
        if (std::find(opt_.palette.begin(), opt_.palette.end(), ItemKind::DataText) != opt_.palette.end()) {
            Item it;
            it.kind = ItemKind::DataText;
            it.name = t.freeName(ItemKind::DataText);
            it.field = f;
            it.bold = true;
            it.box = QRectF(0, 1, 60, 6);
            t.band(BandKind::GroupHeader, name)->items.push_back(it);
        }
    });
    select(-1, -1);
    return name;
}

bool ReportDesigner::removeGroup(const QString &name)
{
    if (std::none_of(t_.groups.begin(), t_.groups.end(), [&](const Group &g) { return g.name.compare(name, Qt::CaseInsensitive) == 0; }))
        return false;
    changeModel([&](Template &t) { t.removeGroup(name); });
    selBand_ = selItem_ = -1;
    select(-1, -1);
    return true;
}

void ReportDesigner::undo()
{
    if (undo_.empty())
        return;
    redo_.push_back(t_);
    t_ = undo_.back();
    undo_.pop_back();
    selBand_ = selItem_ = -1;
    modelChanged();
    select(-1, -1);
}

void ReportDesigner::redo()
{
    if (redo_.empty())
        return;
    undo_.push_back(t_);
    t_ = redo_.back();
    redo_.pop_back();
    selBand_ = selItem_ = -1;
    modelChanged();
    select(-1, -1);
}

void ReportDesigner::reject()
{
    if (modified_) {
        const auto a = MessageBox::show(this, tr_("GuardarCambios", QStringLiteral("¿Guardar los cambios de la plantilla?")),
                                        tr_("Atencion", QStringLiteral("Atención")), MessageBox::Icon::Question, MessageBox::Buttons::YesNo);
        if (a == MessageBox::Answer::Yes && !save())
            return;   // not saved: the designer stays open with its changes
    }
    QDialog::reject();
}

void ReportDesigner::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    IniFile ajustes(ProgramPaths::resolve(QStringLiteral("database/RBuilder.ini")));
    ajustes.setAutoSave(false);
    const QRect g = geometry();
    ajustes.writeInt(QStringLiteral("Designer"), QStringLiteral("Left"), g.x());
    ajustes.writeInt(QStringLiteral("Designer"), QStringLiteral("Top"), g.y());
    ajustes.writeInt(QStringLiteral("Designer"), QStringLiteral("Width"), g.width());
    ajustes.writeInt(QStringLiteral("Designer"), QStringLiteral("Height"), g.height());
    if (auto *zoom = findChild<QComboBox *>(QStringLiteral("CmbZoom")))
        ajustes.writeInt(QStringLiteral("Designer"), QStringLiteral("Zoom"), zoom->currentData().toInt());
    ajustes.save();   // a folder that cannot be written only loses the settings
}

void ReportDesigner::keyPressEvent(QKeyEvent *e)
{
    // Enter must not close the designer; Esc closes through reject(), which asks.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

void ReportDesigner::rebuildPanel()
{
    if (rebuilding_)
        return;
    rebuilding_ = true;
    // Replace the whole form: the old widgets go once their signals have returned.
    QWidget *old = panel_->findChild<QWidget *>(QStringLiteral("Form"), Qt::FindDirectChildrenOnly);
    if (old) {
        old->hide();
        old->deleteLater();
        old->setObjectName(QString());
    }
    auto *form = new QWidget(panel_);
    form->setObjectName(QStringLiteral("Form"));
    static_cast<QFormLayout *>(panel_->layout())->addRow(form);
    auto *f = new QFormLayout(form);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto number = [&](const char *name, const QString &label, double value, double lo, double hi, auto apply) {
        auto *s = new QDoubleSpinBox(form);
        s->setObjectName(QLatin1String(name));
        s->setRange(lo, hi);
        s->setDecimals(1);
        s->setSingleStep(0.5);
        s->setValue(value);
        s->setKeyboardTracking(false);
        connect(s, &QDoubleSpinBox::valueChanged, this, apply);
        f->addRow(label, s);
        return s;
    };
    auto text = [&](const char *name, const QString &label, const QString &value, auto apply) {
        auto *e = new QLineEdit(value, form);
        e->setObjectName(QLatin1String(name));
        connect(e, &QLineEdit::editingFinished, this, [e, apply] { apply(e->text()); });
        f->addRow(label, e);
        return e;
    };
    auto choice = [&](const char *name, const QString &label, const QStringList &values, const QString &current, bool editable, auto apply) {
        auto *c = new QComboBox(form);
        c->setObjectName(QLatin1String(name));
        c->setEditable(editable);
        c->addItems(values);
        if (!values.contains(current))
            c->addItem(current);
        c->setCurrentText(current);
        if (editable)
            connect(c->lineEdit(), &QLineEdit::editingFinished, this, [c, apply] { apply(c->currentText()); });
        else
            connect(c, &QComboBox::currentTextChanged, this, apply);
        f->addRow(label, c);
        return c;
    };
    auto flag = [&](const char *name, const QString &label, bool value, auto apply) {
        auto *c = new QCheckBox(label, form);
        c->setObjectName(QLatin1String(name));
        c->setChecked(value);
        connect(c, &QCheckBox::toggled, this, apply);
        f->addRow(QString(), c);
        return c;
    };

    // A choice among the template's codes, each shown by its name in the designer's language; a
    // code this designer does not name (a hand-edited template) is shown as written.
    using Opciones = std::vector<std::pair<QString, QString>>;   // code, language file key
    auto coded = [&](const char *name, const QString &label, const Opciones &options, const QString &current, auto apply) {
        auto *c = new QComboBox(form);
        c->setObjectName(QLatin1String(name));
        for (const auto &[code, key] : options)
            c->addItem(tr_(key.toLatin1().constData(), code), code);
        if (c->findData(current) < 0)
            c->addItem(current, current);
        c->setCurrentIndex(c->findData(current));
        connect(c, &QComboBox::currentIndexChanged, this, [c, apply] { apply(c->currentData().toString()); });
        f->addRow(label, c);
        return c;
    };

    if (selBand_ >= 0 && selItem_ >= 0) {
        const Item it = t_.bands[size_t(selBand_)].items[size_t(selItem_)];
        // The kind as its palette button names it, in the designer's language.
        auto *kind = new QLabel(lenguaje_.text(QStringLiteral("Captions"), actionName(it.kind) + QStringLiteral(".Caption"),
                                               kindCaption(it.kind)).remove(u'&'), form);
        kind->setObjectName(QStringLiteral("LblKind"));
        f->addRow(tr_("Tipo", QStringLiteral("Tipo")), kind);
        text("EdName", tr_("Nombre", QStringLiteral("Nombre")), it.name, [this](const QString &v) {
            const QString name = v.trimmed();
            if (name == selectedName())
                return;
            Item &cur = t_.bands[size_t(selBand_)].items[size_t(selItem_)];
            if (!t_.nameIsFree(name, &cur)) {
                MessageBox::show(this, tr_("NombreNoValido", QStringLiteral("Nombre de objeto no es válido.\rIntroduzca un nombre válido")),
                                 tr_("Atencion", QStringLiteral("Atención")), MessageBox::Icon::Error);
                select(selBand_, selItem_);
                return;
            }
            changeItem([&](Item &i) { i.name = name; });
        });
        number("EdX", QStringLiteral("X (mm)"), it.box.x(), -500, 2000, [this](double v) { changeItem([v](Item &i) { i.box.moveLeft(v); }); });
        number("EdY", QStringLiteral("Y (mm)"), it.box.y(), 0, 2000, [this](double v) { changeItem([v](Item &i) { i.box.moveTop(v); }); });
        number("EdW", tr_("Ancho", QStringLiteral("Ancho (mm)")), it.box.width(), 0.5, 2000, [this](double v) { changeItem([v](Item &i) { i.box.setWidth(v); }); });
        number("EdH", tr_("Alto", QStringLiteral("Alto (mm)")), it.box.height(), 0.5, 2000, [this](double v) { changeItem([v](Item &i) { i.box.setHeight(v); }); });
        if (it.kind == ItemKind::Label || it.kind == ItemKind::Barcode)
            text("EdText", it.kind == ItemKind::Barcode ? tr_("Muestra", QStringLiteral("Código fijo")) : tr_("Texto", QStringLiteral("Texto")),
                 it.text, [this](const QString &v) { changeItem([v](Item &i) { i.text = v; }); });
        if (it.kind == ItemKind::Memo) {
            auto *m = new QPlainTextEdit(it.text, form);
            m->setObjectName(QStringLiteral("EdText"));
            m->setFixedHeight(70);
            connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
                const QString v = m->toPlainText();
                changeItem([v](Item &i) { i.text = v; });
            });
            f->addRow(tr_("Texto", QStringLiteral("Texto")), m);
        }
        const bool dataKind = it.kind == ItemKind::DataText || it.kind == ItemKind::DataMemo || it.kind == ItemKind::Calc
            || it.kind == ItemKind::Barcode || it.kind == ItemKind::Image;
        if (dataKind && (!opt_.fields.isEmpty() || !it.field.isEmpty() || it.kind == ItemKind::DataText
                         || it.kind == ItemKind::DataMemo || it.kind == ItemKind::Calc))
            choice("CmbField", tr_("Campo", QStringLiteral("Campo")), opt_.fields, it.field, true,
                   [this](const QString &v) { changeItem([v](Item &i) { i.field = v.trimmed(); }); });
        if (it.kind == ItemKind::Calc) {
            coded("CmbFunction", tr_("Funcion", QStringLiteral("Función")),
                  {{"sum", "FuncionSuma"}, {"count", "FuncionCuenta"}, {"min", "FuncionMinimo"}, {"max", "FuncionMaximo"},
                   {"avg", "FuncionMedia"}},
                  it.function, [this](const QString &v) { changeItem([v](Item &i) { i.function = v; }); });
            Opciones resets = {{QString(), "ReinicioNunca"}, {QStringLiteral("page"), "ReinicioPagina"}};
            for (const Group &g : t_.groups)
                resets.emplace_back(g.name, QString());
            coded("CmbReset", tr_("Reinicio", QStringLiteral("Reinicio")), resets, it.reset,
                  [this](const QString &v) { changeItem([v](Item &i) { i.reset = v; }); });
        }
        if (it.kind == ItemKind::SysVar)
            coded("CmbVar", tr_("Variable", QStringLiteral("Variable")),
                  {{"page", "VarPagina"}, {"pages", "VarPaginas"}, {"pageOfPages", "VarPaginaDe"}, {"date", "VarFecha"},
                   {"time", "VarHora"}, {"dateTime", "VarFechaHora"}},
                  it.var, [this](const QString &v) { changeItem([v](Item &i) { i.var = v; }); });
        if (isTextKind(it.kind)) {
            if (it.kind != ItemKind::Label && it.kind != ItemKind::Memo) {
                QStringList formats = opt_.formats;
                if (formats.isEmpty())
                    formats = Formatters::builtins().names();
                formats.prepend(QString());
                // Each format by its name in the designer's language (key "Formato." + its code);
                // a code without a name, or one typed in the box, is shown and kept as written.
                auto *c = new QComboBox(form);
                c->setObjectName(QStringLiteral("CmbFormat"));
                c->setEditable(true);
                for (const QString &code : formats)
                    c->addItem(code.isEmpty() ? QString() : tr_(("Formato." + code).toUtf8().constData(), code), code);
                int actual = c->findData(it.format, Qt::UserRole, Qt::MatchFixedString);
                if (actual < 0) {
                    c->addItem(it.format, it.format);
                    actual = c->count() - 1;
                }
                c->setCurrentIndex(actual);
                connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, c] {
                    const QString texto = c->currentText().trimmed();
                    const int i = c->findText(texto, Qt::MatchFixedString);
                    const QString code = i >= 0 ? c->itemData(i).toString() : texto;
                    changeItem([code](Item &item) { item.format = code; });
                });
                f->addRow(tr_("Formato", QStringLiteral("Formato")), c);
            }
            auto *font = new QFontComboBox(form);
            font->setObjectName(QStringLiteral("CmbFont"));
            font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            font->setMinimumContentsLength(8);
            font->setCurrentFont(QFont(it.font));
            connect(font, &QFontComboBox::currentFontChanged, this, [this](const QFont &fnt) {
                const QString fam = fnt.family();
                changeItem([fam](Item &i) { i.font = fam; });
            });
            f->addRow(tr_("Fuente", QStringLiteral("Fuente")), font);
            number("EdSize", tr_("Tamano", QStringLiteral("Tamaño (pt)")), it.size, 1, 400, [this](double v) { changeItem([v](Item &i) { i.size = v; }); });
            flag("ChkBold", tr_("Negrita", QStringLiteral("Negrita")), it.bold, [this](bool v) { changeItem([v](Item &i) { i.bold = v; }); });
            flag("ChkItalic", tr_("Cursiva", QStringLiteral("Cursiva")), it.italic, [this](bool v) { changeItem([v](Item &i) { i.italic = v; }); });
            flag("ChkUnderline", tr_("Subrayado", QStringLiteral("Subrayado")), it.underline, [this](bool v) { changeItem([v](Item &i) { i.underline = v; }); });
            const QStringList aligns = {tr_("AlinIzquierda", QStringLiteral("Izquierda")), tr_("AlinCentro", QStringLiteral("Centro")),
                                        tr_("AlinDerecha", QStringLiteral("Derecha"))};
            choice("CmbAlign", tr_("Alineacion", QStringLiteral("Alineación")), aligns, aligns[int(it.align)], false, [this, aligns](const QString &v) {
                const auto a = HAlign(std::max<qsizetype>(0, aligns.indexOf(v)));
                changeItem([a](Item &i) { i.align = a; });
            });
            const QStringList valigns = {tr_("AlinArriba", QStringLiteral("Arriba")), tr_("AlinMedio", QStringLiteral("En medio")),
                                         tr_("AlinAbajo", QStringLiteral("Abajo"))};
            choice("CmbVAlign", tr_("AlineacionV", QStringLiteral("Alineación vertical")), valigns, valigns[int(it.valign)], false, [this, valigns](const QString &v) {
                const auto a = VAlign(std::max<qsizetype>(0, valigns.indexOf(v)));
                changeItem([a](Item &i) { i.valign = a; });
            });
            flag("ChkWrap", tr_("Ajustar", QStringLiteral("Ajustar líneas")), it.wrap, [this](bool v) { changeItem([v](Item &i) { i.wrap = v; }); });
            if (it.kind == ItemKind::Memo || it.kind == ItemKind::DataMemo)
                flag("ChkGrow", tr_("Crecer", QStringLiteral("Crecer con el texto")), it.grow, [this](bool v) { changeItem([v](Item &i) { i.grow = v; }); });
            text("EdColor", tr_("Color", QStringLiteral("Color")), it.color.isValid() ? it.color.name() : QString(), [this](const QString &v) {
                const QColor c(v.trimmed());
                if (c.isValid() || v.trimmed().isEmpty())
                    changeItem([c](Item &i) { i.color = c; });
            });
            text("EdBackground", tr_("Fondo", QStringLiteral("Fondo")), it.background.isValid() ? it.background.name() : QString(), [this](const QString &v) {
                const QColor c(v.trimmed());
                if (c.isValid() || v.trimmed().isEmpty())
                    changeItem([c](Item &i) { i.background = c; });
            });
        }
        if (isTextKind(it.kind) || it.kind == ItemKind::Image)
            coded("CmbBorder", tr_("Marco", QStringLiteral("Marco")),
                  {{QString(), "MarcoNinguno"}, {"all", "MarcoTodo"}, {"b", "MarcoAbajo"}, {"t", "MarcoArriba"},
                   {"tb", "MarcoArribaAbajo"}, {"lr", "MarcoLados"}},
                  it.border, [this](const QString &v) { changeItem([v](Item &i) { i.border = v; }); });
        if (it.kind == ItemKind::Image) {
            // The picture travels inside the template; a path is only shown for older templates.
            QString state;
            if (!it.data.isEmpty()) {
                const QImage img = QImage::fromData(it.data);
                state = tr_("ImagenIncrustada", QStringLiteral("Incrustada ({1} x {2} px)"))
                            .replace(QStringLiteral("{1}"), QString::number(img.width()))
                            .replace(QStringLiteral("{2}"), QString::number(img.height()));
            } else if (!it.file.isEmpty()) {
                state = it.file;
            } else {
                state = tr_("SinImagen", QStringLiteral("(sin imagen)"));
            }
            auto *file = new QLineEdit(state, form);
            file->setObjectName(QStringLiteral("EdFile"));
            file->setReadOnly(true);
            file->setToolTip(state);
            file->setCursorPosition(0);
            f->addRow(tr_("Imagen", QStringLiteral("Imagen")), file);
            auto *row = new QWidget(form);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            auto *browse = new QPushButton(tr_("ElegirImagen", QStringLiteral("Elegir...")), row);
            browse->setObjectName(QStringLiteral("BtnFile"));
            auto *clear = new QPushButton(tr_("QuitarImagen", QStringLiteral("Quitar")), row);
            clear->setObjectName(QStringLiteral("BtnClearPicture"));
            clear->setEnabled(!it.data.isEmpty() || !it.file.isEmpty());
            h->addWidget(browse);
            h->addWidget(clear);
            h->addStretch(1);
            connect(browse, &QPushButton::clicked, this, [this] { choosePicture(); });
            connect(clear, &QPushButton::clicked, this, [this] {
                changeItem([](Item &i) { i.file.clear(); i.data.clear(); });
                select(selBand_, selItem_);
            });
            f->addRow(QString(), row);
            coded("CmbFit", tr_("Ajuste", QStringLiteral("Ajuste")), {{"keep", "AjusteProporcion"}, {"stretch", "AjusteEstirar"}, {"none", "AjusteOriginal"}}, it.fit,
                  [this](const QString &v) { changeItem([v](Item &i) { i.fit = v; }); });
        }
        if (it.kind == ItemKind::Shape) {
            coded("CmbShape", tr_("Figura", QStringLiteral("Figura")), {{"rect", "FiguraRect"}, {"roundRect", "FiguraRedondeada"}, {"ellipse", "FiguraElipse"}}, it.shape,
                  [this](const QString &v) { changeItem([v](Item &i) { i.shape = v; }); });
            text("EdFill", tr_("Relleno", QStringLiteral("Relleno")), it.fill.isValid() ? it.fill.name() : QString(), [this](const QString &v) {
                const QColor c(v.trimmed());
                if (c.isValid() || v.trimmed().isEmpty())
                    changeItem([c](Item &i) { i.fill = c; });
            });
        }
        if (it.kind == ItemKind::Line)
            coded("CmbDir", tr_("Direccion", QStringLiteral("Dirección")), {{"h", "DirHorizontal"}, {"v", "DirVertical"}}, it.dir,
                  [this](const QString &v) { changeItem([v](Item &i) { i.dir = v; }); });
        if (it.kind == ItemKind::Shape || it.kind == ItemKind::Line)
            number("EdPen", tr_("Grosor", QStringLiteral("Grosor (mm)")), it.pen, 0, 20, [this](double v) { changeItem([v](Item &i) { i.pen = v; }); });
        if (it.kind == ItemKind::Barcode) {
            const QStringList sym = {"auto", "ean13", "ean8", "upca", "code128", "code39"};
            choice("CmbSymbology", tr_("Simbologia", QStringLiteral("Simbología")), sym, symbologyTag(it.symbology), false, [this, sym](const QString &v) {
                const auto s = Symbology(std::max<qsizetype>(0, sym.indexOf(v)));
                changeItem([s](Item &i) { i.symbology = s; });
            });
            number("EdModule", tr_("Modulo", QStringLiteral("Módulo (mm)")), it.module, 0.1, 5, [this](double v) { changeItem([v](Item &i) { i.module = v; }); });
            flag("ChkHrt", tr_("VerCodigo", QStringLiteral("Mostrar el código")), it.showText, [this](bool v) { changeItem([v](Item &i) { i.showText = v; }); });
        }
    } else if (selBand_ >= 0) {
        const Band b = t_.bands[size_t(selBand_)];
        auto *kind = new QLabel(bandCaption(b), form);
        kind->setObjectName(QStringLiteral("LblBand"));
        f->addRow(tr_("Banda", QStringLiteral("Banda")), kind);
        const int band = selBand_;
        number("EdBandHeight", tr_("Alto", QStringLiteral("Alto (mm)")), b.height, 0, 2000,
               [this, band](double v) { changeModel([&](Template &t) { t.bands[size_t(band)].height = v; }); });
        if (!b.group.isEmpty() && opt_.editBands) {
            const QString group = b.group;
            auto findGroup = [group](Template &t) -> Group * {
                for (Group &g : t.groups)
                    if (g.name.compare(group, Qt::CaseInsensitive) == 0)
                        return &g;
                return nullptr;
            };
            if (const Group *g = findGroup(t_)) {
                choice("CmbGroupField", tr_("CampoGrupo", QStringLiteral("Campo del grupo")), opt_.fields, g->field, true,
                       [this, findGroup](const QString &v) {
                           const QString fv = v.trimmed();
                           if (fv.isEmpty())
                               return;   // a group needs its field: the box shows it again
                           changeModel([&](Template &t) { if (Group *gg = findGroup(t)) gg->field = fv; });
                       });
                flag("ChkNewPage", tr_("NuevaPagina", QStringLiteral("Nueva página en cada grupo")), g->newPage, [this, findGroup](bool v) {
                    changeModel([&](Template &t) { if (Group *gg = findGroup(t)) gg->newPage = v; });
                });
            }
        }
        if (b.kind == BandKind::Detail) {
            auto *cols = new QSpinBox(form);
            cols->setObjectName(QStringLiteral("EdColumns"));
            cols->setRange(1, 50);
            cols->setValue(b.columns);
            connect(cols, &QSpinBox::valueChanged, this, [this, band](int v) { changeModel([&](Template &t) { t.bands[size_t(band)].columns = v; }); });
            f->addRow(tr_("Columnas", QStringLiteral("Columnas")), cols);
            number("EdColumnWidth", tr_("AnchoEtiqueta", QStringLiteral("Ancho de etiqueta (mm)")), b.columnWidth, 0, 2000,
                   [this, band](double v) { changeModel([&](Template &t) { t.bands[size_t(band)].columnWidth = v; }); });
            number("EdColumnGap", tr_("Separacion", QStringLiteral("Separación (mm)")), b.columnGap, 0, 2000,
                   [this, band](double v) { changeModel([&](Template &t) { t.bands[size_t(band)].columnGap = v; }); });
            number("EdRowGap", tr_("SeparacionFilas", QStringLiteral("Separación de filas (mm)")), b.rowGap, 0, 2000,
                   [this, band](double v) { changeModel([&](Template &t) { t.bands[size_t(band)].rowGap = v; }); });
        }
    } else {
        auto *title = new QLabel(tr_("Pagina", QStringLiteral("Página")), form);
        title->setObjectName(QStringLiteral("LblPage"));
        f->addRow(title);
        auto page = [this](auto fn) { return [this, fn](double v) { changeModel([&](Template &t) { fn(t.page, v); }); }; };
        number("EdPageWidth", tr_("Ancho", QStringLiteral("Ancho (mm)")), t_.page.width, 10, 2000, page([](PageSetup &p, double v) { p.width = v; }));
        number("EdPageHeight", tr_("Alto", QStringLiteral("Alto (mm)")), t_.page.height, 10, 2000, page([](PageSetup &p, double v) { p.height = v; }));
        number("EdLeft", tr_("MargenIzq", QStringLiteral("Margen izquierdo")), t_.page.left, 0, 500, page([](PageSetup &p, double v) { p.left = v; }));
        number("EdTop", tr_("MargenSup", QStringLiteral("Margen superior")), t_.page.top, 0, 500, page([](PageSetup &p, double v) { p.top = v; }));
        number("EdRight", tr_("MargenDer", QStringLiteral("Margen derecho")), t_.page.right, 0, 500, page([](PageSetup &p, double v) { p.right = v; }));
        number("EdBottom", tr_("MargenInf", QStringLiteral("Margen inferior")), t_.page.bottom, 0, 500, page([](PageSetup &p, double v) { p.bottom = v; }));
        text("EdPrinter", tr_("Impresora", QStringLiteral("Impresora")), t_.page.printer,
             [this](const QString &v) { changeModel([&](Template &t) { t.page.printer = v.trimmed(); }); });
        if (opt_.editBands) {
            const std::vector<std::pair<BandKind, QString>> optional = {
                {BandKind::Title, tr_("BandaTitulo", QStringLiteral("Título"))},
                {BandKind::PageHeader, tr_("BandaCabecera", QStringLiteral("Cabecera de página"))},
                {BandKind::Detail, tr_("BandaDetalle", QStringLiteral("Detalle"))},
                {BandKind::Summary, tr_("BandaResumen", QStringLiteral("Resumen"))},
                {BandKind::PageFooter, tr_("BandaPie", QStringLiteral("Pie de página"))}};
            for (const auto &[kind, caption] : optional) {
                const QString objName = QStringLiteral("ChkBand") + bandTag(kind);
                flag(objName.toLatin1().constData(), caption, t_.band(kind) != nullptr, [this, kind = kind](bool on) {
                    changeModel([&](Template &t) {
                        if (on && !t.band(kind)) {
                            Band nb;
                            nb.kind = kind;
                            nb.height = 10;
                            auto pos = std::find_if(t.bands.begin(), t.bands.end(), [&](const Band &b) { return int(b.kind) > int(kind); });
                            t.bands.insert(pos, nb);
                        } else if (!on) {
                            std::erase_if(t.bands, [&](const Band &b) { return b.kind == kind; });
                        }
                    });
                    select(-1, -1);
                });
            }
            auto *groupsTitle = new QLabel(tr_("Grupos", QStringLiteral("Grupos")), form);
            groupsTitle->setObjectName(QStringLiteral("LblGroups"));
            f->addRow(groupsTitle);
            for (const Group &g : t_.groups) {
                auto *row = new QWidget(form);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(0, 0, 0, 0);
                auto *what = new QLabel(QStringLiteral("%1: %2").arg(g.name, g.field), row);
                auto *del = new QPushButton(tr_("QuitarGrupo", QStringLiteral("Quitar")), row);
                del->setObjectName(QStringLiteral("BtnRemoveGroup") + g.name);
                h->addWidget(what, 1);
                h->addWidget(del);
                const QString name = g.name;
                connect(del, &QPushButton::clicked, this, [this, name] { removeGroup(name); });
                f->addRow(row);
            }
            auto *field = new QComboBox(form);
            field->setObjectName(QStringLiteral("CmbNewGroupField"));
            field->setEditable(true);
            field->addItems(opt_.fields);
            field->setCurrentText(QString());
            f->addRow(tr_("Campo", QStringLiteral("Campo")), field);
            auto *add = new QPushButton(tr_("AnadirGrupo", QStringLiteral("Añadir grupo")), form);
            add->setObjectName(QStringLiteral("BtnAddGroup"));
            connect(add, &QPushButton::clicked, this, [this, field] { addGroup(field->currentText()); });
            f->addRow(QString(), add);
        }
    }
    rebuilding_ = false;
}

} // namespace orv::report
