#pragma once
// The preview of a laid-out document: whole page, page width or a zoom percentage, page
// navigation, printing through the system print dialog. Embedded in the listings window and inside
// PreviewDialog. Shows nothing until a document is set. Below the pages it names what the
// template binds that does not exist (item, field or format, line), so a blank column is explained.
#include "shared/report/PageModel.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;

namespace orv::report {

class ReportViewer : public QWidget {
    Q_OBJECT
public:
    enum class ZoomMode { WholePage, PageWidth, Percent };

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // Opens on page 1 in the viewer's zoom (whole page until another is set); shows the
    // template's problems.
    void setDocument(Document d);
    void clear();
    // The language of the problems shown below the pages (FrmPreview's language file).
    void setLanguage(int oneBased);
    // What is shown of the document's problems ("" when it has none).
    QString problemsShown() const;
    const Document *document() const { return doc_.get(); }

    int pageCount() const;
    int currentPage() const;            // 1-based; 0 with no document
    void setCurrentPage(int page);      // clamped
    void firstPage() { setCurrentPage(1); }
    void previousPage() { setCurrentPage(currentPage() - 1); }
    void nextPage() { setCurrentPage(currentPage() + 1); }
    void lastPage() { setCurrentPage(pageCount()); }

    void setZoomMode(ZoomMode m);
    ZoomMode zoomMode() const { return mode_; }
    void setZoomPercent(int percent);   // clamped to 10..999
    int zoomPercent() const;

    // The system print dialog (pages, copies, printer; the template's printer preselected).
    bool printWithDialog(QWidget *parent);
    bool print(QPrinter &printer, int fromPage = 1, int toPage = 0) const;

signals:
    void pageChanged(int page);
    void zoomChanged(int percent);

private:
    void paint(QPrinter *printer);
    void emitState();

    void showProblems();

    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget *preview_ = nullptr;
    QLabel *problems_ = nullptr;
    int language_ = 1;
    std::shared_ptr<const Document> doc_;
    ZoomMode mode_ = ZoomMode::WholePage;
};

} // namespace orv::report
