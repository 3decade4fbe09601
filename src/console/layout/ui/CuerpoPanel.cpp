/*
 * Finds the body widget with the given name under a window and returns its vertical layout. When
 * the body has no layout yet, one is created without margins or spacing.
 */
#include "console/layout/ui/CuerpoPanel.h"
#include <QVBoxLayout>
#include <QWidget>

namespace orv {

QVBoxLayout *CuerpoPanel(QWidget *ventana, const QString &nombre)
{
    auto *body = ventana ? ventana->findChild<QWidget *>(nombre) : nullptr;
    if (!body)
        return nullptr;
    auto *l = qobject_cast<QVBoxLayout *>(body->layout());
    if (!l) {
        l = new QVBoxLayout(body);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    return l;
}

} // namespace orv
