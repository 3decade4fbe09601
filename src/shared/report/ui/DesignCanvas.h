#pragma once
// The page in the designer: bands stacked under their captions, items drawn by the report painter
// as the template shows them (field names instead of data). Items are placed by clicking with a
// kind armed in the palette, moved and resized with the mouse or the arrow keys, deleted with
// Delete; a band's bottom edge is dragged to change its height.
#include "shared/report/PageModel.h"

#include <QWidget>
#include <cmath>
#include <vector>

namespace orv::report {

class ReportDesigner;

// Positions and sizes snap to half millimetres.
inline double snapMm(double mm) { return std::round(mm * 2) / 2; }

// The item as the designer paints it: data items show their field, barcodes a sample code.
Item designView(const Item &it);

class DesignCanvas : public QWidget {
public:
    explicit DesignCanvas(ReportDesigner *d);

    double k = 3.78;   // px per mm at 100 %

    // Lays the bands out again after the template or the zoom changed.
    void refresh();
    QPointF toMm(QPointF px, int band) const;
    QRectF itemRect(int band, const Item &it) const;
    // The band under `p` (its caption included), or -1.
    int bandAt(QPointF p, bool *onCaption = nullptr, bool *onBottom = nullptr) const;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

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

} // namespace orv::report
