#pragma once
// The designer's palette: a column of the item kinds its caller lets it place, headed by the
// pointer. Choosing a kind arms it; the next click on the page places one and disarms it.
#include "shared/report/Template.h"

#include <QSizeF>
#include <QToolBar>
#include <map>
#include <optional>
#include <vector>

class QActionGroup;

namespace orv::report {

QString kindCaption(ItemKind k);            // the kind's name in Spanish (the language file's fallback)
QString paletteActionName(ItemKind k);      // "ActLabel", "ActField", ... (language file keys too)
QSizeF defaultItemSize(ItemKind k);         // mm

class DesignPalette : public QToolBar {
public:
    DesignPalette(const std::vector<ItemKind> &kinds, QWidget *parent);

    std::optional<ItemKind> armedKind() const;
    void disarm();
    QAction *action(ItemKind k) const;       // nullptr when this palette does not offer the kind

private:
    QActionGroup *kinds_ = nullptr;
    QAction *pointer_ = nullptr;
    std::map<ItemKind, QAction *> actions_;
};

} // namespace orv::report
