#pragma once
// The main window's panels hold their content in a body widget named "<panel>Body"; the pieces
// that fill a panel add their widgets to the body's vertical layout.
#include <QString>

class QWidget;
class QVBoxLayout;

namespace orv {

// The layout of the body widget named nombre below ventana, created (no margins) when the body has
// none yet; nullptr when there is no such body.
QVBoxLayout *CuerpoPanel(QWidget *ventana, const QString &nombre);

} // namespace orv
