#pragma once
// A tool bar whose buttons wrap onto more rows when the panel is narrow, so every action shows
// (a plain tool bar hid most of them behind its overflow button in the accounts pane). Its
// actions are the widget's own (QWidget::addAction); a separator leaves a gap.
#include <QWidget>

class QToolButton;

namespace orv {

class BarraFluida : public QWidget {
    Q_OBJECT
public:
    explicit BarraFluida(QWidget *parent = nullptr);
    QAction *addSeparator();
    QToolButton *boton(QAction *a) const;

protected:
    void actionEvent(QActionEvent *e) override;
};

} // namespace orv
