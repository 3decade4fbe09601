/*
 * Shows the report template as an editable page, one band under another, each band topped by a
 * caption strip. refresh() renders every band on its own through Report and keeps the result in
 * docs_, along with each band's pixel top in tops_. paintEvent, the hit tests and the mouse
 * handlers all rely on those two vectors staying in step with the model's bands, so refresh() must
 * run after any change that adds, removes or resizes bands. Edits go back through the designer's
 * changeModel/changeItem, and the designer's selection decides what is highlighted.
 */
#include "shared/report/ui/DesignCanvas.h"

#include "shared/report/Report.h"
#include "shared/report/ui/ReportDesigner.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orv::report {

namespace {

// Height of the grey caption strip drawn above each band's body.
constexpr int CaptionPx = 16;
// Side of the painted resize handle; the hit area in mousePressEvent is twice this.
constexpr int HandlePx = 7;

} // namespace

// Works on a copy, so the template item keeps its kind, field and text.
Item designView(const Item &it)
{
    Item v = it;
    switch (it.kind) {
    case ItemKind::DataText:
        v.kind = ItemKind::Label;
        // The placeholder uses the bound field, or the item's name when no field is set, e.g.
        // field "total" shows as "[total]".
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
    case ItemKind::DataRichText:
        v.kind = ItemKind::Memo;
        v.text = u'[' + (it.field.isEmpty() ? it.name : it.field) + u']';
        break;
    case ItemKind::Variable:
        v.kind = ItemKind::Label;
        // The "value" function shows as "[= text]"; any other function shows as
        // "[function(text)]".
        v.text = it.function == QLatin1String("value") ? QStringLiteral("[= %1]").arg(it.text)
                                                       : QStringLiteral("[%1(%2)]").arg(it.function, it.text);
        break;
    case ItemKind::Barcode:
        // A barcode without text gets a sample code that depends on its symbology, so it still
        // draws something in the designer.
        if (v.text.isEmpty())
            v.text = v.symbology == Symbology::Ean8 ? QStringLiteral("9638507")
                : v.symbology == Symbology::UpcA ? QStringLiteral("03600029145")
                : v.symbology == Symbology::Ean13 || v.symbology == Symbology::Auto ? QStringLiteral("5901234123457")
                : QStringLiteral("CODE-128");
        // Clears the field in the copy only.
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

// Strong focus lets the arrow and Delete keys reach keyPressEvent, and mouse tracking lets
// mouseMoveEvent change the cursor with no button pressed.
DesignCanvas::DesignCanvas(ReportDesigner *d) : QWidget(d), d_(d)
{
    setObjectName(QStringLiteral("Canvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xd8, 0xd8, 0xd8));
    setPalette(pal);
}

// Rebuilds docs_ and tops_ from the current model and k. paintEvent draws only pages.front() of
// each band's document.
void DesignCanvas::refresh()
{
    const Template &t = d_->model();
    docs_.clear();
    tops_.clear();
    double y = 8;
    for (const Band &b : t.bands) {
        tops_.push_back(y + CaptionPx);
        Template one;
        one.page = t.page;
        // Each band is rendered alone as a Detail band, with no top or bottom margin, on a page
        // one millimetre taller than the band and at least 10 mm high.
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
        // With k = 3.78 and a first band 20 mm high, that band's top is 8 + 16 = 24 px and y moves
        // to 8 + 16 + 75.6 + 2 = 101.6, so the next band's top is 117.6 px.
        y += CaptionPx + b.height * k + 2;
    }
    // The 20 px added to width and height is room for the 10 px left offset and a bottom gap.
    setMinimumSize(int(t.page.width * k) + 20, int(y) + 20);
    update();
}

// Undoes itemRect's mapping. With k = 3.78, page.left = 10 and x = 66.7 px: 66.7/3.78 − 10/3.78 −
// 10 ≈ 5 mm.
QPointF DesignCanvas::toMm(QPointF px, int band) const
{
    return QPointF(px.x() / k - 10 / k - d_->model().page.left, (px.y() - tops_[size_t(band)]) / k);
}

QRectF DesignCanvas::itemRect(int band, const Item &it) const
{
    const double x0 = 10 + d_->model().page.left * k;
    // Rectangles have a height of at least 1 px, so a zero-height item still gets an outline and
    // can be hit.
    return QRectF(x0 + it.box.x() * k, tops_[size_t(band)] + it.box.y() * k, it.box.width() * k, std::max(1.0, it.box.height() * k));
}

// Bands are scanned in order and the first match wins. A band's range runs from the top of its
// caption to 3 px below its bottom edge, so that edge stays easy to grab.
int DesignCanvas::bandAt(QPointF p, bool *onCaption, bool *onBottom) const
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

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const Template &t = d_->model();
    const double w = t.page.width * k;
    for (size_t b = 0; b < t.bands.size(); ++b) {
        const Band &band = t.bands[b];
        const double top = tops_[b];
        const QRectF cap(10, top - CaptionPx, w, CaptionPx);
        // The caption is highlighted only when the band itself is selected, not one of its items.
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
        // The right guide marks the column width for a multi-column band, and the right page
        // margin otherwise.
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

// A click is handled in this order: place the armed kind, grab the selected item's resize handle,
// pick the topmost item, and otherwise select the band and perhaps start a height drag.
void DesignCanvas::mousePressEvent(QMouseEvent *e)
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
    // Clicking a caption while a kind is armed does not place an item; the click falls through to
    // selection.
    if (auto kind = d_->armedKind(); kind && !onCaption) {
        d_->addItem(*kind, b, toMm(pos, b));
        return;
    }
    // The selected item's resize handle first, then the topmost item under the pointer.
    if (d_->selectedBand() == b && d_->selectedItem() >= 0) {
        const QRectF r = itemRect(b, band.items[size_t(d_->selectedItem())]);
        // The hit square is 2·HandlePx across, centred on the bottom-right corner, so it is larger
        // than the painted handle.
        if (QRectF(r.right() - HandlePx, r.bottom() - HandlePx, 2 * HandlePx, 2 * HandlePx).contains(pos)) {
            drag_ = Drag::Resize;
            orig_ = band.items[size_t(d_->selectedItem())].box;
            return;
        }
    }
    // Items are scanned from last to first because later items are painted on top. Each rectangle
    // is widened by 2 px to make thin items easier to pick.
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

void DesignCanvas::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    if (drag_ == Drag::None) {
        bool onBottom = false;
        bandAt(pos, nullptr, &onBottom);
        // Without a drag in progress the cursor only signals what a click would do.
        setCursor(onBottom ? Qt::SizeVerCursor : d_->armedKind() ? Qt::CrossCursor : Qt::ArrowCursor);
        return;
    }
    // Deltas are measured from the press point and applied to the saved original box, so snapping
    // never builds up error. A box at x = 12.3 dragged 4.1 mm lands at snapMm(16.4) = 16.5.
    const double dx = (pos.x() - start_.x()) / k, dy = (pos.y() - start_.y()) / k;
    // Moves below 3 px (Manhattan distance) are ignored until a drag has begun, so a plain click
    // changes nothing.
    if (!dragged_ && std::abs(pos.x() - start_.x()) + std::abs(pos.y() - start_.y()) < 3)
        return;
    // Called once per drag, before its first change to the model.
    if (!dragged_)
        d_->snapshot();
    dragged_ = true;
    if (drag_ == Drag::BandHeight) {
        const int b = dragBand_;
        // The band height is snapped and never goes below zero.
        d_->changeModel([&](Template &t) { t.bands[size_t(b)].height = std::max(0.0, snapMm(origHeight_ + dy)); }, false);
        return;
    }
    const QRectF o = orig_;
    const bool move = drag_ == Drag::Move;
    d_->changeItem([&](Item &it) {
        if (move) {
            // The top edge is kept at y ≥ 0; x is not limited.
            it.box.moveTo(snapMm(o.x() + dx), std::max(0.0, snapMm(o.y() + dy)));
        } else {
            // Width and height stay at least 0.5 mm, one snap step.
            it.box.setWidth(std::max(0.5, snapMm(o.width() + dx)));
            it.box.setHeight(std::max(0.5, snapMm(o.height() + dy)));
        }
    }, false);
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *)
{
    if (drag_ != Drag::None && dragged_)
        d_->select(d_->selectedBand(), d_->selectedItem());   // the panel shows the new box
    drag_ = Drag::None;
}

void DesignCanvas::keyPressEvent(QKeyEvent *e)
{
    if (d_->selectedItem() < 0) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Arrow keys move by 0.5 mm, or 5 mm with Shift, with no snapping.
    const double step = (e->modifiers() & Qt::ShiftModifier) ? 5 : 0.5;
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Delete: {
        const int b = d_->selectedBand(), i = d_->selectedItem();
        // Removes the selected item, then selects its band, since the item index is no longer
        // valid.
        d_->changeModel([&](Template &t) { t.bands[size_t(b)].items.erase(t.bands[size_t(b)].items.begin() + i); });
        d_->select(b, -1);
        return;
    }
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    // As with a mouse drag, y is kept at zero or above.
    d_->changeItem([&](Item &it) { it.box.moveTo(it.box.x() + dx, std::max(0.0, it.box.y() + dy)); });
    d_->select(d_->selectedBand(), d_->selectedItem());
}

} // namespace orv::report
