#pragma once
// The modal preview of a card, label sheet or summary ("FrmPreview"): the viewer with a toolbar
// (print, first, previous, page box, next, last, whole page, page width, 100 %, zoom box, close).
// PgUp, PgDn, Home and End move through the pages; Esc closes.
#include "shared/report/PageModel.h"
#include "platform/Translator.h"

#include <QDialog>

class QLineEdit;

namespace orv::report {

class ReportViewer;

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Document doc, int language = 1, QWidget *parent = nullptr);
    ReportViewer *viewer() const { return viewer_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void refreshBoxes();
    ReportViewer *viewer_ = nullptr;
    QLineEdit *page_ = nullptr;
    QLineEdit *zoom_ = nullptr;
    orv::Translator lenguaje_;
};

} // namespace orv::report
